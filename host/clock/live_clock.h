// The time of day for the desktop program: the host's real-time clock in local time, stepped like
// the PC's timer.
#pragma once

#include <cstdint>

#include "host/clock/clock_log.h"
#include "random/clock.h"

namespace morvane::host {

struct RealTime {
  std::int64_t seconds = 0;      // since the epoch, UTC
  std::int64_t nanoseconds = 0;  // 0 to 999,999,999
};

// Where the real time and the local offset come from; tests step it by hand.
class RealTimeSource {
 public:
  virtual ~RealTimeSource() = default;
  virtual RealTime Now() = 0;
  // Local time minus UTC, in seconds, at the given second.
  virtual std::int64_t UtcOffsetSeconds(std::int64_t utcSeconds) = 0;
};

// The coarse real-time clock and the C library's local time zone.
class SystemRealTime final : public RealTimeSource {
 public:
  RealTime Now() override;
  std::int64_t UtcOffsetSeconds(std::int64_t utcSeconds) override;
};

// Another source's time moved by a fixed amount, so that its local time of day, when this was made,
// was `startHundredths` since midnight; it runs on at the source's rate.
class ShiftedRealTime final : public RealTimeSource {
 public:
  ShiftedRealTime(RealTimeSource& source, std::uint32_t startHundredths);
  RealTime Now() override;
  std::int64_t UtcOffsetSeconds(std::int64_t utcSeconds) override;

 private:
  RealTimeSource& source_;
  std::int64_t shiftNs_ = 0;
};

// Every read is counted, and the log keeps the first reading and each change, so that the run can
// be replayed read for read.
class LiveClock final : public random::Clock {
 public:
  explicit LiveClock(RealTimeSource& source) : source_(source) {}
  std::uint32_t ReadHundredths() override;

  // The reads so far, and the readings they gave.
  std::uint64_t reads() const { return reads_; }
  const ClockLog& log() const { return log_; }

 private:
  // A new instant: the reading worked out again, and logged when it changed.
  [[gnu::noinline]] void Convert(RealTime now);

  RealTimeSource& source_;
  // The coarse clock moves every few milliseconds: a read at the same instant as the last one
  // gives the same reading without converting again.
  RealTime last_{-1, -1};
  std::uint32_t lastHundredths_ = 0;
  // The offset is worked out again only when the second changes.
  bool offsetKnown_ = false;
  std::int64_t offsetSecond_ = 0;
  std::int64_t utcOffset_ = 0;
  std::uint64_t reads_ = 0;
  ClockLog log_;
};

}  // namespace morvane::host
