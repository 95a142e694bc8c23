// The cosine and sine before their rounding against a reference summed independently to 320 bits:
// each lies within the error bound its correct rounding rests on, and each result is the
// reference correctly rounded.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "extended/extended.h"
#include "extended/internal.h"
#include "extended/trig.h"
#include "tests/extended/operands.h"

namespace morvane::extended {
namespace {

using internal::U128;
using testing::Hex;
using testing::Same;

// Fixed point of 32-bit limbs, most significant first: 64 integer bits, 320 fraction bits.
constexpr std::size_t kLimbs = 12;
using Big = std::array<std::uint32_t, kLimbs>;

// The bit of weight 2^w.
std::uint32_t BitOf(const Big& a, int w) {
  const int i = 63 - w;  // from the top
  if (i < 0 || i >= static_cast<int>(kLimbs * 32)) return 0;
  return (a[static_cast<std::size_t>(i / 32)] >> (31 - i % 32)) & 1u;
}

Big MultiplySmall(const Big& a, std::uint32_t m) {
  Big r{};
  std::uint64_t carry = 0;
  for (std::size_t i = kLimbs; i-- > 0;) {
    const std::uint64_t v = static_cast<std::uint64_t>(a[i]) * m + carry;
    r[i] = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
  return r;
}

Big ShiftRight(const Big& a, int s) {
  Big r{};
  const int limbs = s / 32;
  const int bits = s % 32;
  for (int i = static_cast<int>(kLimbs) - 1; i >= limbs; --i) {
    const std::uint64_t high = a[static_cast<std::size_t>(i - limbs)];
    const std::uint64_t low = i - limbs - 1 >= 0 ? a[static_cast<std::size_t>(i - limbs - 1)] : 0;
    r[static_cast<std::size_t>(i)] =
        static_cast<std::uint32_t>((((low << 32) | high) >> bits) & 0xFFFFFFFFu);
  }
  return r;
}

Big DivideSmall(const Big& a, std::uint32_t d) {
  Big r{};
  std::uint64_t rest = 0;
  for (std::size_t i = 0; i < kLimbs; ++i) {
    const std::uint64_t v = (rest << 32) | a[i];
    r[i] = static_cast<std::uint32_t>(v / d);
    rest = v % d;
  }
  return r;
}

void Add(Big& a, const Big& b) {
  std::uint64_t carry = 0;
  for (std::size_t i = kLimbs; i-- > 0;) {
    const std::uint64_t v = static_cast<std::uint64_t>(a[i]) + b[i] + carry;
    a[i] = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
}

bool Less(const Big& a, const Big& b) {
  for (std::size_t i = 0; i < kLimbs; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return false;
}

Big Subtract(const Big& a, const Big& b) {  // a >= b
  Big r{};
  std::int64_t borrow = 0;
  for (std::size_t i = kLimbs; i-- > 0;) {
    std::int64_t v = static_cast<std::int64_t>(a[i]) - b[i] - borrow;
    borrow = v < 0 ? 1 : 0;
    if (v < 0) v += std::int64_t{1} << 32;
    r[i] = static_cast<std::uint32_t>(v);
  }
  return r;
}

bool IsZero(const Big& a) {
  for (const std::uint32_t limb : a) {
    if (limb != 0) return false;
  }
  return true;
}

struct Signed {
  Big magnitude;
  bool negative;
};

struct Reference {
  Signed cos;
  Signed sin;
};

// The Taylor series of both, term by term: t_k = t_{k-1} x / k.
Reference Sum(float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t field = bits >> 23;
  const std::uint32_t significand = (bits & 0x7FFFFF) | (field != 0 ? 0x800000u : 0u);
  const int shift = field != 0 ? 150 - static_cast<int>(field) : 149;  // x = significand / 2^shift
  Big positive[2] = {{}, {}};                                          // cosine, sine
  Big negative[2] = {{}, {}};
  Big term{};
  term[1] = 1;  // 1
  for (std::uint32_t k = 0; !IsZero(term); ++k) {
    const int which = static_cast<int>(k % 2);
    Add((k / 2) % 2 == 0 ? positive[which] : negative[which], term);
    term = DivideSmall(ShiftRight(MultiplySmall(term, significand), shift), k + 1);
  }
  Reference r;
  const auto difference = [](const Big& p, const Big& n) {
    return Less(p, n) ? Signed{Subtract(n, p), true} : Signed{Subtract(p, n), false};
  };
  r.cos = difference(positive[0], negative[0]);
  r.sin = difference(positive[1], negative[1]);
  return r;
}

void SetBit(Big& a, int w) {
  const int i = 63 - w;  // from the top
  if (i < 0 || i >= static_cast<int>(kLimbs * 32)) return;
  a[static_cast<std::size_t>(i / 32)] |= 1u << (31 - i % 32);
}

// The weight of the top bit; the value is not zero.
int TopBit(const Big& a) {
  int w = 63;
  while (BitOf(a, w) == 0) --w;
  return w;
}

// The value before its rounding, exactly.
Big ToBig(const trig::Unrounded& v) {
  Big b{};
  for (int i = 0; i < 64; ++i) {
    if (((v.significand >> (63 - i)) & 1) != 0) SetBit(b, v.exponent - i);
  }
  for (int i = 0; i < v.fractionBits; ++i) {
    if (((v.below >> (v.fractionBits - 1 - i)) & 1) != 0) SetBit(b, v.exponent - 64 - i);
  }
  return b;
}

// |computed - reference| in units of 2^-fractionBits of the computed significand's last bit,
// truncated; saturated beyond 2^64.
std::uint64_t Error(const trig::Unrounded& computed, const Big& reference) {
  const Big value = ToBig(computed);
  const Big difference =
      Less(value, reference) ? Subtract(reference, value) : Subtract(value, reference);
  const int unit = computed.exponent - 63 - computed.fractionBits;
  if (!IsZero(difference) && TopBit(difference) >= unit + 64) return ~std::uint64_t{0};
  std::uint64_t units = 0;
  for (int w = unit + 63; w >= unit; --w) units = (units << 1) | BitOf(difference, w);
  return units;
}

// The reference rounded to a 64-bit significand, to nearest, ties to even.
Extended RoundReference(const Signed& reference) {
  const int top = TopBit(reference.magnitude);
  std::uint64_t significand = 0;
  for (int w = top; w > top - 64; --w)
    significand = (significand << 1) | BitOf(reference.magnitude, w);
  bool rest = false;
  for (int w = top - 65; w >= -320; --w) rest = rest || BitOf(reference.magnitude, w) != 0;
  std::int32_t exponent = top;
  if (BitOf(reference.magnitude, top - 64) != 0 && (rest || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = internal::kIntegerBit;
      ++exponent;
    }
  }
  return Extended::FromBits(reference.negative, static_cast<std::uint16_t>(exponent + 16383),
                            significand);
}

std::uint64_t largestError = 0;

// The values before their rounding lie within their bounds of the reference, and the results
// are the reference correctly rounded.
void Check(float angle, int& checked) {
  const trig::UnroundedPair unrounded = trig::CosSinUnrounded(angle);
  const CosSinPair rounded = CosSin(angle);
  Reference ref = Sum(std::fabs(angle));
  ref.sin.negative = ref.sin.negative != (angle < 0.0f);
  const struct {
    const trig::Unrounded& computed;
    const Signed& reference;
    Extended value;
    const char* name;
  } results[] = {{unrounded.cos, ref.cos, rounded.cos, "cosine"},
                 {unrounded.sin, ref.sin, rounded.sin, "sine"}};
  for (const auto& result : results) {
    EXPECT_EQ(result.computed.negative, result.reference.negative)
        << result.name << " " << std::hexfloat << angle;
    const std::uint64_t error = Error(result.computed, result.reference.magnitude);
    if (result.computed.bound == trig::kErrorBound && error > largestError) largestError = error;
    EXPECT_LE(error, result.computed.bound) << result.name << " of " << std::hexfloat << angle;
    const Extended expected = RoundReference(result.reference);
    EXPECT_TRUE(Same(result.value, expected))
        << result.name << " of " << std::hexfloat << angle << ": " << Hex(result.value) << ", not "
        << Hex(expected);
    ++checked;
  }
}

TEST(CosineAndSine, WithinTheirErrorBoundsOfAReference) {
  int checked = 0;
  std::mt19937 rng(2026);
  constexpr std::uint32_t kLowest = 0x21800000;  // 2^-60
  constexpr std::uint32_t kEnd = 0x40C90FF9;     // 6.2832f
  for (int i = 0; i < 100000; ++i) {
    Check(std::bit_cast<float>(static_cast<std::uint32_t>(kLowest + rng() % (kEnd - kLowest))),
          checked);
    Check(static_cast<float>(static_cast<double>(rng() % 62832) / 10000.0 + 1e-7), checked);
  }
  // Around the multiples of pi/2 and across the reductions' edges.
  for (int k = 1; k <= 4; ++k) {
    float x = static_cast<float>(k * 1.5707963267948966);
    for (int i = 0; i < 200; ++i) x = std::nextafter(x, 0.0f);
    for (int i = 0; i < 400; ++i, x = std::nextafter(x, 8.0f)) Check(x, checked);
  }
  for (const float x :
       {0x1p-20f, 0x1.000002p-20f, 0x1.fffffep-21f, 0x1p-7f, 0x1.fffffep-8f, 0.78539816f,
        0.7853982f, -1.0f, -6.0f, 0x1p-149f, 0x1p-32f, 0x3p-31f, 0x3p-32f, -0x1p-40f}) {
    Check(x, checked);
  }
  EXPECT_GT(checked, 300000);
  std::printf("largest error: %llu units (bound %llu)\n",
              static_cast<unsigned long long>(largestError),
              static_cast<unsigned long long>(trig::kErrorBound));
}

// Every entry of the table of sin(j/64), cos(j/64) that the reduction reaches, on either side of
// every multiple k pi/2 below 8, at the middle of its interval and near both ends.
TEST(CosineAndSine, EveryTableEntryOnEitherSideOfEveryMultipleOfHalfPi) {
  std::set<std::tuple<int, bool, int>> wanted;
  std::set<std::tuple<int, bool, int>> reached;
  int checked = 0;
  for (int k = 0; k <= 5; ++k) {
    for (const bool below : {false, true}) {
      if (k == 0 && below) continue;
      for (int j = 1; j <= 50; ++j) {
        const double middle = k * 1.5707963267948966 + (below ? -1 : 1) * j / 64.0;
        if (!(middle > 0.0 && middle < 8.0)) continue;
        wanted.emplace(k, below, j);
        for (const double h : {-0.0075, 0.0, 0.0075}) {
          const auto angle = static_cast<float>(middle + h);
          if (!(angle < 8.0f)) continue;
          const trig::Reduction r = trig::Reduce(angle);
          const double reduced =
              std::ldexp(static_cast<double>(r.magnitude >> 64), r.exponent - 63);
          reached.emplace(r.quadrant, r.negative, static_cast<int>(std::lround(reduced * 64.0)));
          Check(angle, checked);
          Check(-angle, checked);
        }
      }
    }
  }
  for (const auto& [k, below, j] : wanted) {
    EXPECT_EQ(reached.count({k, below, j}), 1u)
        << "entry " << j << (below ? " below " : " above ") << k << " pi/2 not reached";
  }
  EXPECT_EQ(wanted.size(), 509u);
}

// The 128-bit product from 32-bit pieces, which the series and the multiplication use, is the
// wide product exactly, where each piece's carry matters most: at the halves' limits and beyond.
TEST(FullProduct, IsTheWideProduct) {
  constexpr std::array<std::uint64_t, 9> kEdges = {0,
                                                   1,
                                                   0xFFFFFFFFu,
                                                   0x100000000u,
                                                   0x100000001u,
                                                   0xFFFFFFFF00000000u,
                                                   0x8000000000000000u,
                                                   0xFFFFFFFFFFFFFFFEu,
                                                   0xFFFFFFFFFFFFFFFFu};
  std::vector<std::uint64_t> operands(kEdges.begin(), kEdges.end());
  std::mt19937_64 random(20261231);
  for (int i = 0; i < 1000; ++i) operands.push_back(random());
  for (const std::uint64_t a : operands) {
    for (const std::uint64_t b : kEdges) {
      const U128 expected = U128{a} * b;
      EXPECT_EQ(internal::MultiplyFull(a, b), expected) << std::hex << a << " * " << b;
      EXPECT_EQ(internal::MultiplyFull(b, a), expected) << std::hex << b << " * " << a;
    }
  }
}

}  // namespace
}  // namespace morvane::extended
