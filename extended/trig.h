// The cosine and sine before their rounding, with the error bounds that show the rounding correct.
#pragma once

#include <cstdint>

#include "extended/extended.h"
#include "extended/internal.h"

namespace morvane::extended::trig {

// The computed cosine and sine lie within kErrorBound units of the last of their 128 bits
// (2^-127 of the leading one) of the exact values, and the cosine of an angle below 2^-20,
// computed as 1 less a small difference, within kSmallErrorBound units of 2^-100 of its last
// bit; the sine of such an angle, as the angle less a small difference, within
// kSmallSineErrorBound units of its normalized 128 bits' last.
inline constexpr std::uint64_t kErrorBound = 4096;
inline constexpr std::uint64_t kSmallErrorBound = 4;
inline constexpr std::uint64_t kSmallSineErrorBound = 4;

// A result before its rounding: (significand + below / 2^fractionBits) * 2^(exponent - 63), the
// significand's top bit set and below < 2^fractionBits, within `bound` units of 2^-fractionBits of
// the significand's last bit of the exact value. Where `below` lies more than `bound` from the
// halfway point 2^(fractionBits - 1), it rounds as the exact value does.
struct Unrounded {
  bool negative = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;
  internal::U128 below = 0;
  int fractionBits = 64;
  std::uint64_t bound = kErrorBound;
};

struct UnroundedPair {
  Unrounded cos;
  Unrounded sin;
};

// The cosine and sine of a finite angle with 0 < |angle| < 8 (the others are exact or invalid),
// before their rounding; CosSin rounds them with Round.
UnroundedPair CosSinUnrounded(float angle);

// To nearest, ties to even. Inexact whatever `below` says: no nonzero angle has a rational cosine
// or sine.
Extended Round(const Unrounded& value);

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
