// --stats and --heatmap against an independent reading of the same run's trace, the clock's
// readings against the script itself, and the heatmap's scale and legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "app/record/heatmap.h"
#include "app/record/options.h"
#include "app/record/record.h"
#include "app/record/viridis.h"
#include "host/clock/scripted_clock.h"
#include "host/posix/floating_point.h"
#include "tests/record/png_decode.h"
#include "tests/record/test_files.h"
#include "tests/record/trace_model.h"

namespace morvane::record {
namespace {

using testing::ReadFile;

using json = nlohmann::ordered_json;

const std::string kDir = MORVANE_ACTUAL_DIR;

struct RunCase {
  const char* name;
  std::uint64_t steps;
  const char* clock;
  std::uint64_t readsPerTick;
  std::uint32_t tickCs;
};

// A fast clock (every read a new reading), a slow one (the draws cycle within one reading, many
// walkers leave on their first step), one across midnight, a stopped one, and the shortest runs.
constexpr RunCase kRuns[] = {
    {"fast", 30000, "12:00:00.00", 1, 1},    {"slow", 20000, "09:06:08.00", 700, 3},
    {"midnight", 8000, "23:59:59.50", 2, 7}, {"stopped", 3000, "18:12:16.00", 1, 0},
    {"one", 1, "12:00:00.00", 1, 1},         {"none", 0, "12:00:00.00", 1, 1},
};

struct Outputs {
  testing::TraceSummary trace;
  json stats;
  testing::DecodedPng heatmap;
};

Outputs RecordRun(const RunCase& run) {
  Options o;
  o.steps = run.steps;
  EXPECT_TRUE(host::ParseReading(run.clock, o.clockStart));
  o.readsPerTick = run.readsPerTick;
  o.tickCs = run.tickCs;
  const std::string base = kDir + "/stats-" + run.name;
  o.tracePath = base + ".txt";
  o.statsPath = base + ".json";
  o.heatmapPath = base + ".png";
  const RecordResult result = Record(o);
  EXPECT_EQ(result.exitCode, 0) << result.error;
  Outputs out;
  std::ifstream trace(o.tracePath);
  out.trace = testing::CheckTrace(trace);
  out.stats = json::parse(ReadFile(o.statsPath));
  std::string error;
  EXPECT_TRUE(testing::DecodePng(o.heatmapPath, out.heatmap, error)) << error;
  return out;
}

double Quotient(std::int64_t sum, std::uint64_t count) {
  return static_cast<double>(sum) / static_cast<double>(count);
}

void ExpectStatsMatchTrace(const RunCase& run, const json& s, const testing::TraceSummary& t) {
  EXPECT_EQ(s["steps"], run.steps);
  EXPECT_EQ(s["steps"], t.steps);
  EXPECT_EQ(s["launches"], t.launches);
  EXPECT_EQ(s["escapes"], t.escapes);
  const char* names[] = {"east", "north-east", "north", "north-west",
                         "west", "south-west", "south", "south-east"};
  ASSERT_EQ(s["moves"].size(), 8u);
  std::uint64_t moves = 0;
  for (std::size_t m = 0; m < 8; ++m) {
    EXPECT_EQ(s["moves"][names[m]], t.moves[m]) << names[m];
    moves += s["moves"][names[m]].get<std::uint64_t>();
  }
  EXPECT_EQ(moves, run.steps);

  const json& walk = s["walk_steps"];
  std::map<std::string, std::uint64_t> histogram;
  std::uint64_t sum = 0;
  std::uint64_t longest = 0;
  for (const std::uint64_t n : t.walkSteps) {
    sum += n;
    longest = std::max(longest, n);
    std::uint64_t from = 1;
    while (2 * from <= n) from *= 2;
    ++histogram[from == 1 ? "1" : std::to_string(from) + "-" + std::to_string(2 * from - 1)];
  }
  if (t.walkSteps.empty()) {
    EXPECT_TRUE(walk["mean"].is_null());
    EXPECT_TRUE(walk["max"].is_null());
  } else {
    EXPECT_EQ(walk["mean"].get<double>(),
              Quotient(static_cast<std::int64_t>(sum), t.walkSteps.size()));
    EXPECT_EQ(walk["max"], longest);
  }
  std::uint64_t walkers = 0;
  std::uint64_t from = 1;
  for (const auto& [range, count] : walk["histogram"].items()) {
    // Every range from 1 up to the longest's, in order, empty ones included.
    EXPECT_EQ(range, from == 1 ? "1" : std::to_string(from) + "-" + std::to_string(2 * from - 1));
    EXPECT_EQ(count.get<std::uint64_t>(), histogram[range]) << range;
    walkers += count.get<std::uint64_t>();
    from *= 2;
  }
  EXPECT_EQ(walkers, t.escapes);
  if (longest != 0) {
    EXPECT_GT(from, longest);
  }

  if (run.steps == 0) {
    EXPECT_TRUE(s["mean_step"]["dx"].is_null());
    EXPECT_TRUE(s["mean_step"]["dy"].is_null());
  } else {
    EXPECT_EQ(s["mean_step"]["dx"].get<double>(), Quotient(t.sumDx, run.steps));
    EXPECT_EQ(s["mean_step"]["dy"].get<double>(), Quotient(t.sumDy, run.steps));
  }
  EXPECT_EQ(s["plots"], t.lines);
  EXPECT_EQ(s["plots_drawn"], t.drawn);

  // One read a launch and a step, and the read that began step N + 1.
  EXPECT_EQ(s["clock_reads"], t.launches + run.steps + 1);
  std::uint32_t start = 0;
  ASSERT_TRUE(host::ParseReading(run.clock, start));
  host::ScriptedClock script(start, run.readsPerTick, run.tickCs);
  std::set<std::uint32_t> readings;
  for (std::uint64_t r = 0; r < s["clock_reads"].get<std::uint64_t>(); ++r) {
    readings.insert(script.NextHundredths());
  }
  EXPECT_EQ(s["distinct_readings"], readings.size());

  const std::uint64_t escapes = t.escapes;
  const std::uint64_t launches = t.launches;
  EXPECT_LE(escapes, launches);
  EXPECT_LE(launches, escapes + 1);
}

// Each pixel of the screen part: black where no head stood, else the colour of its count.
void ExpectHeatmapMatchesTrace(const testing::DecodedPng& png, const testing::TraceSummary& t) {
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 414);
  ASSERT_EQ(png.colourType, 2);  // RGB
  ASSERT_EQ(png.bitDepth, 8);
  std::uint64_t most = 0;
  for (const auto& [pixel, count] : t.heads) most = std::max(most, count);
  std::size_t lit = 0;
  for (int row = 0; row < 350; ++row) {
    for (int column = 0; column < 640; ++column) {
      const std::size_t at = 3 * static_cast<std::size_t>(row * 640 + column);
      const display::Rgb colour{png.indices[at], png.indices[at + 1], png.indices[at + 2]};
      const auto found = t.heads.find({column, row});
      if (found == t.heads.end()) {
        ASSERT_EQ(colour, display::Rgb{}) << column << " " << row;
        continue;
      }
      ++lit;
      ASSERT_EQ(colour, kViridis[ScaleEntry(found->second, most)]) << column << " " << row;
    }
  }
  EXPECT_EQ(lit, t.heads.size());
}

TEST(RecordStats, EveryFieldMatchesTheTraceReadIndependently) {
  for (const RunCase& run : kRuns) {
    SCOPED_TRACE(run.name);
    const Outputs out = RecordRun(run);
    ASSERT_TRUE(out.trace.faults.empty()) << out.trace.faults.front();
    ASSERT_TRUE(out.trace.complete);
    ExpectStatsMatchTrace(run, out.stats, out.trace);
    ExpectHeatmapMatchesTrace(out.heatmap, out.trace);
  }
}

// Without a trace nothing observes the plots and the walk takes its fast path; the counts are the
// same as the traced run's (on the x87 where there is one), and so is the heatmap, byte for byte.
void ExpectUntracedRunsCountTheSame(extended::ArithmeticKind arithmetic) {
  for (const RunCase& run : kRuns) {
    SCOPED_TRACE(run.name);
    const Outputs traced = RecordRun(run);
    const std::string base = kDir + "/stats-" + run.name;
    const std::string stats = ReadFile(base + ".json");
    const std::string heatmap = ReadFile(base + ".png");
    Options o;
    o.steps = run.steps;
    ASSERT_TRUE(host::ParseReading(run.clock, o.clockStart));
    o.readsPerTick = run.readsPerTick;
    o.tickCs = run.tickCs;
    o.arithmetic = arithmetic;
    o.statsPath = base + "-untraced.json";
    o.heatmapPath = base + "-untraced.png";
    const RecordResult result = Record(o);
    ASSERT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(ReadFile(o.statsPath), stats);
    EXPECT_TRUE(ReadFile(o.heatmapPath) == heatmap);
  }
}

TEST(RecordStats, ARunWithoutATraceCountsTheSame) {
  ExpectUntracedRunsCountTheSame(extended::ArithmeticKind::kSoftware);
}

TEST(RecordStats, ARunWithoutATraceCountsTheSameOnTheX87) {
  if (!host::ProcessorHasX87()) {
    GTEST_SKIP() << "no x87 on this processor: the software run is compared above";
  }
  ExpectUntracedRunsCountTheSame(extended::ArithmeticKind::kX87);
}

TEST(RecordStats, KeysComeInTheDocumentedOrderAndShortRunsAreAsExpected) {
  const Outputs none = RecordRun(kRuns[5]);
  std::vector<std::string> keys;
  for (const auto& [key, value] : none.stats.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"steps", "launches", "escapes", "moves", "walk_steps",
                                            "mean_step", "clock_reads", "distinct_readings",
                                            "plots", "plots_drawn"}));
  // The set-up and the first launch: the seed point and the launch point, two reads.
  EXPECT_EQ(none.stats["launches"], 1u);
  EXPECT_EQ(none.stats["plots"], 2u);
  EXPECT_EQ(none.stats["clock_reads"], 2u);
  EXPECT_TRUE(none.stats["walk_steps"]["histogram"].empty());

  // With the draws cycling within one reading, many walkers leave on their first step.
  const Outputs slow = RecordRun(kRuns[1]);
  EXPECT_GT(slow.stats["walk_steps"]["histogram"]["1"].get<std::uint64_t>(), 100u);
}

