// An independent reading of a trace: the walker program's rules checked line by line, without the
// record tool's or the program's code.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace morvane::record::testing {

struct TraceSummary {
  std::uint64_t lines = 0;
  std::uint64_t steps = 0;
  std::uint64_t launches = 0;
  std::uint64_t escapes = 0;
  std::uint64_t drawnOffWindow = 0;  // walker positions beyond the window's left or bottom edge
  bool complete = false;  // ends after a whole step: a drawn trail, or an escape and its relaunch
  std::vector<std::string> faults;  // "line N: what is wrong", the first few
};

TraceSummary CheckTrace(std::istream& trace);

}  // namespace morvane::record::testing
