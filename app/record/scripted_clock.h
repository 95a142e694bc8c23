// The scripted clock: reading r is (start + (r div K) * C) mod one day, in hundredths.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "random/clock.h"

namespace morvane::record {

class ScriptedClock {
 public:
  // readsPerTick (K) is at least 1.
  ScriptedClock(std::uint32_t start, std::uint64_t readsPerTick, std::uint32_t tickCs)
      : hundredths_(start % random::kHundredthsPerDay),
        readsPerTick_(readsPerTick),
        tickCs_(tickCs % random::kHundredthsPerDay),
        readsLeft_(readsPerTick) {}

  // The next reading in hundredths since midnight; the clock ticks after every K reads.
  std::uint32_t NextHundredths() {
    const std::uint32_t now = hundredths_;
    if (--readsLeft_ == 0) Tick();
    return now;
  }
  random::ClockReading Next() { return random::ReadingFromHundredths(NextHundredths()); }

 private:
  void Tick() {
    readsLeft_ = readsPerTick_;
    hundredths_ += tickCs_;
    if (hundredths_ >= random::kHundredthsPerDay) hundredths_ -= random::kHundredthsPerDay;
  }

  std::uint32_t hundredths_;
  std::uint64_t readsPerTick_;
  std::uint32_t tickCs_;
  std::uint64_t readsLeft_;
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

}  // namespace morvane::record
