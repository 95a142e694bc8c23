// The pace as the page keeps it on the view host's pacer: one budget for each picture the page
// shows, unpaced on a replay's way to its picture, and never catching up after a stall.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "host/view/pacer.h"

namespace morvane::host {
namespace {

using Clock = Pacer::Clock;
using Ms = std::chrono::duration<double, std::milli>;

Clock::time_point At(Clock::time_point start, double ms) {
  return start + std::chrono::duration_cast<Clock::duration>(Ms(ms));
}

double MsFrom(Clock::time_point from, Clock::time_point to) {
  return Ms(to - from).count();
}

// At 6,000 points a second a budget is 500 plots due every 83 1/3 ms at 12 pictures a second,
// 100 every 16 2/3 ms at 60.
TEST(PagePace, PacedBudgetsOnePictureApart) {
  struct Case {
    std::uint64_t pictures;
    std::uint64_t budget;
  };
  for (const Case c : {Case{12, 500}, Case{60, 100}}) {
    SCOPED_TRACE(c.pictures);
    Pacer pacer(c.pictures);
    EXPECT_EQ(pacer.FirstBudget(), c.budget);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(pacer.Spent(start).until, start);  // the pace starts
    double now = 0.0;
    for (int batch = 1; batch <= 5; ++batch) {
      now += 1.0;  // the walk plots its batch in a millisecond
      const Pacer::Due due = pacer.Spent(At(start, now));
      EXPECT_EQ(due.budget, c.budget);
      EXPECT_NEAR(MsFrom(start, due.until), batch * 1000.0 / static_cast<double>(c.pictures), 1e-3);
      now = MsFrom(start, due.until);
    }
    EXPECT_EQ(pacer.plotted(), 6 * c.budget);
  }
}

// Far behind (a pause, a hidden page) the pace starts afresh instead of catching up.
TEST(PagePace, ALongStallStartsThePaceAfresh) {
  Pacer pacer(12);
  pacer.FirstBudget();
  const Clock::time_point start = Clock::now();
  pacer.Spent(start);
  const Clock::time_point late = At(start, 5000.0);
  EXPECT_EQ(pacer.Spent(late).until, late);
  EXPECT_NEAR(MsFrom(start, pacer.Spent(At(start, 5001.0)).until), 5000.0 + 500 / 6.0, 1e-3);
}

// A replay on its way to its picture runs unpaced whatever the preset, then keeps the pace from
// where it is rather than from the replay's start.
TEST(PagePace, AReplayRunsUnpacedToItsPictureThenAtThePace) {
  Pacer pacer(12);
  EXPECT_EQ(pacer.FirstBudget(true), 65536u);
  const Clock::time_point start = Clock::now();
  for (double now = 0.0; now <= 100.0; now += 1.0) {
    const Pacer::Due due = pacer.Spent(At(start, now), true);
    EXPECT_EQ(due.until, At(start, now));
    EXPECT_EQ(due.budget, 65536u);
  }
  EXPECT_EQ(PaceTitle(pacer.preset()), "Morvane - 6000 points/s");
  const Pacer::Due first = pacer.Spent(At(start, 5000.0));  // held at the picture, then on
  EXPECT_EQ(first.until, At(start, 5000.0));
  EXPECT_EQ(first.budget, 500u);
  EXPECT_NEAR(MsFrom(start, pacer.Spent(At(start, 5001.0)).until), 5000.0 + 500 / 6.0, 1e-3);
}

TEST(PagePace, StepsAndSelectionStayWithinThePresets) {
  Pacer pacer;
  pacer.Step(-10);
  EXPECT_EQ(pacer.index(), 0u);
  pacer.Step(+100);
  EXPECT_EQ(pacer.index(), kPacePresets.size() - 1);
  EXPECT_EQ(PaceTitle(pacer.preset()), "Morvane - max");
  pacer.Select(99);
  EXPECT_EQ(pacer.index(), kPacePresets.size() - 1);
  pacer.Select(kDefaultPace);
  pacer.Step(+1);
  EXPECT_EQ(PaceTitle(pacer.preset()), "Morvane - 20000 points/s");
}

}  // namespace
}  // namespace morvane::host