TEST(RecordStats, DistinctReadingsAreThoseTheScriptGives) {
  const struct {
    std::uint32_t start;
    std::uint64_t readsPerTick;
    std::uint32_t tickCs;
    std::uint64_t reads;
  } cases[] = {
      {0, 1, 1, 1},
      {0, 1, 1, 1000},
      {8639990, 1, 3, 100},  // across midnight
      {5, 4, 1, 9},
      {5, 4, 1, 8},
      {0, 3, 0, 50},  // a stopped clock
      {0, 1, 4320000, 10},
      {0, 1, 2880000, 10},
      {7, 2, 8639999, 30},
      {0, 1, 1, 0},
      {123, 1, 6000000, 40000},  // gcd(6000000, 8640000) = 480000
  };
  for (const auto& c : cases) {
    host::ScriptedClock script(c.start, c.readsPerTick, c.tickCs);
    std::set<std::uint32_t> readings;
    for (std::uint64_t r = 0; r < c.reads; ++r) readings.insert(script.NextHundredths());
    EXPECT_EQ(host::DistinctReadings(c.readsPerTick, c.tickCs, c.reads), readings.size())
        << c.start << " " << c.readsPerTick << " " << c.tickCs << " " << c.reads;
  }
  // Past a day's worth of ticks the readings come round again.
  EXPECT_EQ(host::DistinctReadings(1, 1, 100000000), 8640000u);
  EXPECT_EQ(host::DistinctReadings(1000000000000, 1, 1000000000000), 1u);
}

