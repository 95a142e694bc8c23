// The cosine and sine's 128-bit values before their rounding against a reference summed
// independently to 320 bits: each lies within the error bound its correct rounding rests on.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "extended/extended.h"
#include "extended/internal.h"
#include "extended/trig.h"

namespace morvane::extended {
namespace {

using internal::U128;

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

// |computed - reference| in units of the computed value's last bit.
U128 Error(const trig::Computed& computed, const Big& reference) {
  U128 bits = 0;
  for (int w = computed.exponent; w > computed.exponent - 128; --w) {
    bits = (bits << 1) | BitOf(reference, w);
  }
  return computed.bits > bits ? computed.bits - bits : bits - computed.bits;
}

U128 largestError = 0;

void Check(float angle, int& checked) {
  const trig::Rounding r = trig::CosSinRounding(angle);
  const Reference ref = Sum(std::fabs(angle));
  const struct {
    const trig::Computed& computed;
    const Signed& reference;
    Extended value;
    const char* name;
  } results[] = {{r.cosComputed, ref.cos, r.cos, "cosine"},
                 {r.sinComputed, ref.sin, r.sin, "sine"}};
  for (const auto& result : results) {
    const bool negative = result.reference.negative != (result.name[0] == 's' && angle < 0.0f);
    EXPECT_EQ(result.value.negative(), negative) << result.name << " " << std::hexfloat << angle;
    if (result.computed.bound == 0) continue;  // computed otherwise
    const U128 error = Error(result.computed, result.reference.magnitude);
    if (result.computed.bound == trig::kErrorBound && error > largestError) largestError = error;
    EXPECT_TRUE(error <= result.computed.bound)
        << result.name << " of " << std::hexfloat << angle << ": error "
        << static_cast<std::uint64_t>(error) << " units, bound " << result.computed.bound;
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
  for (const float x : {0x1p-20f, 0x1.000002p-20f, 0x1.fffffep-21f, 0x1p-7f, 0x1.fffffep-8f,
                        0.78539816f, 0.7853982f, -1.0f, -6.0f}) {
    Check(x, checked);
  }
  EXPECT_GT(checked, 300000);
  std::printf("largest error: %llu units (bound %llu)\n",
              static_cast<unsigned long long>(largestError),
              static_cast<unsigned long long>(trig::kErrorBound));
}

}  // namespace
}  // namespace morvane::extended
