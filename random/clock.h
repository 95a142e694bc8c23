// The time of day that feeds the generator.
#pragma once

#include <cstdint>

namespace morvane::random {

inline constexpr std::uint32_t kHundredthsPerDay = 8640000;

// A local time-of-day reading as the host gives it.
struct ClockReading {
  std::uint8_t hours = 0;       // 0-23
  std::uint8_t minutes = 0;     // 0-59
  std::uint8_t seconds = 0;     // 0-59
  std::uint8_t hundredths = 0;  // 0-99
};

constexpr std::uint32_t HundredthsSinceMidnight(ClockReading r) {
  return ((static_cast<std::uint32_t>(r.hours) * 60 + r.minutes) * 60 + r.seconds) * 100 +
         r.hundredths;
}

constexpr ClockReading ReadingFromHundredths(std::uint32_t hundredths) {
  hundredths %= kHundredthsPerDay;
  ClockReading r;
  r.hundredths = static_cast<std::uint8_t>(hundredths % 100);
  const std::uint32_t seconds = hundredths / 100;
  r.seconds = static_cast<std::uint8_t>(seconds % 60);
  r.minutes = static_cast<std::uint8_t>(seconds / 60 % 60);
  r.hours = static_cast<std::uint8_t>(seconds / 3600);
  return r;
}

// Seconds since midnight as binary32: the exact integer count of hundredths divided by 100, rounded
// once to nearest.
inline float TimeOfDayFromHundredths(std::uint32_t hundredths) {
  // The binary64 product with 0.01 rounded to binary32 is the once-rounded quotient for every
  // reading of the day (checked for all of them in a test): no division is needed.
  return static_cast<float>(static_cast<double>(hundredths) * 0.01);
}

inline float TimeOfDayFromReading(ClockReading r) {
  return TimeOfDayFromHundredths(HundredthsSinceMidnight(r));
}

// Where readings come from: the host's clock, or a scripted one. Every clock counts hundredths
// since midnight.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t ReadHundredths() = 0;
  // The same reading in hours, minutes, seconds and hundredths.
  ClockReading Read() { return ReadingFromHundredths(ReadHundredths()); }
};

// TimeOfDay: read the clock and convert, converting only when the reading changed since the last
// call (the same values).
class TimeOfDayReader {
 public:
  // Any clock with ReadHundredths: the Clock interface, or a final class read directly.
  template <typename ClockType>
  float Read(ClockType& clock) {
    const std::uint32_t hundredths = clock.ReadHundredths();
    if (hundredths != lastHundredths_) [[unlikely]] {
      lastHundredths_ = hundredths;
      lastValue_ = TimeOfDayFromHundredths(hundredths);
    }
    return lastValue_;
  }

 private:
  std::uint32_t lastHundredths_ = 0;
  float lastValue_ = 0.0f;  // the value of reading 0
};

}  // namespace morvane::random
