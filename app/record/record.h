// A whole recording: the run, then its trace, picture and animation, each written whole or not at
// all.
#pragma once

#include <string>

#include "app/record/options.h"
#include "host/clock/run_input.h"

namespace morvane::record {

inline constexpr int kExitDone = 0;
inline constexpr int kExitCannotWrite = 1;
inline constexpr int kExitBadArguments = 2;

struct RecordResult {
  int exitCode = kExitDone;
  std::string console;  // what the run wrote to standard output
  std::string error;    // one line naming the file that could not be written, or the fault
};

// With `replayed`, the clock replays that run, and without --steps the run stops after the plots
// its picture held; there the run must match its log's reads and its picture, else nothing is
// written and the exit code is kExitBadArguments.
RecordResult Record(const Options& options, const host::LoadedRun* replayed = nullptr);

}  // namespace morvane::record
