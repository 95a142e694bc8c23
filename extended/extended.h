// A software extended-precision number: sign, 15-bit biased exponent and 64-bit significand with an
// explicit integer bit. Every result and every flag is the x87's with all exceptions masked and
// otherwise the control word 0x1332: round to nearest with ties to even, 64-bit significand,
// affine infinity. Of the exceptions that 0x1332 unmasks (invalid operation, division by zero,
// overflow) it also calls the handler below, and where that returns the masked result stands.
// There it differs from the x87 under 0x1332 itself, whose overflow keeps a register result with
// its exponent less 24576 (flags overflow and precision, as here) and stores nothing to binary32
// or binary64 (flag overflow alone; here infinity, with overflow and precision). The program never
// sees it: its handler does not return, and it reads only whether division by zero was raised.
#pragma once

#include <cstdint>

namespace morvane::extended {

// Exception flags, in the bit positions of the x87 status word; raised as the x87 raises them with
// every exception masked.
enum Flag : std::uint8_t {
  kInvalid = 0x01,
  kDenormal = 0x02,
  kZeroDivide = 0x04,
  kOverflow = 0x08,
  kUnderflow = 0x10,
  kPrecision = 0x20,
};
// The exceptions that the control word 0x1332 unmasks.
inline constexpr std::uint8_t kUnmasked = kInvalid | kZeroDivide | kOverflow;

// Called with the flags of an operation that raised an unmasked exception, after they have been
// added to the sticky flags. The program's handler does not return (it raises the run-time
// error); when no handler is set, or it returns, the operation gives the x87's masked result.
using ExceptionHandler = void (*)(std::uint8_t flags);
void SetExceptionHandler(ExceptionHandler handler);
ExceptionHandler CurrentExceptionHandler();

// The calling thread's sticky exception flags (every flag raised since they were last cleared).
std::uint8_t StickyFlags();
void ClearStickyFlags();

class Extended {
 public:
  constexpr Extended() = default;  // +0
  static constexpr Extended FromBits(bool negative, std::uint16_t exponent,
                                     std::uint64_t significand) {
    Extended e;
    e.signExponent_ = static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (exponent & 0x7FFFu));
    e.significand_ = significand;
    return e;
  }

  // Exact widening (a signalling NaN raises invalid and becomes quiet, as the x87's load does).
  static Extended FromFloat(float value);
  static Extended FromDouble(double value);

  bool negative() const { return (signExponent_ & 0x8000u) != 0; }
  std::uint16_t exponent() const { return signExponent_ & 0x7FFFu; }
  std::uint64_t significand() const { return significand_; }

  // Rounded to nearest, ties to even, as the x87 stores them.
  float ToFloat() const;
  double ToDouble() const;
  // Rounded to an integer (nearest, ties to even) and reduced to its low 16 bits, read as a
  // two's-complement value; exact for magnitudes below 2^62.
  std::int16_t RoundToInt16() const;

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend Extended operator-(Extended a);
  // Ordered comparisons, as the x87's FCOM: false when either is a NaN, which raises invalid (==
  // too); a denormal operand raises denormal.
  friend bool operator<(Extended a, Extended b);
  friend bool operator>(Extended a, Extended b);
  friend bool operator<=(Extended a, Extended b);
  friend bool operator>=(Extended a, Extended b);
  friend bool operator==(Extended a, Extended b);

 private:
  std::uint16_t signExponent_ = 0;
  std::uint64_t significand_ = 0;
};

// The cosine and the sine of a binary32 angle in [0, 6.2832), to a 64-bit significand, correctly
// rounded (inexact except at 0). Negative angles above -8 and angles below 8 are computed the
// same way; a NaN gives itself, quieted, and an infinity or any other angle is invalid.
Extended Cos(float angle);
Extended Sin(float angle);
// Both of one angle, for the cost of about one.
struct CosSinPair {
  Extended cos;
  Extended sin;
};
CosSinPair CosSin(float angle);

}  // namespace morvane::extended
