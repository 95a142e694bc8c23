// A run file: what replays a live run exactly, its clock log and how many plots the picture held.
//
//   morvane-run 1
//   plots 183402
//   reads 30514
//   start 12:00:00.00
//   55 5
//   56 6
//   end
//
// After the version line: the plots the picture held, from the seed point on; the clock reads the
// run had made by then; the first reading (read 0); then one line per change of the reading, in
// order: the reads since the change before (the first: since read 0), and the hundredths the
// reading moved forwards, modulo a day (a clock set back moves forwards almost a day); then "end".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/clock_log.h"

namespace morvane::host {

inline constexpr int kRunFileVersion = 1;
inline constexpr char kRunFileMagic[] = "morvane-run";

struct RunRecord {
  std::uint64_t plots = 0;
  std::uint64_t reads = 0;  // at least 1: the first reading's
  // The first reading at read 0, then each change at a later read, every one below `reads`.
  std::vector<ClockChange> log;
};

// The run of a live clock whose picture holds `plots` plots.
RunRecord RunFromClock(const ClockLog& log, std::uint64_t reads, std::uint64_t plots);

std::string FormatRun(const RunRecord& run);

// False with `error` set to one line (naming the line of the text at fault) when the text is not
// a whole run file of this version.
bool ParseRun(std::string_view text, RunRecord& run, std::string& error);

// "HH:MM:SS.CC".
std::string FormatReading(std::uint32_t hundredths);
// "HH:MM:SS.CC" to hundredths since midnight; false when malformed or out of range.
bool ParseReading(std::string_view text, std::uint32_t& hundredths);

}  // namespace morvane::host
