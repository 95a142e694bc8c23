// The cosine and sine of a binary32 angle, correctly rounded to a 64-bit significand.
//
// The angle is reduced by the nearest multiple k of pi/2 in 192-bit fixed point, r = x - k pi/2
// with |r| <= 0.7875. Below 1/128, sin r = r S(r^2) and cos r = C(r^2) from their Taylor
// series, with r kept as a 128-bit significand and an exponent. Above it, r = j/64 + h with
// |h| <= 1/128, and sin r, cos r follow from a table of sin(j/64), cos(j/64) and the series of
// h. All is summed in Q1.127 fixed point (value * 2^127). An angle below 2^-20 has its cosine
// as 1 less a difference and its sine as itself less one (SmallCosine, SmallSine): there
// 1 - x^2/2 and x - x^3/6 can be ties themselves.
//
// Error bound, in units of 2^-127 (one unit: the last bit of a Q1.127 value):
// - k = 0: r is the angle itself, exact. k >= 1: pi/2 is kept to 2^-188 (truncated), so k pi/2
//   is within 4 * 2^-188 of its value; the 192-bit difference is exact; keeping its top 127 bits
//   adds a relative 2^-126. Every binary32 angle below 8 lies at least 2^-30 from a multiple of
//   pi/2 (the tests check it), so r's relative error is below 2^-125.9.
// - The series: u = r^2 or h^2 is at most 2^-14, one truncation in the product and one in the
//   shift. Horner's rule t_n = c_n - u t_{n+1} truncates each coefficient 1/(2n+1)! or 1/(2n)!
//   (1 unit) and each product (1 unit); with u that small the errors do not grow: S and C are
//   within 3 units. The first terms left out, u^7/15! and u^7/14!, are below 2^-134.
// - r < 1/128: r S adds 1 unit and r's relative error, 6 units in all; C has 3.
// - r >= 1/128: r in Q1.127 is within 2.7 units (a truncation and r's error), h too; h S within
//   3.8 units; the table within 0.5 units; each of the two products of the angle-sum formulas
//   within 5 units, so sin r and cos r are within 10 units.
// Moving the leading bit of a result to bit 127 multiplies its error by at most 2^7 (sin r above
// 1/128 at worst; cos r >= 0.70 and r S >= 0.49 by at most 2): 1280 units of the normalized 128
// bits, within trig::kErrorBound. A result whose low 64 bits lie further than that from the
// halfway point rounds as the exact value does; the tests check that every binary32 angle in
// [0, 6.2832) does (the nearest, the sine of 3 * 2^-31, lies 2.25 of its bound away).
#include "extended/trig.h"

#include <array>
#include <bit>
#include <cstdint>

#include "extended/extended.h"
#include "extended/internal.h"
#include "extended/trig_table.h"

