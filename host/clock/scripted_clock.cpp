/*
 * Moves a replayed clock on by one change, first through the log and then by the timer's ticks,
 * and counts the different readings such a replay gives.
 */
#include "host/clock/scripted_clock.h"

#include "host/clock/pc_timer.h"

namespace morvane::host {

void ScriptedClock::ReplayTick() {
  const std::vector<ClockChange>& log = replay_->log;
  if (next_ < log.size()) {
    const ClockChange& change = log[next_++];
    hundredths_ = change.hundredths;
    // With changes at reads 55 and 111 the first holds for 56 reads; the last holds until
    // firstTickRead.
    readsLeft_ = (next_ < log.size() ? log[next_].read : replay_->firstTickRead) - change.read;
  } else {
    hundredths_ = NextTickHundredths(hundredths_);
    readsLeft_ = readsPerTick_;
  }
}

// The log must not be empty, as ReplayOf ensures: the timer goes on from its last reading.
std::uint64_t DistinctReadings(const Replay& replay, std::uint64_t reads) {
  std::vector<bool> seen(random::kHundredthsPerDay);
  std::uint64_t distinct = 0;
  auto see = [&](std::uint32_t hundredths) {
    if (!seen[hundredths]) {
      seen[hundredths] = true;
      ++distinct;
    }
  };
  for (const ClockChange& change : replay.log) {
    if (change.read >= reads) return distinct;
    see(change.hundredths);
  }
  // After a day of ticks the timer has given every reading it gives.
  std::uint32_t hundredths = replay.log.back().hundredths;
  std::uint64_t ticks = 0;
  for (std::uint64_t read = replay.firstTickRead; read < reads && ticks <= kTicksPerDay;
       read += replay.readsPerTick, ++ticks) {
    hundredths = NextTickHundredths(hundredths);
    see(hundredths);
    if (reads - read <= replay.readsPerTick) break;  // no overflow past the last read
  }
  return distinct;
}

}  // namespace morvane::host