TEST(RecordHeatmap, CountsMapOntoTheScaleLogarithmically) {
  const struct {
    std::uint64_t count;
    std::uint64_t most;
    int entry;
  } cases[] = {
      {1, 1, 255},       {1, 2, 0},
      {2, 2, 255},       {1, 1000, 0},
      {10, 1000, 85},    {100, 1000, 170},
      {31, 1000, 127},   {999, 1000, 255},       // 254.96
      {1000, 1000, 255}, {2, 1000000000000, 6},  // 6.4
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaleEntry(c.count, c.most), c.entry) << c.count << " of " << c.most;
  }
  EXPECT_EQ(BarColumn(1, 1000), 0);
  EXPECT_EQ(BarColumn(1000, 1000), kBarWidth - 1);
  EXPECT_EQ(BarColumn(10, 1000), 192);  // 575 / 3 = 191.67
}

// Grey pixels in the label rows: the columns of each run of labels' glyphs.
std::vector<std::pair<int, int>> LabelSpans(const host::RgbImage& image) {
  std::vector<bool> used(640, false);
  for (int row = kBarTop + kBarRows + 5; row < kHeatmapRows; ++row) {
    for (int column = 0; column < 640; ++column) {
      if (image.At(column, row) == kLegendText) used[static_cast<std::size_t>(column)] = true;
    }
  }
  // Glyphs of one label lie at most 6 columns apart; labels at least 8.
  std::vector<std::pair<int, int>> spans;
  for (int column = 0; column < 640; ++column) {
    if (!used[static_cast<std::size_t>(column)]) continue;
    if (!spans.empty() && column - spans.back().second <= 6) {
      spans.back().second = column;
    } else {
      spans.push_back({column, column});
    }
  }
  return spans;
}

