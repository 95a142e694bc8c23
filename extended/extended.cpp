// The extended operations in integer arithmetic, as the x87 computes them under 0x1332 with its
// exceptions masked (extended.h).
#include "extended/extended.h"

#include <atomic>
#include <bit>
#include <cstdint>

#include "extended/internal.h"

namespace morvane::extended {
namespace internal {

// Each operation here unpacks its operands into class, sign, exponent and significand, settles
// NaNs, infinities and zeros by case, and brings the finite rest to a 128-bit significand with its
// top bit at bit 127. Finish then rounds that once, raises the flags and packs the result; cases
// that need no rounding leave through Done. Loads and stores of the binary formats and the
// comparisons follow the same pattern with their own endings. Status flags are gathered in a local
// byte on the way and handed to internal::Raise. The sticky flags belong to each thread, while the
// exception handler is one for the whole process.
constinit thread_local std::uint8_t stickyFlags = 0;

namespace {
// Null means that no handler is installed. Relaxed order is enough to swap the pointer itself, but
// it publishes nothing else: data that a handler reads needs its own synchronisation.
std::atomic<ExceptionHandler> handler{nullptr};
}  // namespace

void RaiseSlow(std::uint8_t flags) {
  // Loaded once into a local, so that a handler taken away by another thread between the test and
  // the call cannot turn the call into one through null.
  const ExceptionHandler h = handler.load(std::memory_order_relaxed);
  if (h != nullptr) h(flags);
}

}  // namespace internal

using internal::Kind;
using internal::U128;
using internal::Unpacked;

void SetExceptionHandler(ExceptionHandler h) {
  internal::handler.store(h, std::memory_order_relaxed);
}
ExceptionHandler CurrentExceptionHandler() {
  return internal::handler.load(std::memory_order_relaxed);
}
std::uint8_t StickyFlags() {
  return internal::stickyFlags;
}
// Clears the calling thread's flags only; those of other threads stay as they are.
void ClearStickyFlags() {
  internal::stickyFlags = 0;
}

namespace {

// Sets the quiet bit and keeps the sign and the rest of the significand, so the NaN's payload
// survives.
Extended Quiet(Extended e) {
  return Extended::FromBits(e.negative(), e.exponent(), e.significand() | internal::kQuietBit);
}

// An operation with a NaN or an unsupported operand: the x87's result and flags. False when
// both operands are numbers.
bool NaNResult(Extended a, const Unpacked& ua, Extended b, const Unpacked& ub, Extended& result,
               std::uint8_t& flags) {
  // Tested before the NaNs: an unsupported operand gives the indefinite even when the other
  // operand is a NaN with a payload.
  if (ua.kind == Kind::kUnsupported || ub.kind == Kind::kUnsupported) {
    flags |= kInvalid;
    result = internal::kIndefinite;
    return true;
  }
  const bool nanA = internal::IsNaN(ua.kind);
  const bool nanB = internal::IsNaN(ub.kind);
  if (!nanA && !nanB) return false;
  // Signalling raises invalid even where the quiet NaN of the pair is the one returned.
  if (ua.kind == Kind::kSignallingNaN || ub.kind == Kind::kSignallingNaN) flags |= kInvalid;
  if (nanA && nanB) {
    if (ua.kind != ub.kind) {
      // A quiet NaN wins over a signalling one.
      result = ua.kind == Kind::kQuietNaN ? a : Quiet(b);
      return true;
    }
    // Of two NaNs of one kind, the larger significand; the positive one of equal significands.
    const bool takeB =
        b.significand() > a.significand() || (b.significand() == a.significand() && !b.negative());
    result = Quiet(takeB ? b : a);
    return true;
  }
  result = Quiet(nanA ? a : b);
  return true;
}

std::uint8_t DenormalFlag(const Unpacked& a, const Unpacked& b) {
  return a.denormal || b.denormal ? kDenormal : 0;
}

// Takes the value significand / 2^127 * 2^exponent, so the caller must have the top bit at bit
// 127. `sticky` says that something nonzero was lost below the low bit. The operand flags and the
// rounding flags are joined first, so an operation raises them in one call.
inline Extended Finish(bool negative, std::int32_t exponent, U128 significand, bool sticky,
                       std::uint8_t flags) {
  const internal::Rounded r = internal::RoundExtended(exponent, significand, sticky);
  internal::Raise(static_cast<std::uint8_t>(flags | r.flags));
  return internal::PackExtended(negative, r);
}

// For results that are already exact or fixed by a special case; nothing is rounded here.
Extended Done(Extended result, std::uint8_t flags) {
  internal::Raise(flags);
  return result;
}

// The format stores its integer bit, so an infinity must carry it; with the bit clear the pattern
// would be an unsupported operand.
Extended Infinity(bool negative) {
  return Extended::FromBits(negative, internal::kMaxField, internal::kIntegerBit);
}

// The sum of two finite nonzero numbers.
Extended AddFinite(Unpacked ua, Unpacked ub, std::uint8_t flags) {
  // Ordering by magnitude keeps the unsigned subtraction below from wrapping and makes ua's sign
  // the sign of the result. Subtraction has already flipped ub's sign by now, so exchanging the
  // two is harmless.
  if (ua.exponent < ub.exponent ||
      (ua.exponent == ub.exponent && ua.significand < ub.significand)) {
    const Unpacked t = ua;
    ua = ub;
    ub = t;
  }
  // The larger magnitude's top bit at bit 125, the smaller one shifted into place with the bits
  // shifted out kept as one sticky bit.
  const U128 large = U128{ua.significand} << 62;
  U128 small = U128{ub.significand} << 62;
  const std::int32_t distance = ua.exponent - ub.exponent;
  // By this distance every bit of the smaller number is shifted out. The 1 left behind keeps the
  // sum inexact and on the right side of a tie, and the shifts below stay within 128 bits.
  if (distance >= 127) {
    small = 1;
  } else if (distance > 0) {
    // The low 62 bits start as zero, so bits are lost only at a distance above 62. A subtraction
    // then cancels at most one leading bit, and the sticky bit at bit 0 stays far below the
    // rounding position.
    const bool lost = (small & ((U128{1} << distance) - 1)) != 0;
    small = (small >> distance) | (lost ? 1u : 0u);
  }
  const U128 sum = ua.negative == ub.negative ? large + small : large - small;
  if (sum == 0) return Done(Extended(), flags);  // x - x is +0 when rounding to nearest
  // Bit 125 stands for ua.exponent, which makes the correction 2 - shift. For 1 + 1 both terms are
  // 2^125 and the sum is 2^126, so shift is 1 and the exponent 0 + 2 - 1 = 1, giving 2.
  const int shift = internal::CountLeadingZeros(sum);
  return Finish(ua.negative, ua.exponent + 2 - shift, sum << shift, false, flags);
}

Extended Add(Extended a, Extended b, bool subtract) {
  // The common case skips the classification; ordinary operands go straight to the finite sum with
  // no operand flags.
  if (internal::IsOrdinary(a) && internal::IsOrdinary(b)) {
    Unpacked ub = internal::UnpackOrdinary(b);
    ub.negative = ub.negative != subtract;
    return AddFinite(internal::UnpackOrdinary(a), ub, 0);
  }
  Unpacked ua = internal::Unpack(a);
  Unpacked ub = internal::Unpack(b);
  std::uint8_t flags = 0;
  Extended result;
  if (NaNResult(a, ua, b, ub, result, flags)) return Done(result, flags);
  // From here a - b is a + (-b). A NaN has already been returned with the sign it came with.
  ub.negative = ub.negative != subtract;
  if (ua.kind == Kind::kInfinity || ub.kind == Kind::kInfinity) {
    // Infinities of opposite sign after the flip have no sum: invalid alone is raised and the
    // indefinite returned.
    if (ua.kind == Kind::kInfinity && ub.kind == Kind::kInfinity && ua.negative != ub.negative) {
      return Done(internal::kIndefinite, kInvalid);
    }
    flags |= DenormalFlag(ua, ub);
    return Done(Infinity(ua.kind == Kind::kInfinity ? ua.negative : ub.negative), flags);
  }
  flags |= DenormalFlag(ua, ub);
  if (ua.kind == Kind::kZero && ub.kind == Kind::kZero) {
    // The sum of zeros is negative only when both terms are: -0 - (+0) gives -0, while +0 - (+0)
    // gives +0.
    return Done(Extended::FromBits(ua.negative && ub.negative, 0, 0), flags);
  }
  if (ua.kind == Kind::kZero || ub.kind == Kind::kZero) {
    const Unpacked& u = ua.kind == Kind::kZero ? ub : ua;
    return Finish(u.negative, u.exponent, U128{u.significand} << 64, false, flags);
  }
  return AddFinite(ua, ub, flags);
}

}  // namespace

namespace {

// Widens a binary format of `precision` bits held in `Bits`, exactly, as the x87's load does.
template <typename Bits, int precision>
Extended Widen(Bits bits) {
  constexpr int kWidth = sizeof(Bits) * 8;
  constexpr int kFractionBits = precision - 1;
  // The all-ones exponent field: 255 for binary32 and 2047 for binary64, which makes the bias 127
  // or 1023.
  constexpr std::uint32_t kMaxField = (std::uint32_t{1} << (kWidth - 1 - kFractionBits)) - 1;
  constexpr std::int32_t kFormatBias = static_cast<std::int32_t>(kMaxField >> 1);
  const bool negative = (bits >> (kWidth - 1)) != 0;
  const auto field = static_cast<std::uint32_t>((bits >> kFractionBits) & kMaxField);
  const std::uint64_t fraction = bits & ((Bits{1} << kFractionBits) - 1);
  if (field == kMaxField) {
    if (fraction == 0) return Infinity(negative);
    // The fraction moves up against the integer bit, by 40 places for binary32 and 11 for
    // binary64, so its top bit lands on the quiet bit. A signalling NaN is therefore recognised by
    // that bit being clear, and leaves quieted with invalid raised.
    const Extended nan = Extended::FromBits(
        negative, internal::kMaxField, internal::kIntegerBit | fraction << (63 - kFractionBits));
    if ((fraction >> (kFractionBits - 1)) != 0) return nan;
    return Done(Quiet(nan), kInvalid);
  }
  if (field == 0) {
    if (fraction == 0) return Extended::FromBits(negative, 0, 0);
    // fraction * 2^(1 - bias - fractionBits) with its top bit moved to bit 63.
    const int shift = std::countl_zero(fraction);
    // A subnormal of the narrow format becomes a normal number here. The least binary32 has
    // fraction 1, so shift is 63 and the field is kBias + 64 - 127 - 23 - 63 = kBias - 149, which
    // is 2^-149.
    return Done(Extended::FromBits(negative,
                                   static_cast<std::uint16_t>(internal::kBias + 63 + 1 -
                                                              kFormatBias - kFractionBits - shift),
                                   fraction << shift),
                kDenormal);
  }
  // For 1.5f the field is 127 and the fraction 0x400000, so the result has field kBias and
  // significand 0xC000000000000000.
  return Extended::FromBits(
      negative,
      static_cast<std::uint16_t>(static_cast<std::int32_t>(field) - kFormatBias + internal::kBias),
      internal::kIntegerBit | fraction << (63 - kFractionBits));
}

}  // namespace

Extended Extended::FromFloat(float value) {
  return Widen<std::uint32_t, 24>(std::bit_cast<std::uint32_t>(value));
}

Extended Extended::FromDouble(double value) {
  return Widen<std::uint64_t, 53>(std::bit_cast<std::uint64_t>(value));
}

namespace {

// Rounds to a binary format of `precision` bits and the given exponent range, as the x87's
// store does; returns the sign-less bit pattern.
template <typename Bits, int precision, std::int32_t maxExponent>
Bits Narrow(const Extended& e, Bits& sign) {
  constexpr int kWidth = sizeof(Bits) * 8;
  constexpr int fractionBits = precision - 1;
  constexpr Bits exponentOnes = static_cast<Bits>((Bits{1} << (kWidth - 1 - fractionBits)) - 1);
  constexpr Bits infinity = static_cast<Bits>(exponentOnes << fractionBits);
  const Unpacked u = internal::Unpack(e);
  sign = static_cast<Bits>(Bits{u.negative ? 1u : 0u} << (kWidth - 1));
  switch (u.kind) {
    case Kind::kZero:
      return 0;
    case Kind::kInfinity:
      return infinity;
    case Kind::kUnsupported:
      internal::Raise(kInvalid);
      // The indefinite is negative in the narrow formats too, whatever the sign of the unsupported
      // operand.
      sign = static_cast<Bits>(Bits{1} << (kWidth - 1));
      return static_cast<Bits>(infinity | Bits{1} << (fractionBits - 1));
    case Kind::kSignallingNaN:
    case Kind::kQuietNaN: {
      if (u.kind == Kind::kSignallingNaN) internal::Raise(kInvalid);
      // The left shift drops the stored integer bit; the right shift keeps the top fraction bits,
      // so a long payload is cut off at the low end.
      const auto fraction = static_cast<Bits>((u.significand << 1) >> (64 - fractionBits));
      return static_cast<Bits>(infinity | Bits{1} << (fractionBits - 1) | fraction);
    }
    case Kind::kFinite:
      break;
  }
  // The least normal exponent: 2 - 128 = -126 for binary32 and 2 - 1024 = -1022 for binary64.
  constexpr std::int32_t minExponent = 2 - (std::int32_t{1} << (kWidth - 2 - fractionBits));
  const internal::Rounded r = internal::Round<precision, minExponent, maxExponent>(
      u.exponent, U128{u.significand} << 64, false);
  internal::Raise(r.flags);  // a store flags no denormal operand
  if (r.overflow) return infinity;
  const Bits fractionMask = static_cast<Bits>((Bits{1} << fractionBits) - 1);
  // A set integer bit after rounding marks a normal result, whose field counts from 1 at
  // minExponent: 1.0f has 0 + 126 + 1 = 127. Without it the result is subnormal and takes field 0.
  // The mask below removes the integer bit, which these formats do not store.
  const bool normal = (r.significand >> fractionBits) != 0;
  const Bits field = normal ? static_cast<Bits>(r.exponent - minExponent + 1) : 0;
  return static_cast<Bits>(field << fractionBits |
                           (static_cast<Bits>(r.significand) & fractionMask));
}

}  // namespace

float Extended::ToFloat() const {
  std::uint32_t sign = 0;
  const std::uint32_t magnitude = Narrow<std::uint32_t, 24, 127>(*this, sign);
  return std::bit_cast<float>(sign | magnitude);
}

double Extended::ToDouble() const {
  std::uint64_t sign = 0;
  const std::uint64_t magnitude = Narrow<std::uint64_t, 53, 1023>(*this, sign);
  return std::bit_cast<double>(sign | magnitude);
}

std::int16_t Extended::RoundToInt16() const {
  // 1.5 * 2^63 added puts the rounded integer in the sum's low significand bits (two's
  // complement for negative values) while |value| < 2^62.
  constexpr Extended kShift = FromBits(false, internal::kBias + 63, 0xC000000000000000u);
  const Unpacked u = internal::Unpack(*this);
  if (u.kind == Kind::kZero) return 0;
  // NaNs, infinities, unsupported values and magnitudes from 2^62 up go through the real addition,
  // so the low 16 bits and the flags are whatever that sum gives.
  if (u.kind != Kind::kFinite || u.exponent > 61) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((*this + kShift).significand()));
  }
  // The same sum's result directly: the value rounded to an integer, ties to even.
  std::uint64_t rounded = 0;
  // Stays true for magnitudes below one half, which round to 0 without entering the branch.
  bool inexact = true;
  if (u.exponent >= -1) {
    // Bits below `shift` are the fraction. For 2.5 the exponent is 1 and shift 62: the integer
    // part is 2, the fraction equals half and 2 is even, so it stays 2; 3.5 goes to 4. At exponent
    // -1 the shift is 64, the reason for 128-bit operands: 0.5 gives 0 and 0.75 gives 1.
    const int shift = 63 - u.exponent;  // 2 to 64
    const U128 below = U128{u.significand} & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    rounded = static_cast<std::uint64_t>(U128{u.significand} >> shift);
    inexact = below != 0;
    if (below > half || (below == half && (rounded & 1) != 0)) ++rounded;
  }
  internal::Raise(
      static_cast<std::uint8_t>((inexact ? kPrecision : 0) | (u.denormal ? kDenormal : 0)));
  const auto low = static_cast<std::uint16_t>(rounded);
  // Negating modulo 2^16 gives the two's complement bits of the sum. Values outside the 16-bit
  // range wrap instead of saturating: 40000 becomes -25536.
  return static_cast<std::int16_t>(u.negative ? static_cast<std::uint16_t>(0u - low) : low);
}

