// The two ways of computing at 64-bit significand: the x87's own format as the compiler's
// long double, and the software number. The walk and the surface are written once against either.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "extended/extended.h"

namespace morvane::extended {

enum class ArithmeticKind : std::uint8_t { kX87, kSoftware };

// Whether long double is the x87's 64-bit-significand format, so that X87Arithmetic computes as
// the x87 does.
inline constexpr bool kLongDoubleIsX87 = std::numeric_limits<long double>::digits == 64 &&
                                         std::numeric_limits<long double>::max_exponent == 16384;

// The x87, through long double. Used only where kLongDoubleIsX87.
struct X87Arithmetic {
  using Number = long double;
  static constexpr ArithmeticKind kKind = ArithmeticKind::kX87;

  static Number Widen(float value) { return value; }
  static Number Widen(double value) { return value; }
  static float ToFloat(Number value) { return static_cast<float>(value); }
  static double ToDouble(Number value) { return static_cast<double>(value); }
  // Rounds to nearest, ties to even, and reduces to signed 16 bits. Adding 1.5 * 2^63 leaves the
  // rounded integer in the low bits of the 64-bit significand (two's complement for negative
  // values), exact for |value| < 2^62; the rounding is the current mode's, to nearest with ties to
  // even. Beyond 2^62 the low 16 bits are not those of the rounded value; no walker comes near it.
  static std::int16_t RoundToInt16(Number value) {
    const long double shifted = value + 0x1.8p63L;
    std::uint64_t significand = 0;
    std::memcpy(&significand, &shifted, sizeof significand);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(significand));
  }
  // The cosine and the sine of `angle`: the C library's 64-bit-significand functions.
  struct CosSinPair {
    Number cos;
    Number sin;
  };
  static CosSinPair CosSin(float angle) {
    const long double wide = angle;
    return CosSinPair{std::cos(wide), std::sin(wide)};
  }
};

// The software number: the same results on any processor.
struct SoftwareArithmetic {
  using Number = Extended;
  static constexpr ArithmeticKind kKind = ArithmeticKind::kSoftware;

  static Number Widen(float value) { return Extended::FromFloat(value); }
  static Number Widen(double value) { return Extended::FromDouble(value); }
  static float ToFloat(Number value) { return value.ToFloat(); }
  static double ToDouble(Number value) { return value.ToDouble(); }
  static std::int16_t RoundToInt16(Number value) { return value.RoundToInt16(); }
  static CosSinPair CosSin(float angle) { return extended::CosSin(angle); }
};

// The kind that runs: the x87 only where long double is its format.
constexpr ArithmeticKind Usable(ArithmeticKind wanted) {
  return kLongDoubleIsX87 ? wanted : ArithmeticKind::kSoftware;
}

// f(X87Arithmetic{}) or f(SoftwareArithmetic{}), as `kind` says.
template <typename F>
decltype(auto) WithArithmetic(ArithmeticKind kind, F&& f) {
  if constexpr (kLongDoubleIsX87) {
    if (kind == ArithmeticKind::kX87) return f(X87Arithmetic{});
  }
  return f(SoftwareArithmetic{});
}

}  // namespace morvane::extended
