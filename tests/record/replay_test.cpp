// A live run replayed: the clock gives the log's readings read for read and goes on after it, and
// the run stops after exactly the plots its picture held.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/record/options.h"
#include "app/record/record.h"
#include "app/record/walk_run.h"
#include "host/clock/pc_timer.h"
#include "host/clock/run_check.h"
#include "host/clock/scripted_clock.h"
#include "host/image/indexed_image.h"
#include "tests/record/png_decode.h"
#include "tests/record/test_files.h"

namespace morvane::record {
namespace {

using testing::ReadFile;
using json = nlohmann::ordered_json;

const std::string kDir = MORVANE_ACTUAL_DIR;

// The script's readings for `reads` reads, as a live clock's log would hold them.
host::RunRecord ScriptAsRun(std::uint32_t start, std::uint64_t k, std::uint32_t c,
                            std::uint64_t reads) {
  host::RunRecord run;
  run.reads = reads;
  host::ScriptedClock script(start, k, c);
  for (std::uint64_t r = 0; r < reads; ++r) {
    const std::uint32_t h = script.NextHundredths();
    if (run.log.empty() || run.log.back().hundredths != h) run.log.push_back({r, h});
  }
  return run;
}

// The first `reads` reads of a run.
host::RunRecord RunUntil(const host::RunRecord& run, std::uint64_t reads) {
  host::RunRecord until = run;
  until.reads = reads;
  while (until.log.size() > 1 && until.log.back().read >= reads) until.log.pop_back();
  return until;
}

std::vector<std::uint32_t> Readings(const host::Replay& replay, std::size_t n) {
  host::ScriptedClock clock(replay);
  std::vector<std::uint32_t> readings;
  for (std::size_t i = 0; i < n; ++i) readings.push_back(clock.NextHundredths());
  return readings;
}

TEST(ReplayClock, GivesTheLogReadForReadThenTicksAtTheRunsRate) {
  const std::uint32_t t1 = host::HundredthsFromTicks(1);
  const std::uint32_t t2 = host::HundredthsFromTicks(2);
  const std::uint32_t t3 = host::HundredthsFromTicks(3);
  const struct {
    const char* what;
    host::RunRecord run;
    std::uint64_t readsPerTick;
    std::vector<std::uint32_t> readings;
  } cases[] = {
      // Changes every 3 reads; the run's last read is read 7, so the next tick is at read 9.
      {"ticks", {0, 8, {{0, 0}, {3, t1}, {6, t2}}}, 3, {0, 0, 0, t1, t1, t1, t2, t2, t2, t3, t3}},
      // 5 reads for 2 changes: 2.5 a tick, rounded to 3 (truncated, the tick would be at read 9).
      {"rounded",
       {0, 8, {{0, 0}, {2, t1}, {5, t2}}},
       3,
       {0, 0, t1, t1, t1, t2, t2, t2, t3, t3, t3, host::HundredthsFromTicks(4)}},
      // The reading held past the rate: the first tick after the log falls after read 10.
      {"held", {0, 11, {{0, 0}, {2, t1}}}, 2, {0, 0, t1, t1, t1, t1, t1, t1, t1, t1, t1, t1, t2}},
      // One reading all run long: the rate is the run's reads.
      {"one reading", {0, 4, {{0, 500}}}, 4, {500, 500, 500, 500, 505, 505, 505, 505, 510}},
      // Across midnight and on: after the day's last tick the timer reads midnight.
      {"midnight",
       {0, 2, {{0, 8639979}, {1, host::HundredthsFromTicks(host::kTicksPerDay - 1)}}},
       1,
       {8639979, 8639979 + 0, 0, t1}},
  };
  for (const auto& c : cases) {
    const host::Replay replay = host::ReplayOf(c.run);
    EXPECT_EQ(replay.readsPerTick, c.readsPerTick) << c.what;
    EXPECT_EQ(Readings(replay, c.readings.size()), c.readings) << c.what;
    std::set<std::uint32_t> distinct(c.readings.begin(), c.readings.end());
    EXPECT_EQ(host::DistinctReadings(replay, c.readings.size()), distinct.size()) << c.what;
  }
}

Options Base(const std::string& name) {
  Options o;
  const std::string base = kDir + "/replay-" + name;
  o.tracePath = base + ".txt";
  o.pngPath = base + ".png";
  o.statsPath = base + ".json";
  o.heatmapPath = base + "-heat.png";
  o.gifPath = base + ".gif";
  o.frameEvery = 997;
  return o;
}

std::vector<std::string> Outputs(const Options& o) {
  return {ReadFile(o.tracePath), ReadFile(o.pngPath), ReadFile(o.statsPath),
          ReadFile(o.heatmapPath), ReadFile(o.gifPath)};
}

// A run replayed from its clock's log writes what the run itself wrote, byte for byte; a clock
// across midnight, and a slow one whose draws cycle within a reading.
TEST(RecordReplay, ARunReplayedFromItsLogWritesTheSameFiles) {
  const struct {
    const char* name;
    std::uint32_t start;
    std::uint64_t k;
    std::uint32_t c;
  } scripts[] = {{"midnight", 8639000, 2, 7}, {"slow", 3276800, 700, 3}};
  for (const auto& s : scripts) {
    SCOPED_TRACE(s.name);
    Options live = Base(std::string(s.name) + "-live");
    live.steps = 6000;
    live.clockStart = s.start;
    live.readsPerTick = s.k;
    live.tickCs = s.c;
    ASSERT_EQ(Record(live).exitCode, 0);
    const json stats = json::parse(ReadFile(live.statsPath));
    const host::RunRecord run =
        ScriptAsRun(s.start, s.k, s.c, stats["clock_reads"].get<std::uint64_t>());

    Options replayed = Base(std::string(s.name) + "-replayed");
    replayed.steps = 6000;
    replayed.stepsGiven = true;
    const host::LoadedRun loaded{run, std::nullopt};
    ASSERT_EQ(Record(replayed, &loaded).exitCode, 0);
    EXPECT_EQ(Outputs(replayed), Outputs(live));
  }
}

// The raster after the first `plots` plots of a run, from a run of its own.
class PictureAt : public OffScreen {
 public:
  explicit PictureAt(std::uint64_t plots) : plots_(plots) {}
  std::uint64_t PlotBudgetSpent() override {
    if (!picture) {
      picture = host::RasterImage(run->surface().raster());
      reads = run->clock().reads();
    }
    return kUnlimitedPlots;
  }
  void Attach(WalkRun& r) {
    run = &r;
    r.surface().set_plot_budget(plots_);
  }
  WalkRun* run = nullptr;
  std::optional<host::IndexedImage> picture;
  std::uint64_t reads = 0;  // at the picture