Extended operator+(Extended a, Extended b) {
  return Add(a, b, false);
}

Extended operator-(Extended a, Extended b) {
  return Add(a, b, true);
}

Extended operator-(Extended a) {
  // Changes the sign bit alone, for NaNs as well, and raises no flag.
  return Extended::FromBits(!a.negative(), a.exponent(), a.significand());
}

namespace {

// The product of two finite nonzero numbers.
Extended MultiplyFinite(const Unpacked& ua, const Unpacked& ub, std::uint8_t flags) {
  const bool negative = ua.negative != ub.negative;
  // Two significands with bit 63 set give a product from 2^126 up to below 2^128, so one shift at
  // most brings the top bit to bit 127. 1.5 * 1.5 has bit 127 set and keeps exponent 1; 1 * 1 is
  // shifted and drops to exponent 0. All 128 bits are kept, so no sticky bit is needed.
  U128 product = internal::MultiplyFull(ua.significand, ub.significand);
  std::int32_t exponent = ua.exponent + ub.exponent + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return Finish(negative, exponent, product, false, flags);
}

}  // namespace

Extended operator*(Extended a, Extended b) {
  if (internal::IsOrdinary(a) && internal::IsOrdinary(b)) {
    return MultiplyFinite(internal::UnpackOrdinary(a), internal::UnpackOrdinary(b), 0);
  }
  const Unpacked ua = internal::Unpack(a);
  const Unpacked ub = internal::Unpack(b);
  std::uint8_t flags = 0;
  Extended result;
  if (NaNResult(a, ua, b, ub, result, flags)) return Done(result, flags);
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::kInfinity || ub.kind == Kind::kInfinity) {
    // Infinity times zero has no value: invalid alone, without the denormal flag.
    if (ua.kind == Kind::kZero || ub.kind == Kind::kZero) {
      return Done(internal::kIndefinite, kInvalid);
    }
    return Done(Infinity(negative), DenormalFlag(ua, ub));
  }
  flags |= DenormalFlag(ua, ub);
  if (ua.kind == Kind::kZero || ub.kind == Kind::kZero) {
    return Done(Extended::FromBits(negative, 0, 0), flags);
  }
  return MultiplyFinite(ua, ub, flags);
}

