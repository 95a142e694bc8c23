/*
 * Turns a real-time source into the PC timer's time of day. A read is counted first, then
 * converted only if the instant is new, and the conversion logs the reading when it differs from
 * the last. ShiftedRealTime can stand in as the source, with its shift fixed at construction.
 */
#include "host/clock/live_clock.h"

#include "host/clock/pc_timer.h"

namespace morvane::host {

ShiftedRealTime::ShiftedRealTime(RealTimeSource& source, std::uint32_t startHundredths)
    : source_(source) {
  const RealTime now = source_.Now();
  const std::int64_t secondOfDay =
      LocalSecondOfDay(now.seconds, source_.UtcOffsetSeconds(now.seconds));
  const std::int64_t nowNs = secondOfDay * kNanosecondsPerSecond + now.nanoseconds;
  shiftNs_ =
      static_cast<std::int64_t>(startHundredths % random::kHundredthsPerDay) * 10000000 - nowNs;
}

RealTime ShiftedRealTime::Now() {
  const RealTime now = source_.Now();
  // Division truncates towards zero, so a negative shift leaves a negative remainder: 10.2 s moved
  // by -1.5 s gives 9 s and -300,000,000 ns, which the borrow below turns into 8 s and 700,000,000
  // ns.
  const std::int64_t ns = now.nanoseconds + shiftNs_ % kNanosecondsPerSecond;
  std::int64_t seconds = now.seconds + shiftNs_ / kNanosecondsPerSecond;
  std::int64_t nanoseconds = ns % kNanosecondsPerSecond;
  seconds += ns / kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    nanoseconds += kNanosecondsPerSecond;
    --seconds;
  }
  return RealTime{seconds, nanoseconds};
}

std::int64_t ShiftedRealTime::UtcOffsetSeconds(std::int64_t utcSeconds) {
  // The offset of the real instant, so that the shift alone moves the time of day.
  return source_.UtcOffsetSeconds(utcSeconds - shiftNs_ / kNanosecondsPerSecond);
}

std::uint32_t LiveClock::ReadHundredths() {
  const RealTime now = source_.Now();
  ++reads_;
  if (now.seconds == last_.seconds && now.nanoseconds == last_.nanoseconds) return lastHundredths_;
  Convert(now);
  return lastHundredths_;
}

void LiveClock::Convert(RealTime now) {
  if (!offsetKnown_ || now.seconds != offsetSecond_) {
    utcOffset_ = source_.UtcOffsetSeconds(now.seconds);
    offsetSecond_ = now.seconds;
    offsetKnown_ = true;
  }
  last_ = now;
  const std::uint32_t hundredths = random::HundredthsSinceMidnight(
      PcReading(LocalSecondOfDay(now.seconds, utcOffset_), now.nanoseconds));
  // ReadHundredths has already counted this read, so its index from 0 is one less. Without the
  // empty test a first reading of 0 would equal the initial lastHundredths_ and go unlogged.
  if (log_.empty() || hundredths != lastHundredths_) log_.Add(reads_ - 1, hundredths);
  lastHundredths_ = hundredths;
}

}  // namespace morvane::host
