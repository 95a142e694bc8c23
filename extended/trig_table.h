// The constants of the cosine and sine: pi/2, and a table of sines and cosines for their
// second reduction, summed from their series when compiled.
#pragma once

#include <array>
#include <cstdint>

#include "extended/internal.h"

namespace morvane::extended::trig {

using internal::U128;

// pi/2 = 1.57079632679489661923132169163975144209858469968755291048747... * 2^188, truncated:
// 189 bits as 128 high and 64 low.
inline constexpr U128 kHalfPiHigh = (U128{0x1921FB54442D1846u} << 64) | 0x9898CC51701B839Au;
inline constexpr std::uint64_t kHalfPiLow = 0x252049C1114CF98Eu;

inline constexpr std::size_t kTableSize = 52;
inline constexpr int kTableStepBits = 6;  // entries 1/64 apart

namespace table {

// Fixed point of four 64-bit limbs, most significant first: 1 integer bit and 255 fraction bits.
using Wide = std::array<std::uint64_t, 4>;

constexpr Wide Add(const Wide& a, const Wide& b) {
  Wide r{};
  U128 carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const U128 v = U128{a[i]} + b[i] + carry;
    r[i] = static_cast<std::uint64_t>(v);
    carry = v >> 64;
  }
  return r;
}

constexpr Wide Subtract(const Wide& a, const Wide& b) {  // a >= b
  Wide r{};
  std::uint64_t borrow = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const U128 v = U128{a[i]} - b[i] - borrow;
    r[i] = static_cast<std::uint64_t>(v);
    borrow = (v >> 64) != 0 ? 1 : 0;
  }
  return r;
}

// a * m / d, truncated.
constexpr Wide Scale(const Wide& a, std::uint64_t m, std::uint64_t d) {
  Wide product{};
  U128 carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const U128 v = U128{a[i]} * m + carry;
    product[i] = static_cast<std::uint64_t>(v);
    carry = v >> 64;
  }
  Wide r{};
  U128 rest = carry;  // below d: a * m stays below 2^256 for these arguments
  for (std::size_t i = 0; i < a.size(); ++i) {
    const U128 v = (rest << 64) | product[i];
    r[i] = static_cast<std::uint64_t>(v / d);
    rest = v % d;
  }
  return r;
}

constexpr bool IsZero(const Wide& a) {
  return (a[0] | a[1] | a[2] | a[3]) == 0;
}

// The Q1.255 value rounded to nearest in Q1.127. The terms' truncations leave it within a few
// units of 2^-255; no entry's dropped bits lie that near a halfway point (checked below).
constexpr U128 RoundToQ127(const Wide& a) {
  const U128 kept = (U128{a[0]} << 64) | a[1];
  return kept + (a[2] >> 63);
}

constexpr bool FarFromAHalf(const Wide& a) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const std::uint64_t high = a[2];
  return (high != kHalf && high != kHalf - 1) || (a[3] > 0x100 && a[3] < ~std::uint64_t{0} - 0x100);
}

// cos(x) and sin(x) for x = j/64 by their series, term by term: t_n = t_{n-1} x / n.
struct Pair {
  Wide cos;
  Wide sin;
};
constexpr Pair Series(std::uint64_t j) {
  Wide positive[2] = {};  // cosine, sine
  Wide negative[2] = {};
  Wide term{std::uint64_t{1} << 63, 0, 0, 0};  // 1
  for (std::uint64_t n = 0; !IsZero(term); ++n) {
    Wide& sum = (n / 2) % 2 == 0 ? positive[n % 2] : negative[n % 2];
    sum = Add(sum, term);
    term = Scale(term, j, 64 * (n + 1));
  }
  return Pair{Subtract(positive[0], negative[0]), Subtract(positive[1], negative[1])};
}

struct Tables {
  std::array<U128, kTableSize> sin{};
  std::array<U128, kTableSize> cos{};
  bool farFromHalves = true;
};
constexpr Tables Build() {
  Tables t;
  for (std::size_t j = 0; j < kTableSize; ++j) {
    const Pair p = Series(j);
    t.sin[j] = RoundToQ127(p.sin);
    t.cos[j] = RoundToQ127(p.cos);
    t.farFromHalves = t.farFromHalves && FarFromAHalf(p.sin) && FarFromAHalf(p.cos);
  }
  return t;
}
inline constexpr Tables kTables = Build();
static_assert(kTables.farFromHalves, "an entry lies too near a halfway point to round");

}  // namespace table

// sin(j/64) and cos(j/64), j = 0 to 51, rounded to nearest in Q1.127.
inline constexpr std::array<U128, kTableSize> kSineTable = table::kTables.sin;
inline constexpr std::array<U128, kTableSize> kCosineTable = table::kTables.cos;

namespace table {
// A few entries against their decimal values, to double precision.
constexpr bool Near(U128 entry, double value) {
  const double d = static_cast<double>(entry) * 0x1p-127 - value;
  return d < 1e-16 && d > -1e-16;
}
static_assert(kSineTable[0] == 0 && kCosineTable[0] == U128{1} << 127);
static_assert(Near(kSineTable[1], 0.015624364224883372) &&
              Near(kCosineTable[1], 0.9998779321710066));
static_assert(Near(kSineTable[10], 0.15561499277355603) &&
              Near(kCosineTable[10], 0.9878177838164719));
static_assert(Near(kSineTable[32], 0.479425538604203) &&
              Near(kCosineTable[32], 0.8775825618903728));
static_assert(Near(kSineTable[50], 0.7041675114545337) &&
              Near(kCosineTable[50], 0.7100338835660797));
}  // namespace table

}  // namespace morvane::extended::trig
