// The pieces the extended operations share: unpacked operands, the one rounding, the flags.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/extended.h"

namespace morvane::extended::internal {

__extension__ using U128 = unsigned __int128;

inline constexpr int kBias = 16383;
inline constexpr std::uint16_t kMaxField = 0x7FFF;
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000u;
// The x87's default NaN, the result of an invalid operation on non-NaN operands.
inline constexpr Extended kIndefinite = Extended::FromBits(true, kMaxField, 0xC000000000000000u);

// a * b in full, from four 32-bit products. Exact as U128{a} * b is; where the processor has no
// 64-bit multiply giving the high half (WebAssembly), the compiler makes that product a call to
// a general 128-bit multiplication, returned through memory, and this is about twice as fast.
inline U128 MultiplyFull(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu;
  const std::uint64_t aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu;
  const std::uint64_t bHigh = b >> 32;
  const std::uint64_t low = aLow * bLow;
  // Each sum below fits in 64 bits: (2^32 - 1)^2 + 2 (2^32 - 1) < 2^64.
  const std::uint64_t middle1 = aHigh * bLow + (low >> 32);
  const std::uint64_t middle2 = aLow * bHigh + (middle1 & 0xFFFFFFFFu);
  const std::uint64_t high = aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32);
  return U128{high} << 64 | ((middle2 & 0xFFFFFFFFu) << 32 | (low & 0xFFFFFFFFu));
}

