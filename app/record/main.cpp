// morvane-record: the walk headless and unpaced against a scripted clock.
#include <cstdio>

#include "app/record/options.h"
#include "app/record/record.h"
#include "host/clock/run_input.h"
#include "host/system_process.h"

int main(int argc, char** argv) {
  using namespace morvane::record;
  // A closed pipe on standard output is a failed write (exit 1), not the end of the process.
  morvane::host::PrepareProcess(argc, argv);
  const ParseResult parsed = ParseArguments(argc, argv);
  if (!parsed.ok()) {
    std::fprintf(stderr, "morvane-record: %s\n", parsed.error.c_str());
    return kExitBadArguments;
  }
  if (parsed.options.help) {
    std::fputs(HelpText().c_str(), stdout);
    // The text may still be in the buffer, so a failed write can show only at the flush.
    return std::fflush(stdout) == 0 ? kExitDone : kExitCannotWrite;
  }
  if (parsed.options.version) {
    std::printf("morvane-record %s\n", MORVANE_VERSION);
    return std::fflush(stdout) == 0 ? kExitDone : kExitCannotWrite;
  }
  // Stays empty without a run file; Record then gets a null pointer instead. Declared out here so
  // that it is still alive during Record.
  morvane::host::LoadedRun run;
  if (!parsed.options.runPath.empty()) {
    std::string error;
    if (!morvane::host::LoadRun(parsed.options.runPath, run, error)) {
      std::fprintf(stderr, "morvane-record: %s\n", error.c_str());
      return kExitBadArguments;
    }
  }
  const RecordResult result =
      Record(parsed.options, parsed.options.runPath.empty() ? nullptr : &run);
  // Written by length, so a '%' or a zero byte in the console text goes out unchanged.
  std::fwrite(result.console.data(), 1, result.console.size(), stdout);
  // A failed flush decides the exit code only if the recording itself succeeded; otherwise the
  // recording's own error and code are reported below.
  if (std::fflush(stdout) != 0 && result.exitCode == kExitDone) {
    std::fprintf(stderr, "morvane-record: cannot write standard output\n");
    return kExitCannotWrite;
  }
  if (!result.error.empty()) std::fprintf(stderr, "morvane-record: %s\n", result.error.c_str());
  return result.exitCode;
}
