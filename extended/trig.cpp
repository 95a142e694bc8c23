// The cosine and sine of a binary32 angle, correctly rounded to a 64-bit significand.
//
// The angle is reduced by the nearest multiple k of pi/2 in 192-bit fixed point, r = x - k pi/2
// with |r| <= pi/4, and sin r = r S(r^2), cos r = C(r^2) are summed by Horner's rule in Q1.127
// fixed point (value * 2^127) from their Taylor series.
//
// Error bound, in units of 2^-127 (one unit: the last bit of a Q1.127 value):
// - k = 0: r is the angle itself, exact. k >= 1: pi/2 is kept to 2^-188 (truncated), so k pi/2
//   is within 4 * 2^-188 of its value; the 192-bit difference is exact; keeping its top 127 bits
//   adds a relative 2^-126. Every binary32 angle below 8 lies at least 2^-30 from a multiple of
//   pi/2 (the tests check it), so r's relative error is below 2^-125.9.
// - u = r^2: one truncation in the product, one in the shift, and twice r's relative error times
//   u <= 0.62: at most 5 units.
// - Horner: t_n = c_n - u t_{n+1}; each coefficient 1/(2n+1)! or 1/(2n)! is truncated (1 unit),
//   each product too (1 unit), so e_n <= 2 + 0.62 e_{n+1} + t_{n+1} * 5 units with
//   t_{n+1} <= 1/2: e <= 4.5 / 0.38 < 12 units. The series stop after u^15/31! (sine) and u^16/32!
//   (cosine); the first term left out is below 2^-134 at u = 0.62.
// - sin r = r S: the product adds 1 unit and r's error 2^-125.9 relative, so at most 16 units in
//   all; cos r has at most 12.
// The results are at least 0.44 (r S with r in [0.5, 1) * 2^e and S >= 0.88) or 0.70 (C), so
// moving their leading bit to bit 127 multiplies the error by at most 4: 64 units of the
// normalized 128 bits, within trig::kErrorBound. A result whose low 64 bits lie further than that
// from the halfway point rounds as the exact value does; the tests check that every binary32
// angle in [0, 6.2832) does.
#include "extended/trig.h"

#include <array>
#include <bit>
#include <cstdint>

#include "extended/extended.h"
#include "extended/internal.h"

