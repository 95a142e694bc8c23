// The --stats file: what the run did as one JSON object.
#pragma once

#include <cstdint>
#include <string>

#include "app/record/run_tally.h"

namespace morvane::record {

struct ClockCounts {
  std::uint64_t reads = 0;             // every read of the run
  std::uint64_t distinctReadings = 0;  // how many different readings they gave
};

// The object with two-space indents and a final line end. A mean over nothing is null.
std::string StatsJson(const RunTally& tally, const ClockCounts& clock);

}  // namespace morvane::record
