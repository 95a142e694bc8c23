// The scripted clock: reading r is (start + (r div K) * C) mod one day, in hundredths; or a live
// run's readings replayed read for read from its log, and after the log the PC's timer going on
// from the last reading at the rate the run's clock ticked.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "host/clock/clock_log.h"
#include "host/clock/run_file.h"
#include "random/clock.h"

namespace morvane::host {

// A run's readings: the log (the first reading at read 0), then from the log's last reading a tick
// of the timer at `firstTickRead` and every `readsPerTick` reads after it.
struct Replay {
  std::vector<ClockChange> log;
  std::uint64_t readsPerTick = 1;
  std::uint64_t firstTickRead = 1;
};

// The clock after the log ticks at the run's mean rate: the reads from the first reading to the
// last change divided by the changes, rounded (all of the run's reads when the reading never
// changed), at least 1; the first tick is the first such interval after the last change that
// falls past the reads the run had made.
inline Replay ReplayOf(const RunRecord& run) {
  Replay replay;
  replay.log = run.log;
  if (replay.log.empty()) replay.log.push_back(ClockChange{});
  const std::uint64_t changes = replay.log.size() - 1;
  const std::uint64_t last = replay.log.back().read;
  const std::uint64_t reads = std::max(run.reads, last + 1);
  replay.readsPerTick =
      std::max<std::uint64_t>(1, changes == 0 ? reads : (last + changes / 2) / changes);
  const std::uint64_t ticks =
      std::max<std::uint64_t>(1, (reads - last + replay.readsPerTick - 1) / replay.readsPerTick);
  replay.firstTickRead = last + ticks * replay.readsPerTick;
  return replay;
}

class ScriptedClock {
 public:
  // readsPerTick (K) is at least 1.
  ScriptedClock(std::uint32_t start, std::uint64_t readsPerTick, std::uint32_t tickCs)
      : hundredths_(start % random::kHundredthsPerDay),
        readsPerTick_(readsPerTick),
        tickCs_(tickCs % random::kHundredthsPerDay),
        readsLeft_(readsPerTick) {}
  // Replays `replay`, which outlives the clock and its copies.
  explicit ScriptedClock(const Replay& replay)
      : hundredths_(replay.log.front().hundredths),
        readsPerTick_(replay.readsPerTick),
        tickCs_(0),
        readsLeft_(replay.log.size() > 1 ? replay.log[1].read : replay.firstTickRead),
        replay_(&replay),
        next_(1) {}

  // The next reading in hundredths since midnight; the clock ticks after every K reads.
  std::uint32_t NextHundredths() {
    const std::uint32_t now = hundredths_;
    if (--readsLeft_ == 0) Tick();
    return now;
  }
  random::ClockReading Next() { return random::ReadingFromHundredths(NextHundredths()); }

 private:
  void Tick() {
    if (replay_ != nullptr) [[unlikely]] {
      ReplayTick();
      return;
    }
    readsLeft_ = readsPerTick_;
    hundredths_ += tickCs_;
    if (hundredths_ >= random::kHundredthsPerDay) hundredths_ -= random::kHundredthsPerDay;
  }
  // The log's next change, with the reads until the one after it; past the log, the timer's
  // next tick.
  [[gnu::noinline]] void ReplayTick();

  std::uint32_t hundredths_;
  std::uint64_t readsPerTick_;
  std::uint32_t tickCs_;
  std::uint64_t readsLeft_;
  const Replay* replay_ = nullptr;
  std::size_t next_ = 0;  // the log's next change
};

// How many different readings the first `reads` reads give: one per tick begun, until the ticks
// come round to the start again after a day's worth of hundredths divided by gcd(C, day).
inline std::uint64_t DistinctReadings(std::uint64_t readsPerTick, std::uint32_t tickCs,
                                      std::uint64_t reads) {
  if (reads == 0) return 0;
  const std::uint64_t ticks = (reads - 1) / readsPerTick + 1;
  // gcd(0, day) is the day: a stopped clock gives one reading.
  const std::uint64_t period =
      random::kHundredthsPerDay / std::gcd(tickCs, random::kHundredthsPerDay);
  return std::min(ticks, period);
}

// The same for a replay: the log's readings and the timer's after it.
std::uint64_t DistinctReadings(const Replay& replay, std::uint64_t reads);

}  // namespace morvane::host