namespace morvane::extended {
namespace trig {
namespace {

using internal::U128;

constexpr U128 kOne = U128{1} << 127;
// pi/2 * 2^188, truncated: 189 bits as 128 high and 64 low.
constexpr U128 kHalfPiHigh = (U128{0x1921fb54442d1846u} << 64) | 0x9898cc51701b839au;
constexpr std::uint64_t kHalfPiLow = 0x252049c1114cf98eu;

// (a * b) / 2^127 for Q1.127 values, truncated (within 1 unit below the exact product).
U128 Multiply(U128 a, U128 b) {
  const auto a1 = static_cast<std::uint64_t>(a >> 64);
  const auto a0 = static_cast<std::uint64_t>(a);
  const auto b1 = static_cast<std::uint64_t>(b >> 64);
  const auto b0 = static_cast<std::uint64_t>(b);
  const U128 low = U128{a0} * b0;
  const U128 middle1 = U128{a1} * b0 + (low >> 64);
  const U128 middle2 = U128{a0} * b1 + static_cast<std::uint64_t>(middle1);
  const U128 high = U128{a1} * b1 + (middle1 >> 64) + (middle2 >> 64);
  return (high << 1) | (static_cast<std::uint64_t>(middle2) >> 63);
}

template <std::size_t N>
constexpr std::array<U128, N> ReciprocalFactorials(unsigned first) {
  std::array<U128, N> c{};
  U128 factorial = 1;
  for (unsigned k = 2; k <= first; ++k) factorial *= k;
  for (std::size_t n = 0; n < N; ++n) {
    c[n] = kOne / factorial;
    const unsigned next = first + 2 * static_cast<unsigned>(n);
    factorial *= U128{next + 1} * (next + 2);
  }
  return c;
}

// 1/(2n+1)! for the sine's S(u), 1/(2n)! for the cosine.
constexpr std::array<U128, 16> kSineTerms = ReciprocalFactorials<16>(1);
constexpr std::array<U128, 17> kCosineTerms = ReciprocalFactorials<17>(0);
static_assert(kSineTerms[0] == kOne && kSineTerms[1] == kOne / 6);
static_assert(kCosineTerms[0] == kOne && kCosineTerms[1] == kOne / 2);

struct Result {
  Extended value;
  std::uint64_t tieDistance = 0;
  std::uint8_t flags = 0;
};

// Rounds (value / 2^127) * 2^exponent, value > 0, to the 64-bit significand.
Result RoundResult(bool negative, U128 value, std::int32_t exponent) {
  const int shift = internal::CountLeadingZeros(value);
  const U128 normalized = value << shift;
  const auto low = static_cast<std::uint64_t>(normalized);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  Result result;
  result.tieDistance = low >= kHalf ? low - kHalf : kHalf - low;
  // Inexact whatever the low bits say: no nonzero angle has a rational cosine or sine.
  const internal::Rounded r = internal::RoundExtended(exponent - shift, normalized, true);
  result.value = internal::PackExtended(negative, r);
  result.flags = r.flags;
  return result;
}

}  // namespace

Reduction Reduce(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t field = bits >> 23;
  std::uint32_t significand = bits & 0x7FFFFF;
  std::int32_t exponent = -149;  // the angle is significand * 2^exponent
  if (field != 0) {
    significand |= 0x800000;
    exponent = static_cast<std::int32_t>(field) - 150;
  }
  Reduction reduction;
  // The nearest multiple of pi/2; either one near a halfway point keeps |r| within 0.7874.
  reduction.quadrant = static_cast<int>(static_cast<double>(magnitude) * 0.63661977236758134 + 0.5);
  if (reduction.quadrant == 0) {
    const int shift = internal::CountLeadingZeros(U128{significand}) - 1;
    reduction.magnitude = U128{significand} << shift;
    reduction.exponent = exponent + 127 - shift;
    return reduction;
  }
  // The angle * 2^188 (exact: its lowest bit is at least 2^-24) less quadrant * pi/2 * 2^188, as
  // 192-bit numbers of 128 high and 64 low bits.
  const U128 angleHigh = U128{significand} << (exponent + 188 - 64);
  const auto k = static_cast<std::uint64_t>(reduction.quadrant);
  const U128 lowProduct = U128{kHalfPiLow} * k;
  const auto multipleLow = static_cast<std::uint64_t>(lowProduct);
  const U128 multipleHigh = kHalfPiHigh * k + (lowProduct >> 64);
  U128 high = 0;
  std::uint64_t low = 0;
  if (angleHigh > multipleHigh || (angleHigh == multipleHigh && multipleLow == 0)) {
    low = 0 - multipleLow;
    high = angleHigh - multipleHigh - (multipleLow != 0 ? 1 : 0);
  } else {
    reduction.negative = true;
    low = multipleLow;
    high = multipleHigh - angleHigh;
  }
  // The top bit of the 192-bit difference moved to bit 126.
  U128 m = 0;
  std::int32_t top = 0;  // the position of the difference's top bit
  if (high != 0) {
    const int z = internal::CountLeadingZeros(high);
    top = 191 - z;
    if (z == 0) {
      m = high >> 1;
    } else if (z <= 65) {
      m = (high << (z - 1)) | (U128{low} >> (65 - z));
    } else {
      m = (high << (z - 1)) | (U128{low} << (z - 65));
    }
  } else {
    const int z = std::countl_zero(low);
    top = 63 - z;
    m = U128{low} << (63 + z);
  }
  reduction.magnitude = m;
  reduction.exponent = top - 187;
  return reduction;
}

Rounding CosSinRounding(float angle) {
  Rounding out;
  const auto bits = std::bit_cast<std::uint32_t>(angle);
  const bool angleNegative = (bits >> 31) != 0;
  const float magnitude = std::bit_cast<float>(bits & 0x7FFFFFFFu);
  if (!(magnitude < 8.0f)) {
    // A NaN gives itself, quieted (invalid when it was signalling); an infinity or an angle
    // beyond the range is invalid.
    out.cos = out.sin = internal::kIndefinite;
    out.flags = kInvalid;
    if (magnitude != magnitude) {
      const std::uint64_t fraction = bits & 0x7FFFFF;
      out.cos = out.sin =
          Extended::FromBits(angleNegative, internal::kMaxField,
                             internal::kIntegerBit | internal::kQuietBit | fraction << 40);
      if ((fraction & 0x400000) != 0) out.flags = 0;
    }
    out.cosTieDistance = out.sinTieDistance = ~std::uint64_t{0};
    return out;
  }
  if (magnitude == 0.0f) {
    out.cos = Extended::FromBits(false, internal::kBias, internal::kIntegerBit);
    out.sin = Extended::FromBits(angleNegative, 0, 0);
    out.cosTieDistance = out.sinTieDistance = ~std::uint64_t{0};
    return out;
  }
  const Reduction r = Reduce(magnitude);
  U128 u = 0;
  if (r.exponent > -64) u = Multiply(r.magnitude, r.magnitude) >> (-2 * r.exponent);
  U128 s = kSineTerms[15];
  U128 c = kCosineTerms[16];
  for (int n = 15; n-- > 0;) {
    s = kSineTerms[static_cast<std::size_t>(n)] - Multiply(u, s);
    c = kCosineTerms[static_cast<std::size_t>(n) + 1] - Multiply(u, c);
  }
  c = kCosineTerms[0] - Multiply(u, c);
  const Result sinR = RoundResult(r.negative, Multiply(r.magnitude, s), r.exponent);
  const Result cosR = RoundResult(false, c, 0);
  // cos(r + k pi/2) and sin(r + k pi/2) by quadrant.
  const int q = r.quadrant & 3;
  const Result& cosX = (q & 1) == 0 ? cosR : sinR;
  const Result& sinX = (q & 1) == 0 ? sinR : cosR;
  out.cos = (q == 1 || q == 2) ? -cosX.value : cosX.value;
  out.sin = (q == 2 || q == 3) != angleNegative ? -sinX.value : sinX.value;
  out.cosTieDistance = cosX.tieDistance;
  out.sinTieDistance = sinX.tieDistance;
  out.flags = static_cast<std::uint8_t>(cosX.flags | sinX.flags);
  return out;
}

}  // namespace trig

CosSinPair CosSin(float angle) {
  const trig::Rounding r = trig::CosSinRounding(angle);
  internal::Raise(r.flags);
  return CosSinPair{r.cos, r.sin};
}

Extended Cos(float angle) {
  return CosSin(angle).cos;
}

Extended Sin(float angle) {
  return CosSin(angle).sin;
}

}  // namespace morvane::extended