 private:
  std::uint64_t plots_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Without --steps the replay ends after the picture's plots: its trace is the first P plots, its
// PNG and the GIF's last frame the raster then, and its statistics count the statements whose
// plots all fell among them. The stops: inside line 183's six plots, at their end, at the seed
// point, and before any plot.
TEST(RecordReplay, StopsAfterExactlyThePlotsThePictureHeld) {
  const std::uint32_t start = 4320000;
  const host::RunRecord script = ScriptAsRun(start, 3, 5, 4000);
  Options whole = Base("whole");
  whole.steps = 1500;
  whole.stepsGiven = true;
  const host::LoadedRun wholeRun{script, std::nullopt};
  ASSERT_EQ(Record(whole, &wholeRun).exitCode, 0);
  const std::vector<std::string> trace = Lines(ReadFile(whole.tracePath));
  // The first line 183 statement from plot 3000 on: its six plots are one statement.
  std::size_t first183 = 0;
  while (first183 < 3000 || trace[first183].rfind("183 ", 0) != 0) {
    first183 += trace[first183].rfind("183 ", 0) == 0 ? 6u : 1u;
    ASSERT_LT(first183, trace.size());
  }
  const struct {
    const char* what;
    std::uint64_t plots;
    std::uint64_t counted;  // the plots of the statements made whole
    std::uint64_t cutStep;  // 1 when the stop cut a step short: its read was made
  } stops[] = {
      {"inside line 183", first183 + 3, first183, 1},
      {"at line 183's end", first183 + 6, first183 + 6, 0},
      {"the seed point", 1, 1, 0},
      {"no plot", 0, 0, 0},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.what);
    PictureAt screen(stop.plots);
    const host::Replay replay = host::ReplayOf(script);
    WalkRun reference(RunSettings{1500, 0, 1, 1, extended::ArithmeticKind::kX87, &replay}, screen);
    screen.Attach(reference);
    if (stop.plots == 0) screen.picture = host::RasterImage(reference.surface().raster());
    reference.Run();

    // The run as a screenshot at the stop would carry it.
    host::LoadedRun loaded{RunUntil(script, std::max<std::uint64_t>(screen.reads, 1)),
                           std::nullopt};
    loaded.run.plots = stop.plots;
    Options o = Base(std::string("stop-") + std::to_string(stop.plots));
    o.frameEvery = 1000;
    ASSERT_EQ(Record(o, &loaded).exitCode, 0);
    const std::vector<std::string> lines = Lines(ReadFile(o.tracePath));
    EXPECT_EQ(lines, std::vector<std::string>(
                         trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(stop.plots)));
    testing::DecodedPng png;
    std::string error;
    ASSERT_TRUE(testing::DecodePng(o.pngPath, png, error)) << error;
    EXPECT_EQ(png.indices, screen.picture->pixels);

    const json stats = json::parse(ReadFile(o.statsPath));
    EXPECT_EQ(stats["plots"], stop.counted);
    EXPECT_EQ(stats["clock_reads"].get<std::uint64_t>(), stats["launches"].get<std::uint64_t>() +
                                                             stats["steps"].get<std::uint64_t>() +
                                                             stop.cutStep);
  }
}

// The reads made by each plot of a run.
class ReadsAtPlots : public display::PlotObserver {
 public:
  void Plotted(const display::PlotRecord&) override { reads.push_back(run->clock().reads()); }
  WalkRun* run = nullptr;
  std::vector<std::uint64_t> reads;
};

// A picture after any plot of a run, taken with the reads made by then (or, between statements,
// after the next read), is one that the checks before a replay let through: they never refuse a
// live run.
TEST(RunCheck, ThePlotBoundsHoldAtEveryPlotOfARun) {
  OffScreen screen;
  WalkRun run(RunSettings{20000, 4320000, 1, 1, extended::ArithmeticKind::kX87, nullptr}, screen);
  ReadsAtPlots observer;
  observer.run = &run;
  run.surface().set_observer(&observer);
  run.Run();
  const std::vector<std::uint64_t>& reads = observer.reads;
  ASSERT_GT(reads.size(), 100000u);
  for (std::size_t p = 0; p < reads.size(); ++p) {
    std::vector<std::uint64_t> taken = {std::max<std::uint64_t>(reads[p], 1)};
    if (p + 1 < reads.size() && reads[p + 1] > reads[p]) taken.push_back(reads[p] + 1);
    for (const std::uint64_t r : taken) {
      ASSERT_LE(host::LeastPlots(r), p + 1) << r;
      ASSERT_GE(host::MostPlots(r), p + 1) << r;
    }
  }
}

}  // namespace
}  // namespace morvane::record
