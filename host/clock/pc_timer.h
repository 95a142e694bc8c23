// The PC's time of day: a timer that ticks 1,193,182 / 65,536 times a second (about 18.2) and
// counts ticks since midnight; the time is those ticks converted to hundredths.
#pragma once

#include <cstdint>

#include "random/clock.h"

namespace morvane::host {

inline constexpr std::int64_t kTimerInputHz = 1193182;  // the timer's input clock
inline constexpr std::int64_t kTimerDivisor = 65536;    // input cycles per tick
inline constexpr std::int64_t kSecondsPerDay = 86400;
inline constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
// The tick count wraps to 0 at this value (0x1800B0), the PC's midnight.
inline constexpr std::int64_t kTicksPerDay = 0x1800B0;

// Local time as seconds and nanoseconds since midnight to whole ticks since midnight.
constexpr std::int64_t TicksSinceMidnight(std::int64_t secondOfDay, std::int64_t nanoseconds) {
  // Both terms are below 2^63: 86399 * 1193182 and 999999999 * 1193182 fit easily.
  const std::int64_t whole = secondOfDay * kTimerInputHz;
  const std::int64_t part = nanoseconds * kTimerInputHz / kNanosecondsPerSecond;
  const std::int64_t ticks = (whole + part) / kTimerDivisor;
  return ticks < kTicksPerDay ? ticks : kTicksPerDay - 1;
}

// Whole hundredths elapsed at the start of a tick, rounded down.
constexpr std::uint32_t HundredthsFromTicks(std::int64_t ticks) {
  return static_cast<std::uint32_t>(ticks * kTimerDivisor * 100 / kTimerInputHz);
}

// The reading of the tick after the one that reads `hundredths` (the last tick whose reading is
// at most that), midnight after the day's last tick.
constexpr std::uint32_t NextTickHundredths(std::uint32_t hundredths) {
  // The last t with t * 65536 * 100 / 1193182 below hundredths + 1, as whole numbers.
  std::int64_t tick =
      ((static_cast<std::int64_t>(hundredths) + 1) * kTimerInputHz - 1) / (kTimerDivisor * 100);
  if (tick > kTicksPerDay - 1) tick = kTicksPerDay - 1;
  return tick + 1 == kTicksPerDay ? 0 : HundredthsFromTicks(tick + 1);
}

// Seconds since the epoch in UTC plus the local offset, reduced to the second of the local day
// (0 to 86399), also for times before the epoch.
constexpr std::int64_t LocalSecondOfDay(std::int64_t utcSeconds, std::int64_t utcOffsetSeconds) {
  const std::int64_t local = utcSeconds + utcOffsetSeconds;
  const std::int64_t r = local % kSecondsPerDay;
  return r < 0 ? r + kSecondsPerDay : r;
}

// The reading the PC's clock gives at a local second of the day and nanoseconds into it.
constexpr random::ClockReading PcReading(std::int64_t secondOfDay, std::int64_t nanoseconds) {
  if (secondOfDay < 0 || secondOfDay >= kSecondsPerDay) secondOfDay = 0;
  if (nanoseconds < 0 || nanoseconds >= kNanosecondsPerSecond) nanoseconds = 0;
  return random::ReadingFromHundredths(
      HundredthsFromTicks(TicksSinceMidnight(secondOfDay, nanoseconds)));
}

}  // namespace morvane::host
