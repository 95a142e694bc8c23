// An independent reading of a trace: the walker program's rules checked line by line, without the
// record tool's or the program's code.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace morvane::record::testing {

struct TraceSummary {
  std::uint64_t lines = 0;
  std::uint64_t steps = 0;
  std::uint64_t launches = 0;
  std::uint64_t escapes = 0;
  std::uint64_t drawnOffWindow = 0;  // walker positions beyond the window's left or bottom edge
  bool complete = false;  // ends after a whole step: a drawn trail, or an escape and its relaunch
  // Steps by their unit move (dx, dy): east (+1, 0), north-east (+1, +1), north (0, +1), then
  // anticlockwise to south-east (+1, -1).
  std::array<std::uint64_t, 8> moves{};
  std::int64_t sumDx = 0;
  std::int64_t sumDy = 0;
  std::vector<std::uint64_t> walkSteps;                // of each escaped walker, launch to escape
  std::map<std::pair<int, int>, std::uint64_t> heads;  // (column, row): line 183's walker, drawn
  std::uint64_t drawn = 0;                             // plots inside the 640 x 350 screen
  std::vector<std::string> faults;                     // "line N: what is wrong", the first few
};

TraceSummary CheckTrace(std::istream& trace);

}  // namespace morvane::record::testing