Extended operator/(Extended a, Extended b) {
  const Unpacked ua = internal::Unpack(a);
  const Unpacked ub = internal::Unpack(b);
  std::uint8_t flags = 0;
  Extended result;
  if (NaNResult(a, ua, b, ub, result, flags)) return Done(result, flags);
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::kInfinity) {
    if (ub.kind == Kind::kInfinity) return Done(internal::kIndefinite, kInvalid);
    return Done(Infinity(negative), DenormalFlag(ua, ub));
  }
  if (ub.kind == Kind::kInfinity)
    return Done(Extended::FromBits(negative, 0, 0), DenormalFlag(ua, ub));
  if (ub.kind == Kind::kZero) {
    if (ua.kind == Kind::kZero) return Done(internal::kIndefinite, kInvalid);
    return Done(Infinity(negative), kZeroDivide);  // no denormal flag with it
  }
  flags |= DenormalFlag(ua, ub);
  if (ua.kind == Kind::kZero) return Done(Extended::FromBits(negative, 0, 0), flags);
  // A quotient of 64 bits, then a rounding bit and a sticky bit from the remainder.
  std::int32_t exponent = ua.exponent - ub.exponent;
  U128 numerator = U128{ua.significand} << 63;
  // Doubling the numerator when the dividend's significand is the smaller keeps the quotient
  // between 2^63 and 2^64, so it fills exactly 64 bits.
  if (ua.significand < ub.significand) {
    numerator <<= 1;
    --exponent;
  }
  const auto quotient = static_cast<std::uint64_t>(numerator / ub.significand);
  // The remainder is below the divisor, so twice it cannot overflow. Compared with the divisor it
  // tells whether the rest is below, at or above half a unit. For 1 / 3 the quotient is
  // 0xAAAAAAAAAAAAAAAA and the rest two thirds, so both extra bits are set and it rounds up to end
  // in AB.
  const U128 remainder2 = (numerator - U128{quotient} * ub.significand) << 1;
  U128 significand = U128{quotient} << 64;
  if (remainder2 >= ub.significand) significand |= U128{1} << 63;
  const bool sticky = remainder2 != 0 && remainder2 != ub.significand;
  return Finish(negative, exponent, significand, sticky, flags);
}