namespace morvane::extended {
namespace trig {
namespace {

using internal::U128;

constexpr U128 kOne = U128{1} << 127;

// (a * b) / 2^127 for Q1.127 values, truncated (within 1 unit below the exact product).
[[gnu::always_inline]] inline U128 Multiply(U128 a, U128 b) {
  const auto a1 = static_cast<std::uint64_t>(a >> 64);
  const auto a0 = static_cast<std::uint64_t>(a);
  const auto b1 = static_cast<std::uint64_t>(b >> 64);
  const auto b0 = static_cast<std::uint64_t>(b);
  const U128 low = internal::MultiplyFull(a0, b0);
  const U128 middle1 = internal::MultiplyFull(a1, b0) + (low >> 64);
  const U128 middle2 = internal::MultiplyFull(a0, b1) + static_cast<std::uint64_t>(middle1);
  const U128 high = internal::MultiplyFull(a1, b1) + (middle1 >> 64) + (middle2 >> 64);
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
constexpr std::size_t kTerms = 7;
constexpr std::array<U128, kTerms> kSineTerms = ReciprocalFactorials<kTerms>(1);
constexpr std::array<U128, kTerms> kCosineTerms = ReciprocalFactorials<kTerms>(0);
static_assert(kSineTerms[0] == kOne && kSineTerms[1] == kOne / 6);
static_assert(kCosineTerms[0] == kOne && kCosineTerms[1] == kOne / 2);

// (value / 2^127) * 2^exponent, value > 0 and within `bound` units of its normalized last bit of
// the exact value, split at the 64-bit significand.
[[gnu::always_inline]] inline Unrounded Normalize(bool negative, U128 value, std::int32_t exponent,
                                                  std::uint64_t bound = kErrorBound) {
  const int shift = internal::CountLeadingZeros(value);
  const U128 normalized = value << shift;
  return Unrounded{negative,
                   exponent - shift,
                   static_cast<std::uint64_t>(normalized >> 64),
                   static_cast<std::uint64_t>(normalized),
                   64,
                   bound};
}

struct Series {
  U128 sine;    // sin(x) / x
  U128 cosine;  // cos(x)
};

// The two series at u = x^2 <= 2^-14, by Horner's rule, side by side.
[[gnu::always_inline]] inline Series SumSeries(U128 u) {
  U128 s = kSineTerms[kTerms - 1];
  U128 c = kCosineTerms[kTerms - 1];
  for (std::size_t n = kTerms - 1; n-- > 0;) {
    s = kSineTerms[n] - Multiply(u, s);
    c = kCosineTerms[n] - Multiply(u, c);
  }
  return Series{s, c};
}

// The cosine of an angle x below 2^-20 as 1 - d, d = x^2 (1/2 - x^2/24 + x^4/720) with x^2
// kept to its full precision: 1 - x^2/2 can be a halfway point itself (x = m * 2^-32, m odd),
// and only the following terms decide its rounding. d is within a relative 2^-124 (x exact, its
// square and the sum truncated a few units of 2^-127 each), below 2^-101 of the result's last
// bit; d is read to 2^-100 of it, truncated: within kSmallErrorBound units of 2^-100.
Unrounded SmallCosine(const Reduction& r, U128 u) {
  const U128 square = Multiply(r.magnitude, r.magnitude);  // x^2 = square * 2^(2e - 127)
  const U128 k = kCosineTerms[1] - Multiply(u, kCosineTerms[2] - Multiply(u, kCosineTerms[3]));
  const U128 d = Multiply(square, k);  // d * 2^(127 - 2e)
  // d * 2^164: the last bit's units above bit 100, fractions of it below.
  const int shift = -(2 * r.exponent + 37);
  const U128 fixed = shift >= 128 ? 0 : d >> shift;
  constexpr int kFractionBits = 100;
  const auto units = static_cast<std::uint64_t>(fixed >> kFractionBits);
  const U128 fraction = fixed & ((U128{1} << kFractionBits) - 1);
  // 1 - d = (2^64 - units - fraction / 2^100) * 2^-64.
  Unrounded result{false, -1, 0 - units, 0, kFractionBits, kSmallErrorBound};
  if (fraction != 0) {
    --result.significand;
    result.below = (U128{1} << kFractionBits) - fraction;
  } else if (units == 0) {
    result.exponent = 0;  // 1 itself
    result.significand = internal::kIntegerBit;
  }
  return result;
}

// The sine of an angle x below 2^-20 as x - x^3 k, k = 1/6 - x^2/120 + x^4/5040: with 3 dividing
// x's significand, x - x^3/6 can be a halfway point itself (x = 3 * 2^-31), and only the next
// term decides its rounding. x^3 k is within a relative 2^-124 and below 2^-40 x; x is exact;
// the difference keeps one bit below x's last and truncates there: within kSmallSineErrorBound
// units of the normalized last bit.
Unrounded SmallSine(const Reduction& r, U128 u) {
  const U128 square = Multiply(r.magnitude, r.magnitude);
  const U128 k = kSineTerms[1] - Multiply(u, kSineTerms[2] - Multiply(u, kSineTerms[3]));
  const U128 cube = Multiply(r.magnitude, Multiply(square, k));  // x^3 k * 2^(127 - 3e)
  const int shift = -2 * r.exponent - 1;
  const U128 difference = (r.magnitude << 1) - (shift >= 128 ? 0 : cube >> shift);
  return Normalize(r.negative, difference, r.exponent - 1, kSmallSineErrorBound);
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

namespace {

// The cosine and sine of a finite angle with 0 < |angle| < 8, before their rounding.
[[gnu::always_inline]] inline UnroundedPair Evaluate(float angle) {
  const auto bits = std::bit_cast<std::uint32_t>(angle);
  const bool angleNegative = (bits >> 31) != 0;
  const Reduction r = Reduce(std::bit_cast<float>(bits & 0x7FFFFFFFu));
  Unrounded sinR;
  Unrounded cosR;
  if (r.exponent <= -kTableStepBits - 1) {
    // |r| < 1/128: r's significand keeps its full precision.
    U128 u = 0;
    if (r.exponent > -64) u = Multiply(r.magnitude, r.magnitude) >> (-2 * r.exponent);
    if (r.quadrant == 0 && r.exponent <= -20) {
      sinR = SmallSine(r, u);
      cosR = SmallCosine(r, u);
    } else {
      const Series series = SumSeries(u);
      sinR = Normalize(r.negative, Multiply(r.magnitude, series.sine), r.exponent);
      cosR = Normalize(false, series.cosine, 0);
    }
  } else {
    // r = j/64 + h: sin r = sin a cos h + cos a sin h, cos r = cos a cos h - sin a sin h.
    const U128 fixed = r.magnitude >> (-r.exponent);
    constexpr int kStepShift = 127 - kTableStepBits;
    const auto j = static_cast<std::size_t>((fixed + (U128{1} << (kStepShift - 1))) >> kStepShift);
    const U128 a = U128{j} << kStepShift;
    const bool hNegative = fixed < a;
    const U128 h = hNegative ? a - fixed : fixed - a;
    const Series series = SumSeries(Multiply(h, h));
    const U128 sinH = Multiply(h, series.sine);
    const U128 sinA = kSineTable[j];
    const U128 cosA = kCosineTable[j];
    const U128 sinACosH = Multiply(sinA, series.cosine);
    const U128 cosASinH = Multiply(cosA, sinH);
    const U128 cosACosH = Multiply(cosA, series.cosine);
    const U128 sinASinH = Multiply(sinA, sinH);
    const U128 sinValue = hNegative ? sinACosH - cosASinH : sinACosH + cosASinH;
    const U128 cosValue = hNegative ? cosACosH + sinASinH : cosACosH - sinASinH;
    sinR = Normalize(r.negative, sinValue, 0);
    cosR = Normalize(false, cosValue, 0);
  }
  // cos(r + k pi/2) and sin(r + k pi/2) by quadrant.
  const int q = r.quadrant & 3;
  const bool swap = (q & 1) != 0;
  UnroundedPair out{swap ? sinR : cosR, swap ? cosR : sinR};
  out.cos.negative = out.cos.negative != (q == 1 || q == 2);
  out.sin.negative = out.sin.negative != ((q == 2 || q == 3) != angleNegative);
  return out;
}

}  // namespace

UnroundedPair CosSinUnrounded(float angle) {
  return Evaluate(angle);
}

Extended Round(const Unrounded& value) {
  std::uint64_t significand = value.significand;
  std::int32_t exponent = value.exponent;
  const U128 half = U128{1} << (value.fractionBits - 1);
  if (value.below > half || (value.below == half && (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = internal::kIntegerBit;
      ++exponent;
    }
  }
  return Extended::FromBits(value.negative, static_cast<std::uint16_t>(exponent + internal::kBias),
                            significand);
}

}  // namespace trig

CosSinPair CosSin(float angle) {
  const auto bits = std::bit_cast<std::uint32_t>(angle);
  const bool negative = (bits >> 31) != 0;
  const float magnitude = std::bit_cast<float>(bits & 0x7FFFFFFFu);
  if (magnitude == 0.0f) {
    return CosSinPair{Extended::FromBits(false, internal::kBias, internal::kIntegerBit),
                      Extended::FromBits(negative, 0, 0)};
  }
  if (!(magnitude < 8.0f)) {
    // A NaN gives itself, quieted (invalid when it was signalling); an infinity or an angle
    // beyond the range is invalid.
    if (magnitude != magnitude) {
      const std::uint64_t fraction = bits & 0x7FFFFF;
      const Extended quiet =
          Extended::FromBits(negative, internal::kMaxField,
                             internal::kIntegerBit | internal::kQuietBit | fraction << 40);
      if ((fraction & 0x400000) == 0) internal::Raise(kInvalid);
      return CosSinPair{quiet, quiet};
    }
    internal::Raise(kInvalid);
    return CosSinPair{internal::kIndefinite, internal::kIndefinite};
  }
  const trig::UnroundedPair unrounded = trig::Evaluate(angle);
  internal::Raise(kPrecision);
  return CosSinPair{trig::Round(unrounded.cos), trig::Round(unrounded.sin)};
}

Extended Cos(float angle) {
  return CosSin(angle).cos;
}

Extended Sin(float angle) {
  return CosSin(angle).sin;
}

}  // namespace morvane::extended
