// Windows' real-time clock and its time zone rules.
#include <windows.h>

#include "host/clock/live_clock.h"

namespace morvane::host {
namespace {

// FILETIME counts 100 ns since 1601-01-01 UTC.
constexpr std::int64_t kEpochIn100ns = 116444736000000000;

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

FILETIME FileTimeOf(std::int64_t ticks) {
  const auto bits = static_cast<std::uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFF), static_cast<DWORD>(bits >> 32)};
}

}  // namespace

RealTime SystemRealTime::Now() {
  // The system's coarse clock, which moves at its tick (finer than the PC timer's 55 ms).
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::int64_t since = Ticks(now) - kEpochIn100ns;
  return RealTime{since / 10000000, (since % 10000000) * 100};
}

std::int64_t SystemRealTime::UtcOffsetSeconds(std::int64_t utcSeconds) {
  const FILETIME utc = FileTimeOf(utcSeconds * 10000000 + kEpochIn100ns);
  SYSTEMTIME utcParts{};
  SYSTEMTIME localParts{};
  FILETIME local{};
  if (!FileTimeToSystemTime(&utc, &utcParts) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &localParts) ||
      !SystemTimeToFileTime(&localParts, &local)) {
    return 0;
  }
  return (Ticks(local) - Ticks(utc)) / 10000000;
}

}  // namespace morvane::host
