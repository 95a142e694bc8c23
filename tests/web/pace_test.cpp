// The page's pace: the window's presets kept by the page's clock, with the walk suspended often
// enough for the page to answer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/web/web_pace.h"

namespace morvane::host {
namespace {

TEST(WebPace, TitleAsTheWindowsTitle) {
  EXPECT_EQ(PaceTitle(kPacePresets[kDefaultPace]), "Morvane - 6000 points/s");
  EXPECT_EQ(PaceTitle(kPacePresets[0]), "Morvane - 60 points/s");
  EXPECT_EQ(PaceTitle(kPacePresets.back()), "Morvane - max");
}

// One budget for each picture the page shows, at the rate the page chose: at 6,000 points a second
// a budget is 500 plots due every 83 1/3 ms at 12 pictures a second, 100 every 16 2/3 ms at 60.
TEST(WebPace, PacedBudgetsWaitUntilTheyAreDue) {
  struct Case {
    std::uint64_t pictures;
    std::uint64_t budget;
  };
  for (const Case c : {Case{WebPacer::kSoftwarePicturesPerSecond, 500},
                       Case{WebPacer::kGpuPicturesPerSecond, 100}}) {
    SCOPED_TRACE(c.pictures);
    WebPacer pacer(c.pictures);
    EXPECT_EQ(pacer.picturesPerSecond(), c.pictures);
    EXPECT_EQ(pacer.FirstBudget(), c.budget);
    double now = 1000.0;
    EXPECT_EQ(pacer.Spent(now).ms, -1.0);  // the pace starts: a turn of the event loop only
    for (int batch = 1; batch <= 5; ++batch) {
      now += 1.0;  // the walk plots its batch in a millisecond
      const WebPacer::Wait wait = pacer.Spent(now);
      EXPECT_EQ(wait.budget, c.budget);
      EXPECT_NEAR(wait.ms, 1000.0 + batch * 1000.0 / static_cast<double>(c.pictures) - now, 1e-9);
      now += wait.ms;
    }
    EXPECT_EQ(pacer.plotted(), 6 * c.budget);
  }
}

// A rate the page cannot keep (none, or beyond any display's) is the software rate.
TEST(WebPace, ARateOutOfRangeIsTheSoftwareRate) {
  for (const std::uint64_t rate : {std::uint64_t{0}, WebPacer::kMaxPicturesPerSecond + 1}) {
    EXPECT_EQ(WebPacer(rate).picturesPerSecond(), WebPacer::kSoftwarePicturesPerSecond) << rate;
  }
  EXPECT_EQ(WebPacer(1).FirstBudget(), 6000u);
  EXPECT_EQ(WebPacer().picturesPerSecond(), WebPacer::kSoftwarePicturesPerSecond);
}

// Far behind (a pause, a hidden tab) the pace starts afresh instead of catching up.
TEST(WebPace, ALongStallStartsThePaceAfresh) {
  WebPacer pacer;
  pacer.FirstBudget();
  pacer.Spent(0.0);
  const WebPacer::Wait late = pacer.Spent(5000.0);
  EXPECT_LE(late.ms, 0.0);
  EXPECT_NEAR(pacer.Spent(5001.0).ms, 500 / 6.0 - 1.0, 1e-9);
}

// Unpaced, the page still answers within one 60 Hz frame: the walk plotting its budget in 1 ms
// batches is suspended at least every 16 2/3 ms, and not after every batch, so that it keeps most
// of the time.
TEST(WebPace, UnpacedGivesThePageATurnWithinEveryFrame) {
  WebPacer pacer;
  pacer.Select(kPacePresets.size() - 1);
  EXPECT_EQ(PaceTitle(pacer.preset()), "Morvane - max");
  EXPECT_EQ(pacer.FirstBudget(), 65536u);
  constexpr double kFrameMs = 1000.0 / 60.0;
  std::vector<double> turns = {0.0};
  for (double now = 0.0; now <= 1000.0; now += 1.0) {
    const WebPacer::Wait wait = pacer.Spent(now);
    EXPECT_LE(wait.ms, 0.0) << "unpaced, the walk never waits for its points";
    if (wait.ms != 0.0) turns.push_back(now);
  }
  for (std::size_t i = 1; i < turns.size(); ++i) {
    EXPECT_LE(turns[i] - turns[i - 1], kFrameMs) << "a turn at " << turns[i] << " ms";
    EXPECT_GE(turns[i] - turns[i - 1], 2.0) << "a turn at " << turns[i] << " ms";
  }
  EXPECT_GE(turns.back(), 1000.0 - kFrameMs);
}

// A replay on its way to its picture runs unpaced whatever the preset, then keeps the pace from
// where it is rather than from the replay's start.
TEST(WebPace, AReplayRunsUnpacedToItsPictureThenAtThePace) {
  WebPacer pacer;
  EXPECT_EQ(pacer.FirstBudget(true), 65536u);
  for (double now = 0.0; now <= 100.0; now += 1.0) {
    const WebPacer::Wait wait = pacer.Spent(now, true);
    EXPECT_LE(wait.ms, 0.0);
    EXPECT_EQ(wait.budget, 65536u);
  }
  EXPECT_EQ(PaceTitle(pacer.preset()), "Morvane - 6000 points/s");
  const WebPacer::Wait first = pacer.Spent(5000.0);  // held at the picture, then on
  EXPECT_LE(first.ms, 0.0);
  EXPECT_EQ(first.budget, 500u);
  EXPECT_NEAR(pacer.Spent(5001.0).ms, 500 / 6.0 - 1.0, 1e-9);
}

TEST(WebPace, StepsAndSelectionStayWithinThePresets) {
  WebPacer pacer;
  pacer.Step(-10);
  EXPECT_EQ(pacer.index(), 0u);
  pacer.Step(+100);
  EXPECT_EQ(pacer.index(), kPacePresets.size() - 1);
  pacer.Select(99);
  EXPECT_EQ(pacer.index(), kPacePresets.size() - 1);
  pacer.Select(kDefaultPace);
  pacer.Step(+1);
  EXPECT_EQ(PaceTitle(pacer.preset()), "Morvane - 20000 points/s");
}

}  // namespace
}  // namespace morvane::host
