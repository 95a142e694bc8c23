// Run files and the PNGs that carry them, as --run, the window and the page read them: arbitrary
// bytes give either a run whose changes are in order and which writes back to itself, or one line
// of message; replaying a good run never fails. Nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/clock/run_check.h"
#include "host/clock/run_file.h"
#include "host/clock/run_input.h"
#include "host/clock/scripted_clock.h"

namespace {

void Expect(bool holds, const char* what) {
  if (!holds) {
    __builtin_fprintf(stderr, "invariant broken: %s\n", what);
    __builtin_abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  host::LoadedRun loaded;
  std::string error;
  if (!host::ReadRun(data, size, loaded, error)) {
    Expect(!error.empty() && error.find('\n') == std::string::npos, "not one line of message");
    return 0;
  }
  const host::RunRecord& run = loaded.run;
  Expect(host::CheckRun(run).empty(), "a run let through that its checks refuse");
  Expect(run.plots <= host::MostPlots(run.reads), "more plots than the reads can draw");
  Expect(!run.log.empty() && run.log.front().read == 0, "no first reading at read 0");
  for (std::size_t i = 0; i < run.log.size(); ++i) {
    Expect(run.log[i].hundredths < random::kHundredthsPerDay, "a reading past the day");
    Expect(run.log[i].read < run.reads, "a change past the run's reads");
    if (i > 0) {
      Expect(run.log[i].read > run.log[i - 1].read, "changes out of order");
      Expect(run.log[i].hundredths != run.log[i - 1].hundredths, "a change to the same reading");
    }
  }
  host::RunRecord again;
  Expect(host::ParseRun(host::FormatRun(run), again, error), "its own text refused");
  Expect(again.log == run.log && again.plots == run.plots && again.reads == run.reads,
         "its own text read back differently");
  const host::Replay replay = host::ReplayOf(run);
  Expect(replay.readsPerTick >= 1, "no reads per tick");
  host::ScriptedClock clock(replay);
  for (std::uint64_t r = 0; r < 300; ++r) {
    const std::uint32_t reading = clock.NextHundredths();
    Expect(reading < random::kHundredthsPerDay, "a replayed reading past the day");
    if (r < run.reads) {
      std::uint32_t expected = run.log.front().hundredths;
      for (const host::ClockChange& change : run.log) {
        if (change.read <= r) expected = change.hundredths;
      }
      Expect(reading == expected, "the replay differs from the log");
    }
  }
  return 0;
}