inline int CountLeadingZeros(U128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? std::countl_zero(high)
                   : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

enum class Kind : std::uint8_t {
  kZero,
  kFinite,
  kInfinity,
  kQuietNaN,
  kSignallingNaN,
  kUnsupported
};

// A finite operand is significand * 2^(exponent - 63) with the significand's top bit set;
// `denormal` says it was stored with the exponent field 0.
struct Unpacked {
  Kind kind = Kind::kZero;
  bool negative = false;
  bool denormal = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;
};

inline Unpacked Unpack(Extended e) {
  Unpacked u;
  u.negative = e.negative();
  const std::uint16_t field = e.exponent();
  const std::uint64_t m = e.significand();
  if (field == 0) {
    if (m == 0) return u;
    // A denormal (and a pseudo-denormal, integer bit set) has the exponent of field 1.
    const int shift = std::countl_zero(m);
    u.kind = Kind::kFinite;
    u.denormal = true;
    u.exponent = 1 - kBias - shift;
    u.significand = m << shift;
    return u;
  }
  if ((m & kIntegerBit) == 0) {
    u.kind = Kind::kUnsupported;  // unnormal, pseudo-infinity, pseudo-NaN
    return u;
  }
  if (field == kMaxField) {
    u.significand = m;
    const std::uint64_t fraction = m & ~kIntegerBit;
    u.kind = fraction == 0          ? Kind::kInfinity
             : (m & kQuietBit) != 0 ? Kind::kQuietNaN
                                    : Kind::kSignallingNaN;
    return u;
  }
  u.kind = Kind::kFinite;
  u.exponent = field - kBias;
  u.significand = m;
  return u;
}

// A normal number: no NaN, infinity, zero or denormal to look at.
inline bool IsOrdinary(Extended e) {
  return static_cast<std::uint16_t>(e.exponent() - 1) < kMaxField - 1 &&
         (e.significand() & kIntegerBit) != 0;
}

inline Unpacked UnpackOrdinary(Extended e) {
  return Unpacked{Kind::kFinite, e.negative(), false, e.exponent() - kBias, e.significand()};
}

inline bool IsNaN(Kind kind) {
  return kind == Kind::kQuietNaN || kind == Kind::kSignallingNaN;
}

// A value rounded to `Precision` bits: significand * 2^(exponent - Precision + 1). A normal
// result has the significand's top bit (Precision - 1) set; a subnormal one has exponent the
// format's smallest and a smaller significand (0 for a zero).
struct Rounded {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
  std::uint8_t flags = 0;
  bool overflow = false;
};

// Round's results below the smallest normal exponent.
template <int precision, std::int32_t minExponent>
[[gnu::noinline]] Rounded RoundBelowNormal(std::int32_t exponent, U128 significand, bool sticky) {
  Rounded r;
  const std::int64_t dropped = 128 - precision + static_cast<std::int64_t>(minExponent) - exponent;
  U128 kept = 0;
  bool half = false;
  bool rest = sticky;
  if (dropped < 128) {
    const int shift = static_cast<int>(dropped);
    kept = significand >> shift;
    const U128 below = significand & ((U128{1} << shift) - 1);
    const U128 halfBit = U128{1} << (shift - 1);
    half = (below & halfBit) != 0;
    rest = rest || (below & (halfBit - 1)) != 0;
  } else if (dropped == 128) {
    half = true;  // the top bit
    rest = rest || (significand << 1) != 0;
  } else {
    rest = rest || significand != 0;
  }
  const bool inexact = half || rest;
  if (half && (rest || (kept & 1) != 0)) ++kept;
  if (inexact) r.flags |= kPrecision;
  r.exponent = minExponent;
  r.significand = static_cast<std::uint64_t>(kept);
  if (inexact) {
    // Tiny after rounding unless, one below the smallest normal's exponent, the increment of the
    // rounding with an unbounded exponent (half a unit of the last of `precision` bits) carries
    // out of the significand: the value then rounds to the smallest normal. (Where it carries the
    // kept bits are all ones, odd, so a tie rounds up too.)
    constexpr U128 kIncrement = U128{1} << (127 - precision);
    const bool carries = significand > ~U128{0} - kIncrement;
    if (exponent != minExponent - 1 || !carries) r.flags |= kUnderflow;
  }
  return r;
}

// Rounds significand * 2^(exponent - 127) (the significand's top bit set; `sticky` stands for
// further nonzero bits below it) to nearest, ties to even, in a format of `precision` bits with
// normal exponents minExponent to maxExponent. Tininess is detected after rounding, as the x87
// does: a result is tiny when, rounded with an unbounded exponent, it lies below the smallest
// normal; underflow is flagged only for a tiny result that is also inexact.
template <int precision, std::int32_t minExponent, std::int32_t maxExponent>
inline Rounded Round(std::int32_t exponent, U128 significand, bool sticky) {
  if (exponent >= minExponent) {
    Rounded r;
    // The usual case, with shifts by constants.
    constexpr int kDropped = 128 - precision;
    U128 kept = significand >> kDropped;
    const U128 below = significand & ((U128{1} << kDropped) - 1);
    constexpr U128 kHalf = U128{1} << (kDropped - 1);
    const bool inexact = below != 0 || sticky;
    if (below > kHalf || (below == kHalf && (sticky || (kept & 1) != 0))) ++kept;
    if (inexact) r.flags |= kPrecision;
    if (kept >> precision != 0) {
      kept >>= 1;
      ++exponent;
    }
    if (exponent > maxExponent) {
      r.overflow = true;
      r.flags |= kOverflow | kPrecision;
      return r;
    }
    r.exponent = exponent;
    r.significand = static_cast<std::uint64_t>(kept);
    return r;
  }
  return RoundBelowNormal<precision, minExponent>(exponent, significand, sticky);
}

inline constexpr int kExtendedPrecision = 64;
inline constexpr std::int32_t kExtendedMinExponent = 1 - kBias;
inline constexpr std::int32_t kExtendedMaxExponent = kBias;

inline Extended PackExtended(bool negative, const Rounded& r) {
  if (r.overflow) return Extended::FromBits(negative, kMaxField, kIntegerBit);
  const bool normal = (r.significand & kIntegerBit) != 0;
  return Extended::FromBits(negative, normal ? static_cast<std::uint16_t>(r.exponent + kBias) : 0,
                            r.significand);
}

inline Rounded RoundExtended(std::int32_t exponent, U128 significand, bool sticky) {
  return Round<kExtendedPrecision, kExtendedMinExponent, kExtendedMaxExponent>(exponent,
                                                                               significand, sticky);
}

// Adds an operation's flags to the thread's sticky flags and calls the handler for an unmasked
// exception.
void RaiseSlow(std::uint8_t flags);
extern constinit thread_local std::uint8_t stickyFlags;

inline void Raise(std::uint8_t flags) {
  if (flags == 0) return;
  stickyFlags = static_cast<std::uint8_t>(stickyFlags | flags);
  if ((flags & kUnmasked) != 0) RaiseSlow(flags);
}

}  // namespace morvane::extended::internal
