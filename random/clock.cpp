#include "random/clock.h"

namespace morvane::random {

float TimeOfDayFromHundredths(std::uint32_t hundredths) {
  // The binary64 product with 0.01 rounded to binary32 is the once-rounded quotient for every
  // reading of the day (checked for all of them in a test): no division is needed.
  return static_cast<float>(static_cast<double>(hundredths) * 0.01);
}

}  // namespace morvane::random
