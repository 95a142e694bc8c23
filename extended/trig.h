// The cosine and sine with the margin that shows their rounding correct.
#pragma once

#include <cstdint>

#include "extended/extended.h"
#include "extended/internal.h"

namespace morvane::extended::trig {

// The computed cosine and sine lie within kErrorBound units of the last of their 128 bits
// (2^-127 of the leading one) of the exact values; each result is the correctly rounded one
// wherever its tie distance, how far the 128 bits lay from a halfway point between two 64-bit
// significands in those units, exceeds the bound. An exact result has the largest distance.
inline constexpr std::uint64_t kErrorBound = 256;

struct Rounding {
  Extended cos;
  Extended sin;
  std::uint64_t cosTieDistance = 0;
  std::uint64_t sinTieDistance = 0;
  std::uint8_t flags = 0;  // not yet raised
};
Rounding CosSinRounding(float angle);

// The reduced angle |angle - k pi/2| of the nearest k, as m * 2^(exponent - 127); for the tests
// that bound it from below.
struct Reduction {
  internal::U128 magnitude = 0;
  std::int32_t exponent = 0;
  int quadrant = 0;
  bool negative = false;
};
Reduction Reduce(float magnitude);

}  // namespace morvane::extended::trig