namespace {

enum class Order : std::uint8_t { kLess, kEqual, kGreater, kUnordered };

// Unordered when either is a NaN or unsupported, which raises invalid.
Order Compare(Extended a, Extended b) {
  const Unpacked ua = internal::Unpack(a);
  const Unpacked ub = internal::Unpack(b);
  if (ua.kind == Kind::kUnsupported || ub.kind == Kind::kUnsupported || internal::IsNaN(ua.kind) ||
      internal::IsNaN(ub.kind)) {
    internal::Raise(kInvalid);
    return Order::kUnordered;
  }
  // A comparison flags denormal operands as well, but an unordered one has already returned with
  // invalid alone.
  internal::Raise(DenormalFlag(ua, ub));
  // Magnitudes ordered by (class, exponent, significand); zeros equal whatever their sign.
  const auto key = [](const Unpacked& u) {
    if (u.kind == Kind::kZero) return U128{0};
    if (u.kind == Kind::kInfinity) return ~U128{0};
    // The offset makes the exponent positive, so unsigned order of the keys is order of magnitude
    // and a finite number's key cannot be the 0 of a zero.
    return (U128{static_cast<std::uint32_t>(u.exponent + 0x10000)} << 64) | u.significand;
  };
  const U128 ka = key(ua);
  const U128 kb = key(ub);
  if (ka == 0 && kb == 0) return Order::kEqual;
  const int signA = ka == 0 ? 0 : (ua.negative ? -1 : 1);
  const int signB = kb == 0 ? 0 : (ub.negative ? -1 : 1);
  // Differing signs decide without the magnitudes, with zero between negative and positive.
  if (signA != signB) return signA < signB ? Order::kLess : Order::kGreater;
  if (ka == kb) return Order::kEqual;
  const bool aLarger = ka > kb;
  // Among negatives the larger magnitude is the lesser number: for -3 and -2 aLarger is true and
  // signA is -1, which gives less.
  return (aLarger == (signA > 0)) ? Order::kGreater : Order::kLess;
}

}  // namespace

bool operator<(Extended a, Extended b) {
  return Compare(a, b) == Order::kLess;
}
bool operator>(Extended a, Extended b) {
  return Compare(a, b) == Order::kGreater;
}
bool operator<=(Extended a, Extended b) {
  // Tests both accepted orders instead of negating the opposite comparison, because an unordered
  // pair must give false here too.
  const Order c = Compare(a, b);
  return c == Order::kLess || c == Order::kEqual;
}
bool operator>=(Extended a, Extended b) {
  const Order c = Compare(a, b);
  return c == Order::kGreater || c == Order::kEqual;
}
bool operator==(Extended a, Extended b) {
  return Compare(a, b) == Order::kEqual;
}

}  // namespace morvane::extended