TEST(RecordHeatmap, TheLegendShowsTheScaleAndItsCounts) {
  HeadCounts heads(640 * 350, 0);
  heads[0] = 1;
  heads[640 * 349 + 639] = 5000;
  const host::RgbImage image = HeatmapImage(heads);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 414);
  EXPECT_EQ(image.At(0, 0), kViridis[0]);
  EXPECT_EQ(image.At(639, 349), kViridis[255]);
  EXPECT_EQ(image.At(1, 0), display::Rgb{});
  // The bar runs through the whole colour map, left to right.
  EXPECT_EQ(image.At(kBarLeft, kBarTop), kViridis[0]);
  EXPECT_EQ(image.At(kBarLeft + kBarWidth - 1, kBarTop + kBarRows - 1), kViridis[255]);
  EXPECT_EQ(image.At(kBarLeft - 1, kBarTop), display::Rgb{});
  EXPECT_EQ(image.At(kBarLeft + kBarWidth, kBarTop), display::Rgb{});
  // Labels 1, 10, 100, 1000 and 5000, each centred on its place on the bar.
  const auto spans = LabelSpans(image);
  const std::uint64_t marks[] = {1, 10, 100, 1000, 5000};
  ASSERT_EQ(spans.size(), std::size(marks));
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const int centre = kBarLeft + BarColumn(marks[i], 5000);
    const int width = 8 * static_cast<int>(std::to_string(marks[i]).size());
    EXPECT_LE(spans[i].second - spans[i].first, width) << marks[i];
    EXPECT_LE(std::max(0, centre - width / 2 - 1), spans[i].first) << marks[i];
    EXPECT_GE(std::min(639, centre + width / 2 + 1), spans[i].second) << marks[i];
    // Its tick, just below the bar.
    EXPECT_EQ(image.At(centre, kBarTop + kBarRows), kLegendText) << marks[i];
  }
  // Nothing but the legend's colours below the screen: black, grey and the colour map.
  for (int row = 350; row < 414; ++row) {
    for (int column = 0; column < 640; ++column) {
      const display::Rgb c = image.At(column, row);
      ASSERT_TRUE(c == display::Rgb{} || c == kLegendText ||
                  std::find(kViridis.begin(), kViridis.end(), c) != kViridis.end())
          << column << " " << row;
    }
  }
}

TEST(RecordHeatmap, ALabelThatWouldCrowdAnotherIsLeftOut) {
  // 10 of 11 stands 22 columns left of 11: its label would touch 11's.
  HeadCounts heads(640 * 350, 0);
  heads[0] = 11;
  EXPECT_EQ(LabelSpans(HeatmapImage(heads)).size(), 2u);  // 1 and 11
  heads[0] = 14;
  EXPECT_EQ(LabelSpans(HeatmapImage(heads)).size(), 3u);  // 1, 10 and 14
  // No head anywhere: the bar and the caption, no counts.
  heads[0] = 0;
  const host::RgbImage empty = HeatmapImage(heads);
  EXPECT_TRUE(LabelSpans(empty).empty());
  EXPECT_EQ(empty.At(kBarLeft, kBarTop), kViridis[0]);
}

}  // namespace
}  // namespace morvane::record
