// The POSIX real-time clock and the C library's local time zone.
#include "host/clock/live_clock.h"

#include <time.h>

namespace morvane::host {

RealTime SystemRealTime::Now() {
  timespec now{};
  // A few nanoseconds through the vDSO, and finer than the timer's 55 ms tick.
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return RealTime{static_cast<std::int64_t>(now.tv_sec), static_cast<std::int64_t>(now.tv_nsec)};
}

std::int64_t SystemRealTime::UtcOffsetSeconds(std::int64_t utcSeconds) {
  const auto t = static_cast<time_t>(utcSeconds);
  tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace morvane::host
