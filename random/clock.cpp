#include "random/clock.h"

namespace morvane::random {

float TimeOfDayFromHundredths(std::uint32_t hundredths) {
  // The quotient at 64-bit significand is close enough to the exact one that rounding it to
  // binary32 gives the once-rounded result for every reading of the day (checked for all of them in
  // a test).
  const long double seconds = static_cast<long double>(hundredths) / 100.0L;
  return static_cast<float>(seconds);
}

}  // namespace morvane::random
