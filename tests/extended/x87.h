// The x87 itself, all exceptions masked, 64-bit precision, round to nearest: each operation from
// a cleared status word, with the exception flags it leaves there. x86-64 only.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "extended/extended.h"

#if defined(__x86_64__) && !defined(MORVANE_NO_X87)
#define MORVANE_HAVE_X87 1
#else
#define MORVANE_HAVE_X87 0
#endif

namespace morvane::extended::x87 {

// Callers compare the flags with the software's sticky flags as plain bytes, so both sides must
// use the same bit layout.
struct Result {
  Extended value;
  std::uint8_t flags = 0;
};

#if MORVANE_HAVE_X87

// Native and FromNative depend on the 80-bit format. Where long double is a 53-bit or 113-bit
// type, the build stops here instead of the copies producing wrong bits.
static_assert(std::numeric_limits<long double>::digits == 64);

// Builds the value in memory: significand in bytes 0 to 7, sign and exponent in bytes 8 and 9.
// Copying bytes converts nothing, so signalling NaNs and odd encodings reach the x87 unchanged.
// 1.0 is 0x3FFF with 0x8000000000000000.
inline long double Native(Extended e) {
  long double value = 0.0L;
  const std::uint64_t significand = e.significand();
  const auto signExponent =
      static_cast<std::uint16_t>((e.negative() ? 0x8000u : 0u) | e.exponent());
  std::memcpy(&value, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &signExponent, sizeof signExponent);
  return value;
}

inline Extended FromNative(long double value) {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&value) + 8,
              sizeof signExponent);
  return Extended::FromBits((signExponent & 0x8000u) != 0,
                            static_cast<std::uint16_t>(signExponent & 0x7FFFu), significand);
}

// Keeps the six exception bits and drops the stack fault, summary and condition bits above them.
// An inexact result gives 0x20, a division by zero 0x04.
inline std::uint8_t Flags(std::uint16_t status) {
  return static_cast<std::uint8_t>(status & 0x3F);
}

// Every exception masked; otherwise the control word 0x1332.
inline void MaskAll() {
  // The low six bits are the exception masks. The control word belongs to the thread, so each
  // thread that runs these operations needs its own call.
  const std::uint16_t control = 0x133F;
  asm volatile("fldcw %0" : : "m"(control));
}

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

// The 80-bit loads and the 80-bit store raise none of the arithmetic flags, so the status read
// straight after the operation describes it alone. The final fstp drops b; without it each call
// would leave one register occupied and the eight-deep stack would soon overflow.
inline Result Binary(Op op, Extended a, Extended b) {
  const long double la = Native(a);
  const long double lb = Native(b);
  long double r = 0.0L;
  std::uint16_t status = 0;
  // st(0) = a, st(1) = b; the result replaces st(0).
  switch (op) {
    case Op::kAdd:
      asm volatile(
          "fnclex\n\tfldt %2\n\tfldt %3\n\tfadd %%st(1), %%st\n\tfnstsw %1\n\t"
          "fstpt %0\n\tfstp %%st(0)"
          : "=m"(r), "=m"(status)
          : "m"(lb), "m"(la));
      break;
    case Op::kSubtract:
      // With st as the destination this computes st(0) - st(1), which is a - b. Swapping the loads
      // would reverse the sign here and invert the quotient in the division.
      asm volatile(
          "fnclex\n\tfldt %2\n\tfldt %3\n\tfsub %%st(1), %%st\n\tfnstsw %1\n\t"
          "fstpt %0\n\tfstp %%st(0)"
          : "=m"(r), "=m"(status)
          : "m"(lb), "m"(la));
      break;
    case Op::kMultiply:
      asm volatile(
          "fnclex\n\tfldt %2\n\tfldt %3\n\tfmul %%st(1), %%st\n\tfnstsw %1\n\t"
          "fstpt %0\n\tfstp %%st(0)"
          : "=m"(r), "=m"(status)
          : "m"(lb), "m"(la));
      break;
    case Op::kDivide:
      asm volatile(
          "fnclex\n\tfldt %2\n\tfldt %3\n\tfdiv %%st(1), %%st\n\tfnstsw %1\n\t"
          "fstpt %0\n\tfstp %%st(0)"
          : "=m"(r), "=m"(status)
          : "m"(lb), "m"(la));
      break;
  }
  return Result{FromNative(r), Flags(status)};
}

// FCOM: -1, 0, +1, or 2 when unordered.
inline int Compare(Extended a, Extended b, std::uint8_t& flags) {
  const long double la = Native(a);
  const long double lb = Native(b);
  std::uint16_t status = 0;
  // fcompp pops both operands, so the stack is empty again without further cleanup.
  asm volatile("fnclex\n\tfldt %1\n\tfldt %2\n\tfcompp\n\tfnstsw %0"
               : "=m"(status)
               : "m"(lb), "m"(la));
  flags = Flags(status);
  const bool c0 = (status & 0x0100) != 0;
  const bool c2 = (status & 0x0400) != 0;
  const bool c3 = (status & 0x4000) != 0;
  // Unordered sets C0, C2 and C3 together, so C2 has to be tested first; otherwise a NaN would be
  // reported as equal. For a = 1 and b = 2 only C0 is set, which gives -1.
  if (c2) return 2;
  if (c3) return 0;
  return c0 ? -1 : 1;
}

inline Result FromFloat(float value) {
  long double r = 0.0L;
  std::uint16_t status = 0;
  // The load does the widening and raises its flags, for instance invalid for a signalling NaN, so
  // the status is taken before the store.
  asm volatile("fnclex\n\tflds %2\n\tfnstsw %1\n\tfstpt %0" : "=m"(r), "=m"(status) : "m"(value));
  return Result{FromNative(r), Flags(status)};
}

inline Result FromDouble(double value) {
  long double r = 0.0L;
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfldl %2\n\tfnstsw %1\n\tfstpt %0" : "=m"(r), "=m"(status) : "m"(value));
  return Result{FromNative(r), Flags(status)};
}

inline float ToFloat(Extended e, std::uint8_t& flags) {
  const long double le = Native(e);
  float r = 0.0f;
  std::uint16_t status = 0;
  // Here the store does the rounding, so the status must be read after it. 1 + 2^-40 stores as
  // 1.0f and only then sets the precision flag.
  asm volatile("fnclex\n\tfldt %2\n\tfstps %0\n\tfnstsw %1" : "=m"(r), "=m"(status) : "m"(le));
  flags = Flags(status);
  return r;
}

inline double ToDouble(Extended e, std::uint8_t& flags) {
  const long double le = Native(e);
  double r = 0.0;
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfldt %2\n\tfstpl %0\n\tfnstsw %1" : "=m"(r), "=m"(status) : "m"(le));
  flags = Flags(status);
  return r;
}

// The program's pixel rounding: value + 1.5 * 2^63, the low 16 bits of the sum's significand.
inline std::int16_t RoundToInt16(Extended e, std::uint8_t& flags) {
  // At 2^63 the significand's last bit is worth 1, so the addition itself rounds to an integer,
  // ties to even: 2.5 gives ...0002. The extra half keeps negative values from lowering the
  // exponent: -1 gives 0xBFFFFFFFFFFFFFFF, whose low 16 bits are 0xFFFF.
  const Result sum =
      Binary(Op::kAdd, e, Extended::FromBits(false, 16383 + 63, 0xC000000000000000u));
  flags = sum.flags;
  // Keeping the low bits wraps and does not saturate: 32768 becomes -32768.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(sum.value.significand()));
}

#endif

}  // namespace morvane::extended::x87
