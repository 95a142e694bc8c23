/*
 * Turns a run's tally and clock counts into the text of one JSON object. The JSON type keeps its
 * keys in the order they are put in, so moving an entry changes the file. Counts go in as they
 * are, while averages pass through one helper that gives null when there is nothing to divide by.
 */
#include "app/record/stats_file.h"

#include <nlohmann/json.hpp>

namespace morvane::record {
namespace {

using Json = nlohmann::ordered_json;

// The binary64 nearest the exact quotient: both counts are below 2^53, so exact as binary64.
Json Mean(std::int64_t sum, std::uint64_t count) {
  if (count == 0) return nullptr;
  return static_cast<double>(sum) / static_cast<double>(count);
}

// "1", "2-3", "4-7", ...
std::string BucketName(std::size_t bucket) {
  const std::uint64_t from = std::uint64_t{1} << bucket;
  if (from == 1) return "1";
  // Bucket 3 gives "8-15". For bucket 63, 2 * from wraps to 0 and the - 1 then gives 2^64 - 1,
  // still the right upper end.
  return std::to_string(from) + "-" + std::to_string(2 * from - 1);
}

Json WalkSteps(const RunTally& tally) {
  Json histogram = Json::object();
  // Only the empty buckets after the last used one are dropped: counts 3, 0, 2 and then zeros give
  // "1": 3, "2-3": 0, "4-7": 2. With no escapes the histogram is an empty object.
  std::size_t used = kWalkBuckets;
  while (used > 0 && tally.walkHistogram()[used - 1] == 0) --used;
  for (std::size_t b = 0; b < used; ++b) histogram[BucketName(b)] = tally.walkHistogram()[b];
  const bool any = tally.escapes() != 0;
  return Json{{"mean", Mean(static_cast<std::int64_t>(tally.walkStepsSum()), tally.escapes())},
              {"max", any ? Json(tally.walkStepsMax()) : Json(nullptr)},
              {"histogram", std::move(histogram)}};
}

}  // namespace

std::string StatsJson(const RunTally& tally, const ClockCounts& clock) {
  Json moves = Json::object();
  for (std::size_t m = 0; m < kMoves; ++m) moves[kMoveNames[m]] = tally.moves()[m];
  const Json stats{
      {"steps", tally.steps()},
      {"launches", tally.launches()},
      {"escapes", tally.escapes()},
      {"moves", std::move(moves)},
      {"walk_steps", WalkSteps(tally)},
      {"mean_step", Json{{"dx", Mean(tally.sumDx(), tally.steps())},
                         {"dy", Mean(tally.sumDy(), tally.steps())}}},
      {"clock_reads", clock.reads},
      {"distinct_readings", clock.distinctReadings},
      {"plots", tally.plots()},
      {"plots_drawn", tally.plotsDrawn()},
  };
  return stats.dump(2) + "\n";
}

}  // namespace morvane::record
