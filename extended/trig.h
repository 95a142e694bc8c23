// The cosine and sine with the margin that shows their rounding correct.
#pragma once

#include <cstdint>

#include "extended/extended.h"
#include "extended/internal.h"

namespace morvane::extended::trig {

// The computed cosine and sine lie within kErrorBound units of the last of their 128 bits
// (2^-127 of the leading one) of the exact values, and the cosine of an angle below 2^-20,
// computed as 1 less a small difference, within kSmallErrorBound units of 2^-100 of its last
// bit; the sine of such an angle, as the angle less a small difference, within
// kSmallSineErrorBound units of its normalized 128 bits' last. A result's margin is how many such
// bounds its computed value lay from a halfway point between two 64-bit significands: above 1, it
// is the correctly rounded one. An exact result's margin is infinite.
inline constexpr std::uint64_t kErrorBound = 4096;
inline constexpr std::uint64_t kSmallErrorBound = 4;
inline constexpr std::uint64_t kSmallSineErrorBound = 4;

// A result's computed magnitude before its rounding, bits * 2^(exponent - 127) with the top bit
// of bits set, within `bound` units of their last bit of the exact value; a bound of 0 where the
// result is exact, or computed otherwise (the cosine below 2^-20).
struct Computed {
  internal::U128 bits = 0;
  std::int32_t exponent = 0;
  std::uint64_t bound = 0;
};

struct Rounding {
  Extended cos;
  Extended sin;
  double cosMargin = 0.0;
  double sinMargin = 0.0;
  std::uint8_t flags = 0;  // not yet raised
  Computed cosComputed;
  Computed sinComputed;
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
