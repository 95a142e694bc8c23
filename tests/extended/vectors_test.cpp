// Fixed vectors for the software arithmetic, checked on every processor: results and flags the
// x87 gave for them, and cosines and sines correctly rounded from a many-digit evaluation of
// their series. Also the cosine and sine's constants and their reduction's lower bound.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "extended/extended.h"
#include "extended/internal.h"
#include "extended/trig.h"
#include "extended/trig_table.h"
#include "tests/extended/operands.h"

namespace morvane::extended {
namespace {

using testing::Hex;
using testing::Same;

// Builds a value from its raw sign, exponent field and 64-bit significand, whose top bit is the
// explicit integer bit. The field is biased by 16383, so 0x3FFF with 0x8000000000000000 is 1.0,
// and 0x4000 with 0xC90FDAA22168C235 is pi. Nothing is normalised here, which lets the tables hold
// denormals, pseudo-denormals, signalling NaNs and other encodings that ordinary arithmetic would
// not leave behind.
constexpr Extended E(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return Extended::FromBits(negative, exponent, significand);
}

// Failure messages print the enumerator as a number, so 0 is an addition, 1 a subtraction, 2 a
// multiplication and 3 a division.
enum class Op { kAdd, kSubtract, kMultiply, kDivide };

// One operation with the exact bits of its result and the complete set of flags it raises from a
// cleared state. The operands stay in order, because subtraction, division and the choice between
// two NaNs may depend on it.
struct OperationVector {
  Op op;
  Extended a;
  Extended b;
  Extended result;
  // Bits as in the x87 status word: 0x01 invalid, 0x02 denormal operand, 0x04 division by zero,
  // 0x08 overflow, 0x10 underflow, 0x20 precision. A row with 0x22 therefore had a denormal
  // operand and an inexact result.
  std::uint8_t flags;
};

// The rows mix special encodings with ordinary operands. Where the exponent field is not zero but
// the integer bit is clear, as in 0x174A with 0x683BBA1F20E389DA, the operand is unsupported: the
// result is the negative quiet NaN 0xC000000000000000 with the invalid flag alone. A signalling
// NaN beside a number keeps its payload and gains the quiet bit, so 0xBFFFFFFFFFFFFFFF becomes
// 0xFFFFFFFFFFFFFFFF, also with invalid.
constexpr OperationVector kOperations[] = {
    {Op::kAdd, E(false, 0x0000, 0x0000000000000000u), E(true, 0x0000, 0x0000000000000000u),
     E(false, 0x0000, 0x0000000000000000u), 0x00},
    {Op::kSubtract, E(false, 0x0000, 0x0000000000000000u), E(true, 0x7FFF, 0x8000000000000000u),
     E(false, 0x7FFF, 0x8000000000000000u), 0x00},
    {Op::kMultiply, E(false, 0x7FFF, 0x8000000000000000u), E(true, 0x7FFF, 0x8000000000000000u),
     E(true, 0x7FFF, 0x8000000000000000u), 0x00},
    {Op::kDivide, E(false, 0x7FFF, 0x8000000000000000u), E(false, 0x7FFF, 0xC000000000000000u),
     E(false, 0x7FFF, 0xC000000000000000u), 0x00},
    {Op::kAdd, E(false, 0x7FFF, 0xC000000000000000u), E(false, 0x7FFF, 0x8000000000000001u),
     E(false, 0x7FFF, 0xC000000000000000u), 0x01},
    {Op::kSubtract, E(false, 0x7FFF, 0x8000000000000001u), E(true, 0x7FFF, 0x8000000000000001u),
     E(false, 0x7FFF, 0xC000000000000001u), 0x01},
    {Op::kMultiply, E(true, 0x7FFF, 0xC000000000000000u), E(false, 0x7FFF, 0xC000000000000001u),
     E(false, 0x7FFF, 0xC000000000000001u), 0x00},
    {Op::kDivide, E(false, 0x7FFE, 0xFFFFFFFFFFFFFFFFu), E(true, 0x7FFE, 0xFFFFFFFFFFFFFFFFu),
     E(true, 0x3FFF, 0x8000000000000000u), 0x00},
    {Op::kAdd, E(false, 0x0000, 0x0000000000000001u), E(true, 0x0000, 0x0000000000000001u),
     E(false, 0x0000, 0x0000000000000000u), 0x02},
    {Op::kSubtract, E(false, 0x0000, 0x4000000000000000u), E(true, 0x0000, 0x4000000000000000u),
     E(false, 0x0001, 0x8000000000000000u), 0x02},
    {Op::kMultiply, E(false, 0x0001, 0x8000000000000000u), E(true, 0x0001, 0x8000000000000000u),
     E(true, 0x0000, 0x0000000000000000u), 0x30},
    {Op::kDivide, E(false, 0x0000, 0x7FFFFFFFFFFFFFFFu), E(true, 0x0000, 0x7FFFFFFFFFFFFFFFu),
     E(true, 0x3FFF, 0x8000000000000000u), 0x02},
    {Op::kAdd, E(false, 0x407E, 0xFFFFFF0000000000u), E(true, 0x407E, 0xFFFFFF0000000000u),
     E(false, 0x0000, 0x0000000000000000u), 0x00},
    {Op::kSubtract, E(false, 0x3F81, 0x8000000000000000u), E(true, 0x3F81, 0x8000000000000000u),
     E(false, 0x3F82, 0x8000000000000000u), 0x00},
    {Op::kMultiply, E(false, 0x3F80, 0xFFFFFE0000000000u), E(true, 0x3F80, 0xFFFFFE0000000000u),
     E(true, 0x3F02, 0xFFFFFC0000040000u), 0x00},
    {Op::kDivide, E(false, 0x3FFF, 0x8000000000000000u), E(true, 0x3FFF, 0x8000000000000000u),
     E(true, 0x3FFF, 0x8000000000000000u), 0x00},
    {Op::kAdd, E(false, 0x403E, 0xC000000000000000u), E(true, 0x403E, 0xC000000000000000u),
     E(false, 0x0000, 0x0000000000000000u), 0x00},
    {Op::kSubtract, E(false, 0x4005, 0xC800000000000000u), E(false, 0x7FFF, 0x8000000000000000u),
     E(true, 0x7FFF, 0x8000000000000000u), 0x00},
    {Op::kMultiply, E(false, 0x400C, 0x9C40000000000000u), E(true, 0x400C, 0x9C40000000000000u),
     E(true, 0x4019, 0xBEBC200000000000u), 0x00},
    {Op::kDivide, E(false, 0x4000, 0xC90FDAA22168C235u), E(true, 0x4000, 0xC90FDAA22168C235u),
     E(true, 0x3FFF, 0x8000000000000000u), 0x00},
    {Op::kAdd, E(false, 0x7FBE, 0xFFFFFFFFFFFFFFFFu), E(false, 0x3F6A, 0x8000000000000000u),
     E(false, 0x7FBE, 0xFFFFFFFFFFFFFFFFu), 0x20},
    {Op::kSubtract, E(false, 0x0040, 0x8000000000000000u), E(true, 0x0040, 0x8000000000000000u),
     E(false, 0x0041, 0x8000000000000000u), 0x00},
    {Op::kMultiply, E(true, 0x7FFF, 0xBFFFFFFFFFFFFFFFu), E(false, 0x3FFE, 0x8000000000000001u),
     E(true, 0x7FFF, 0xFFFFFFFFFFFFFFFFu), 0x01},
    {Op::kDivide, E(true, 0x7FFF, 0xC000000000000001u), E(true, 0x7FFF, 0xFFFFFFFFFFFFFFFFu),
     E(true, 0x7FFF, 0xFFFFFFFFFFFFFFFFu), 0x00},
    {Op::kAdd, E(true, 0x3FFB, 0xFEDF94BC89417FFFu), E(true, 0x0000, 0x7FE0007FFFE01FF2u),
     E(true, 0x3FFB, 0xFEDF94BC89417FFFu), 0x22},
    {Op::kSubtract, E(false, 0x174A, 0x683BBA1F20E389DAu), E(false, 0x3F8F, 0x8D49BB4F2E485EFFu),
     E(true, 0x7FFF, 0xC000000000000000u), 0x01},
    {Op::kMultiply, E(false, 0x31A8, 0x9D437079743B8494u), E(false, 0x31A8, 0x9D437079743B83DCu),
     E(false, 0x2351, 0xC1379372131CAD4Eu), 0x20},
    {Op::kDivide, E(false, 0x7FE5, 0x83800003FFC000CFu), E(false, 0x7FE5, 0x83800003FFC0004Fu),
     E(false, 0x3FFF, 0x800000000000007Du), 0x20},
    {Op::kAdd, E(false, 0x3BE7, 0xD77FA401243D771Au), E(false, 0x280A, 0xE800000000000000u),
     E(false, 0x3BE7, 0xD77FA401243D771Au), 0x20},
    {Op::kSubtract, E(true, 0x0D43, 0xE1C218E01FFFFFFFu), E(false, 0x7FFE, 0xBFFFFF00FFFFF017u),
     E(true, 0x7FFE, 0xBFFFFF00FFFFF017u), 0x20},
    {Op::kMultiply, E(true, 0x69E8, 0x40D43B5D8A844ADAu), E(true, 0x7FBE, 0xFFFFFFFFFFFFFFFFu),
     E(true, 0x7FFF, 0xC000000000000000u), 0x01},
    {Op::kDivide, E(false, 0x7FED, 0x803F00003FFFFE6Fu), E(true, 0x7FFE, 0x803F00003FFFEE6Fu),
     E(true, 0x3FEE, 0x8000000000000FF8u), 0x20},
    {Op::kAdd, E(false, 0x3FC3, 0xFFFFF801FE0003DCu), E(true, 0x2B08, 0xEE25A2C5A8F72FF6u),
     E(false, 0x3FC3, 0xFFFFF801FE0003DCu), 0x20},
    {Op::kSubtract, E(false, 0x3FDB, 0xEA45964ECBEB0000u), E(true, 0x3FB7, 0xCB2A1FFFFFFFFFFFu),
     E(false, 0x3FDB, 0xEA45964ED89DA200u), 0x20},
    {Op::kMultiply, E(false, 0x4026, 0xFFFDFFFC3FFFFC3Cu), E(false, 0x4027, 0xFFFFFE0003FFFFE3u),
     E(false, 0x404F, 0xFFFDFDFC47FFFB9Fu), 0x20},
    {Op::kDivide, E(true, 0x42F3, 0xFFFC007FC00000F0u), E(true, 0x3F94, 0xB13FFFFFFFFFFFFFu),
     E(false, 0x435E, 0xB8DB887C0738B0E2u), 0x20},
    {Op::kAdd, E(true, 0x183D, 0x1F1A7F2358CE144Cu), E(false, 0x23B3, 0xA300000000000000u),
     E(true, 0x7FFF, 0xC000000000000000u), 0x01},
    {Op::kSubtract, E(true, 0x4035, 0xB800000000000000u), E(true, 0x3BF3, 0xB51E513C35F41FFFu),
     E(true, 0x4035, 0xB800000000000000u), 0x20},
    {Op::kMultiply, E(true, 0x0512, 0xD3CF2E0B0196B600u), E(false, 0x3C1B, 0x85957E8000000000u),
     E(true, 0x012E, 0xDD0CA656C8F7531Eu), 0x20},
    {Op::kDivide, E(true, 0x43FF, 0xA1F7377FFFFFFFFFu), E(true, 0x4400, 0xA94B4403C29DFD33u),
     E(false, 0x3FFD, 0xF4EB1C195391A241u), 0x20},
    {Op::kAdd, E(false, 0x3F4E, 0xFFF80000F8000063u), E(true, 0x403C, 0xFFFFFFFFFFFFFFFFu),
     E(true, 0x403C, 0xFFFFFFFFFFFFFFFFu), 0x20},
    {Op::kSubtract, E(true, 0x4081, 0xB54DC132E7800000u), E(false, 0x4063, 0xB54CC132E7800000u),
     E(true, 0x4081, 0xB54DC135BCB304CCu), 0x20},
    {Op::kMultiply, E(true, 0x400C, 0x9C40000000000000u), E(false, 0x6007, 0xFE000001FFFFFEC3u),
     E(true, 0x6015, 0x9B078001387FFF3Fu), 0x20},
    {Op::kDivide, E(true, 0x4080, 0xFFC000B000000FFFu), E(true, 0x66F0, 0xFFFFFFFFFFFFFFFFu),
     E(false, 0x198E, 0xFFC000B000001000u), 0x20},
    {Op::kAdd, E(true, 0x407D, 0x8420000000000000u), E(false, 0x3FA3, 0x9CA155310E6BD800u),
     E(true, 0x407D, 0x8420000000000000u), 0x20},
    {Op::kSubtract, E(true, 0x1071, 0x3F700D5B5F61F72Bu), E(false, 0x174E, 0xA3EA800000000000u),
     E(true, 0x7FFF, 0xC000000000000000u), 0x01},
    {Op::kMultiply, E(false, 0x77C5, 0x800001FFFE000001u), E(true, 0x3C16, 0x800000F07FFFF000u),
     E(true, 0x73DC, 0x800002F07E03B1FDu), 0x20},
    {Op::kDivide, E(true, 0x3F75, 0xFDF0FFFF3F000FFAu), E(false, 0x0000, 0x6916000000000000u),
     E(true, 0x7F74, 0x9AA82109AF57A47Bu), 0x22},
    {Op::kAdd, E(false, 0x3FFE, 0x8000000000000001u), E(false, 0x0001, 0xFFFFFFFFFFFFFFFEu),
     E(false, 0x3FFE, 0x8000000000000001u), 0x20},
    // Pseudo-denormals (exponent field 0, integer bit set) have the exponent of field 1.
    {Op::kAdd, E(false, 0x0000, 0x8000000000000000u), E(false, 0x0000, 0x8000000000000000u),
     E(false, 0x0002, 0x8000000000000000u), 0x02},
    {Op::kMultiply, E(false, 0x0000, 0xC000000000000000u), E(false, 0x3FFF, 0x8000000000000000u),
     E(false, 0x0001, 0xC000000000000000u), 0x02},
    {Op::kMultiply, E(true, 0x0000, 0x8000000000000001u), E(false, 0x403E, 0x8000000000000000u),
     E(true, 0x0040, 0x8000000000000001u), 0x02},
    {Op::kSubtract, E(false, 0x0001, 0x8000000000000000u), E(false, 0x0000, 0x8000000000000000u),
     E(false, 0x0000, 0x0000000000000000u), 0x02},
    {Op::kDivide, E(false, 0x0000, 0x8000000000000000u), E(false, 0x0001, 0x8000000000000000u),
     E(false, 0x3FFF, 0x8000000000000000u), 0x02},
    {Op::kAdd, E(false, 0x0000, 0xFFFFFFFFFFFFFFFFu), E(false, 0x0000, 0x0000000000000001u),
     E(false, 0x0002, 0x8000000000000000u), 0x02},
};

// Runs each row through the overloaded operators and checks value and flags separately, so a
// failure tells whether the arithmetic or its exception reporting differs.
TEST(FixedVectors, Operations) {
  for (const OperationVector& v : kOperations) {
    // The flags accumulate across operations until they are cleared. Without this, an inexact row
    // would leave 0x20 behind and the next exact row would fail.
    ClearStickyFlags();
    Extended r;
    // There is no default case, so a new enumerator needs its own case here; otherwise r would be
    // compared without any operation having been run.
    switch (v.op) {
      case Op::kAdd:
        r = v.a + v.b;
        break;
      case Op::kSubtract:
        r = v.a - v.b;
        break;
      case Op::kMultiply:
        r = v.a * v.b;
        break;
      case Op::kDivide:
        r = v.a / v.b;
        break;
    }
    // The == operator would not do here: a NaN is unequal to itself, +0 equals -0, and a
    // comparison with a denormal raises a flag of its own, which would disturb the flags read
    // next.
    EXPECT_TRUE(Same(r, v.result)) << Hex(v.a) << " op " << static_cast<int>(v.op) << " "
                                   << Hex(v.b) << ": " << Hex(r) << ", not " << Hex(v.result);
    // The whole set is compared, so a flag raised needlessly fails the row just as a missing one
    // does.
    EXPECT_EQ(StickyFlags(), v.flags)
        << Hex(v.a) << " op " << static_cast<int>(v.op) << " " << Hex(v.b);
  }
}

// One value taken through three independent conversions, each with its own expected flags, because
// the same value can be exact in one format and inexact in another. The largest binary32, for
// example, stores exactly to both float and double but raises precision when rounded to an
// integer.
struct StoreVector {
  Extended value;
  // Kept as a bit pattern so that the sign of zero and the payload of a NaN are part of the
  // expectation.
  std::uint32_t toFloat;
  // Overflow and underflow come together with precision here, as 0x28 and 0x30. A subnormal result
  // that is exact raises nothing: 0x3F6A with 0x8000000000000000 is 2^-149 and stores as
  // 0x00000001 with flags 0x00.
  std::uint8_t floatFlags;
  std::uint64_t toDouble;
  std::uint8_t doubleFlags;
  // The expected values match adding 1.5 * 2^63, whose last significand bit has weight 1, and
  // reading the low 16 bits of the sum's significand. 0x4011 with 0xF985BACFA8ABFFFF rounds to
  // 511022, or 0x7CC2E, whose low half 0xCC2E is -13266. Far beyond 2^63 the addend only affects
  // rounding: the largest binary32 gains three quarters of a last place, rounds up and gives 1,
  // its negative gives -1. Out-of-range values raise no invalid flag.
  std::int16_t toInt16;
  // An extended denormal raises the denormal flag here, giving 0x22, whereas storing the same
  // value to float or double gives 0x30 without it.
  std::uint8_t int16Flags;
};

// Most values appear with both signs, as rounding to nearest must treat them alike. Ties go to the
// even neighbour: 0x8000008000000000 at exponent 0x3FFF lies halfway and stays at 0x3F800000,
// while 0x8000018000000000 moves up to 0x3F800002. In the integer column 10.5 likewise gives 10
// and 11.5 gives 12.
constexpr StoreVector kStores[] = {
    {E(false, 0x0000, 0x0000000000000000u), 0x00000000u, 0x00, 0x0000000000000000u, 0x00, 0, 0x00},
    {E(true, 0x0000, 0x0000000000000000u), 0x80000000u, 0x00, 0x8000000000000000u, 0x00, 0, 0x00},
    {E(false, 0x7FFF, 0x8000000000000000u), 0x7F800000u, 0x00, 0x7FF0000000000000u, 0x00, 0, 0x00},
    {E(true, 0x7FFF, 0x8000000000000000u), 0xFF800000u, 0x00, 0xFFF0000000000000u, 0x00, 0, 0x00},
    {E(false, 0x7FFF, 0xC000000000000000u), 0x7FC00000u, 0x00, 0x7FF8000000000000u, 0x00, 0, 0x00},
    {E(true, 0x7FFF, 0xC000000000000000u), 0xFFC00000u, 0x00, 0xFFF8000000000000u, 0x00, 0, 0x00},
    {E(false, 0x7FFF, 0xC000000000000001u), 0x7FC00000u, 0x00, 0x7FF8000000000000u, 0x00, 1, 0x00},
    {E(true, 0x7FFF, 0xC000000000000001u), 0xFFC00000u, 0x00, 0xFFF8000000000000u, 0x00, 1, 0x00},
    {E(false, 0x7FFF, 0xFFFFFFFFFFFFFFFFu), 0x7FFFFFFFu, 0x00, 0x7FFFFFFFFFFFFFFFu, 0x00, -1, 0x00},
    {E(true, 0x7FFF, 0xFFFFFFFFFFFFFFFFu), 0xFFFFFFFFu, 0x00, 0xFFFFFFFFFFFFFFFFu, 0x00, -1, 0x00},
    {E(false, 0x7FFF, 0x8000000000000001u), 0x7FC00000u, 0x01, 0x7FF8000000000000u, 0x01, 1, 0x01},
    {E(true, 0x7FFF, 0x8000000000000001u), 0xFFC00000u, 0x01, 0xFFF8000000000000u, 0x01, 1, 0x01},
    {E(false, 0x7FFF, 0xBFFFFFFFFFFFFFFFu), 0x7FFFFFFFu, 0x01, 0x7FFFFFFFFFFFFFFFu, 0x01, -1, 0x01},
    {E(true, 0x7FFF, 0xBFFFFFFFFFFFFFFFu), 0xFFFFFFFFu, 0x01, 0xFFFFFFFFFFFFFFFFu, 0x01, -1, 0x01},
    {E(false, 0x7FFE, 0xFFFFFFFFFFFFFFFFu), 0x7F800000u, 0x28, 0x7FF0000000000000u, 0x28, -1, 0x20},
    {E(true, 0x7FFE, 0xFFFFFFFFFFFFFFFFu), 0xFF800000u, 0x28, 0xFFF0000000000000u, 0x28, -1, 0x20},
    {E(false, 0x0001, 0x8000000000000000u), 0x00000000u, 0x30, 0x0000000000000000u, 0x30, 0, 0x20},
    {E(true, 0x0001, 0x8000000000000000u), 0x80000000u, 0x30, 0x8000000000000000u, 0x30, 0, 0x20},
    {E(false, 0x0000, 0x7FFFFFFFFFFFFFFFu), 0x00000000u, 0x30, 0x0000000000000000u, 0x30, 0, 0x22},
    {E(true, 0x0000, 0x7FFFFFFFFFFFFFFFu), 0x80000000u, 0x30, 0x8000000000000000u, 0x30, 0, 0x22},
    {E(false, 0x0000, 0x0000000000000001u), 0x00000000u, 0x30, 0x0000000000000000u, 0x30, 0, 0x22},
    {E(true, 0x0000, 0x0000000000000001u), 0x80000000u, 0x30, 0x8000000000000000u, 0x30, 0, 0x22},
    {E(false, 0x0000, 0x4000000000000000u), 0x00000000u, 0x30, 0x0000000000000000u, 0x30, 0, 0x22},
    {E(true, 0x0000, 0x4000000000000000u), 0x80000000u, 0x30, 0x8000000000000000u, 0x30, 0, 0x22},
    {E(false, 0x407E, 0xFFFFFF0000000000u), 0x7F7FFFFFu, 0x00, 0x47EFFFFFE0000000u, 0x00, 1, 0x20},
    {E(true, 0x407E, 0xFFFFFF0000000000u), 0xFF7FFFFFu, 0x00, 0xC7EFFFFFE0000000u, 0x00, -1, 0x20},
    {E(false, 0x3F81, 0x8000000000000000u), 0x00800000u, 0x00, 0x3810000000000000u, 0x00, 0, 0x20},
    {E(true, 0x3F81, 0x8000000000000000u), 0x80800000u, 0x00, 0xB810000000000000u, 0x00, 0, 0x20},
    {E(false, 0x3F80, 0xFFFFFE0000000000u), 0x007FFFFFu, 0x00, 0x380FFFFFC0000000u, 0x00, 0, 0x20},
    {E(true, 0x3F80, 0xFFFFFE0000000000u), 0x807FFFFFu, 0x00, 0xB80FFFFFC0000000u, 0x00, 0, 0x20},
    {E(false, 0x3F6A, 0x8000000000000000u), 0x00000001u, 0x00, 0x36A0000000000000u, 0x00, 0, 0x20},
    {E(true, 0x3F6A, 0x8000000000000000u), 0x80000001u, 0x00, 0xB6A0000000000000u, 0x00, 0, 0x20},
    {E(false, 0x43FE, 0xFFFFFFFFFFFFF800u), 0x7F800000u, 0x28, 0x7FEFFFFFFFFFFFFFu, 0x00, -2048,
     0x20},
    {E(true, 0x43FE, 0xFFFFFFFFFFFFF800u), 0xFF800000u, 0x28, 0xFFEFFFFFFFFFFFFFu, 0x00, -2048,
     0x20},
    {E(false, 0x3C01, 0x8000000000000000u), 0x00000000u, 0x30, 0x0010000000000000u, 0x00, 0, 0x20},
    {E(true, 0x3C01, 0x8000000000000000u), 0x80000000u, 0x30, 0x8010000000000000u, 0x00, 0, 0x20},
    {E(false, 0x3C00, 0xFFFFFFFFFFFFF000u), 0x00000000u, 0x30, 0x000FFFFFFFFFFFFFu, 0x00, 0, 0x20},
    {E(true, 0x3C00, 0xFFFFFFFFFFFFF000u), 0x80000000u, 0x30, 0x800FFFFFFFFFFFFFu, 0x00, 0, 0x20},
    {E(false, 0x3BCD, 0x8000000000000000u), 0x00000000u, 0x30, 0x0000000000000001u, 0x00, 0, 0x20},
    {E(true, 0x3BCD, 0x8000000000000000u), 0x80000000u, 0x30, 0x8000000000000001u, 0x00, 0, 0x20},
    {E(false, 0x3FFF, 0x8000000000000000u), 0x3F800000u, 0x00, 0x3FF0000000000000u, 0x00, 1, 0x00},
    {E(true, 0x3FFF, 0x8000000000000000u), 0xBF800000u, 0x00, 0xBFF0000000000000u, 0x00, -1, 0x00},
    {E(false, 0x3FFF, 0xFFFFFFFFFFFFFFFFu), 0x40000000u, 0x20, 0x4000000000000000u, 0x20, 2, 0x20},
    {E(true, 0x3FFF, 0xFFFFFFFFFFFFFFFFu), 0xC0000000u, 0x20, 0xC000000000000000u, 0x20, -2, 0x20},
    {E(false, 0x403E, 0xC000000000000000u), 0x5F400000u, 0x00, 0x43E8000000000000u, 0x00, 0, 0x00},
    {E(true, 0x403E, 0xC000000000000000u), 0xDF400000u, 0x00, 0xC3E8000000000000u, 0x00, 0, 0x00},
    {E(false, 0x4005, 0xC800000000000000u), 0x42C80000u, 0x00, 0x4059000000000000u, 0x00, 100,
     0x00},
    {E(true, 0x4005, 0xC800000000000000u), 0xC2C80000u, 0x00, 0xC059000000000000u, 0x00, -100,
     0x00},
    {E(false, 0x400C, 0x9C40000000000000u), 0x461C4000u, 0x00, 0x40C3880000000000u, 0x00, 10000,
     0x00},
    {E(true, 0x400C, 0x9C40000000000000u), 0xC61C4000u, 0x00, 0xC0C3880000000000u, 0x00, -10000,
     0x00},
    {E(false, 0x4000, 0xC90FDAA22168C235u), 0x40490FDBu, 0x20, 0x400921FB54442D18u, 0x20, 3, 0x20},
    {E(true, 0x4000, 0xC90FDAA22168C235u), 0xC0490FDBu, 0x20, 0xC00921FB54442D18u, 0x20, -3, 0x20},
    {E(false, 0x3FFE, 0x8000000000000001u), 0x3F000000u, 0x20, 0x3FE0000000000000u, 0x20, 1, 0x20},
    {E(true, 0x3FFE, 0x8000000000000001u), 0xBF000000u, 0x20, 0xBFE0000000000000u, 0x20, -1, 0x20},
    {E(false, 0x7FBE, 0xFFFFFFFFFFFFFFFFu), 0x7F800000u, 0x28, 0x7FF0000000000000u, 0x28, -1, 0x20},
    {E(true, 0x7FBE, 0xFFFFFFFFFFFFFFFFu), 0xFF800000u, 0x28, 0xFFF0000000000000u, 0x28, -1, 0x20},
    {E(false, 0x0040, 0x8000000000000000u), 0x00000000u, 0x30, 0x0000000000000000u, 0x30, 0, 0x20},
    {E(true, 0x0040, 0x8000000000000000u), 0x80000000u, 0x30, 0x8000000000000000u, 0x30, 0, 0x20},
    {E(false, 0x3FFD, 0xFFFFF00007FFFCF7u), 0x3EFFFFF0u, 0x20, 0x3FDFFFFE00010000u, 0x20, 0, 0x20},
    {E(true, 0x4008, 0x8200000000000000u), 0xC4020000u, 0x00, 0xC080400000000000u, 0x00, -520,
     0x00},
    {E(true, 0x400B, 0xFFFF001FFFFFE071u), 0xC5FFFF00u, 0x20, 0xC0BFFFE003FFFFFCu, 0x20, -8192,
     0x20},
    {E(false, 0x4011, 0xF985BACFA8ABFFFFu), 0x48F985BBu, 0x20, 0x411F30B759F51580u, 0x20, -13266,
     0x20},
    {E(true, 0x4002, 0xB3B2236F13F9AF65u), 0xC133B223u, 0x20, 0xC02676446DE27F36u, 0x20, -11, 0x20},
    {E(false, 0x400A, 0xF8E454FF06FBD8EBu), 0x4578E455u, 0x20, 0x40AF1C8A9FE0DF7Bu, 0x20, 3982,
     0x20},
    {E(false, 0x400B, 0x9FFFFFFFFFFFFFFFu), 0x45A00000u, 0x20, 0x40B4000000000000u, 0x20, 5120,
     0x20},
    {E(true, 0x4011, 0x8007F80001FFFDC3u), 0xC88007F8u, 0x20, 0xC11000FF00004000u, 0x20, -64, 0x20},
    {E(false, 0x4006, 0x8131FFFFFFFFFFFFu), 0x43013200u, 0x20, 0x4060264000000000u, 0x20, 129,
     0x20},
    {E(false, 0x4007, 0xFFFFCFFFFFC00000u), 0x43FFFFD0u, 0x20, 0x407FFFF9FFFFF800u, 0x00, 512,
     0x20},
    {E(true, 0x400E, 0xB8FF176AF7400000u), 0xC738FF17u, 0x20, 0xC0E71FE2ED5EE800u, 0x00, 18177,
     0x20},
    {E(false, 0x4006, 0xAC86AA00F1F5B2EBu), 0x432C86AAu, 0x20, 0x406590D5401E3EB6u, 0x20, 173,
     0x20},
    {E(false, 0x3F74, 0xFFE0001FFFE00000u), 0x000007FFu, 0x30, 0x374FFC0003FFFC00u, 0x00, 0, 0x20},
    {E(false, 0x3F7B, 0xC000FFE07FFFFE3Du), 0x00030004u, 0x30, 0x37B8001FFC100000u, 0x20, 0, 0x20},
    {E(false, 0x3F9E, 0x8A393594B8C00000u), 0x0F0A3936u, 0x20, 0x39E14726B2971800u, 0x00, 0, 0x20},
    {E(true, 0x3F82, 0xA21D640200000000u), 0x81221D64u, 0x20, 0xB82443AC80400000u, 0x00, 0, 0x20},
    {E(false, 0x3F99, 0xCA274B889FFFFFFFu), 0x0CCA274Cu, 0x20, 0x399944E971140000u, 0x20, 0, 0x20},
    {E(false, 0x3F85, 0xDC2330345B50B886u), 0x02DC2330u, 0x20, 0x385B8466068B6A17u, 0x20, 0, 0x20},
    {E(false, 0x3F8C, 0x8D8863C3FFFFFFFFu), 0x060D8864u, 0x20, 0x38C1B10C78800000u, 0x20, 0, 0x20},
    {E(true, 0x3F71, 0xC18A9A9387159E0Du), 0x800000C2u, 0x30, 0xB71831535270E2B4u, 0x20, 0, 0x20},
    {E(false, 0x3C2B, 0x806C94820474DD62u), 0x00000000u, 0x30, 0x02B00D9290408E9Cu, 0x20, 0, 0x20},
    {E(false, 0x3C1B, 0x80003FFF8001FFF8u), 0x00000000u, 0x30, 0x01B00007FFF00040u, 0x20, 0, 0x20},
    {E(true, 0x3BE4, 0xA3FFFFFFFFFFFFFFu), 0x80000000u, 0x30, 0x8000000000A40000u, 0x30, 0, 0x20},
    {E(true, 0x3BD7, 0xF22AB43A00000000u), 0x80000000u, 0x30, 0x8000000000000791u, 0x30, 0, 0x20},
    {E(true, 0x3C23, 0xAD33CFFFFFFFFFFFu), 0x80000000u, 0x30, 0x8235A67A00000000u, 0x20, 0, 0x20},
    {E(true, 0x3BEE, 0xD7667FFFFFFFFFFFu), 0x80000000u, 0x30, 0x800000035D9A0000u, 0x30, 0, 0x20},
    {E(false, 0x3BEC, 0x83E1FC0000FFFFFCu), 0x00000000u, 0x30, 0x0000000083E1FC00u, 0x30, 0, 0x20},
    {E(true, 0x3BCC, 0xAD7FFFFFFFFFFFFFu), 0x80000000u, 0x30, 0x8000000000000001u, 0x30, 0, 0x20},
    {E(false, 0x3FFF, 0x8000008000000000u), 0x3F800000u, 0x20, 0x3FF0000010000000u, 0x00, 1, 0x20},
    {E(false, 0x3FFF, 0x8000018000000000u), 0x3F800002u, 0x20, 0x3FF0000030000000u, 0x00, 1, 0x20},
    {E(false, 0x4002, 0xA000000000000000u), 0x41200000u, 0x00, 0x4024000000000000u, 0x00, 10, 0x00},
    {E(false, 0x4002, 0xA800000000000000u), 0x41280000u, 0x00, 0x4025000000000000u, 0x00, 10, 0x20},
    {E(false, 0x4002, 0xB800000000000000u), 0x41380000u, 0x00, 0x4027000000000000u, 0x00, 12, 0x20},
    {E(true, 0x4002, 0xB800000000000000u), 0xC1380000u, 0x00, 0xC027000000000000u, 0x00, -12, 0x20},
    {E(true, 0x400E, 0xFFFF000000000000u), 0xC77FFF00u, 0x00, 0xC0EFFFE000000000u, 0x00, 1, 0x00},
    {E(false, 0x403D, 0xC000000000000000u), 0x5EC00000u, 0x00, 0x43D8000000000000u, 0x00, 0, 0x00},
    // Tininess is decided after rounding: just below the smallest normal, a value that rounds up
    // to it with an unbounded exponent is not tiny (no underflow flag); one that would round down
    // is, though the rounded result is the smallest normal all the same.
    {E(false, 0x3F80, 0xFFFFFFFFFFFFFFFFu), 0x00800000u, 0x20, 0x3810000000000000u, 0x20, 0, 0x20},
    {E(true, 0x3F80, 0xFFFFFFFFFFFFFFFFu), 0x80800000u, 0x20, 0xB810000000000000u, 0x20, 0, 0x20},
    {E(false, 0x3F80, 0xFFFFFF8000000000u), 0x00800000u, 0x20, 0x380FFFFFF0000000u, 0x00, 0, 0x20},
    {E(false, 0x3F80, 0xFFFFFF7FFFFFFFFFu), 0x00800000u, 0x30, 0x380FFFFFF0000000u, 0x20, 0, 0x20},
    {E(false, 0x3F80, 0xFFFFFF0000000001u), 0x00800000u, 0x30, 0x380FFFFFE0000000u, 0x20, 0, 0x20},
    {E(false, 0x3C00, 0xFFFFFFFFFFFFFFFFu), 0x00000000u, 0x30, 0x0010000000000000u, 0x20, 0, 0x20},
    {E(true, 0x3C00, 0xFFFFFFFFFFFFFC00u), 0x80000000u, 0x30, 0x8010000000000000u, 0x20, 0, 0x20},
    {E(false, 0x3C00, 0xFFFFFFFFFFFFFBFFu), 0x00000000u, 0x30, 0x0010000000000000u, 0x30, 0, 0x20},
    // Pseudo-denormals: 2^-16382 and 1.5 * 2^-16382.
    {E(false, 0x0000, 0x8000000000000000u), 0x00000000u, 0x30, 0x0000000000000000u, 0x30, 0, 0x22},
    {E(true, 0x0000, 0xC000000000000000u), 0x80000000u, 0x30, 0x8000000000000000u, 0x30, 0, 0x22},
};

TEST(FixedVectors, StoresAndRounding) {
  for (const StoreVector& v : kStores) {
    ClearStickyFlags();
    // The results are compared as integers because, as floats, two NaNs would be unequal and the
    // two zeros equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v.value.ToFloat()), v.toFloat) << Hex(v.value);
    // The pair around the tininess boundary shows why flags need their own check. At exponent
    // 0x3F80, significand 0xFFFFFF8000000000 leaves exactly half a unit below its top 24 bits; the
    // odd 0xFFFFFF rounds up to 2^-126, so only precision is raised. One less in the last place
    // leaves 0x7FFFFFFFFF, which rounds down, so underflow is raised too, yet both store as
    // 0x00800000.
    EXPECT_EQ(StickyFlags(), v.floatFlags) << Hex(v.value);
    ClearStickyFlags();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v.value.ToDouble()), v.toDouble) << Hex(v.value);
    EXPECT_EQ(StickyFlags(), v.doubleFlags) << Hex(v.value);
    ClearStickyFlags();
    EXPECT_EQ(v.value.RoundToInt16(), v.toInt16) << Hex(v.value);
    EXPECT_EQ(StickyFlags(), v.int16Flags) << Hex(v.value);
  }
}

// Conversions in the other direction. Every binary32 and binary64 number fits the wider format
// exactly, so precision never appears; the rows expect only the denormal flag for subnormal
// sources and invalid for signalling NaNs.
TEST(FixedVectors, Widening) {
  // The first row is 2^-149, renormalised to exponent field 16383 - 149 = 0x3F6A with the integer
  // bit set. For 0x7F800001 the 24-bit significand 0x800001 moves up 40 bits to 0x8000010000000000
  // and the quiet bit makes it 0xC000010000000000. The already quiet 0xFFC00001 reaches the same
  // significand without a flag.
  struct {
    std::uint32_t bits;
    Extended value;
    std::uint8_t flags;
  } const floats[] = {
      {0x00000001, E(false, 0x3F6A, 0x8000000000000000u), kDenormal},
      {0x807FFFFF, E(true, 0x3F80, 0xFFFFFE0000000000u), kDenormal},
      {0x00800000, E(false, 0x3F81, 0x8000000000000000u), 0},
      {0x7F800000, E(false, 0x7FFF, 0x8000000000000000u), 0},
      {0x7F800001, E(false, 0x7FFF, 0xC000010000000000u), kInvalid},
      {0xFFC00001, E(true, 0x7FFF, 0xC000010000000000u), 0},
      {0x40C90FF9, E(false, 0x4001, 0xC90FF90000000000u), 0},
  };
  for (const auto& f : floats) {
    ClearStickyFlags();
    EXPECT_TRUE(Same(Extended::FromFloat(std::bit_cast<float>(f.bits)), f.value)) << f.bits;
    EXPECT_EQ(StickyFlags(), f.flags) << f.bits;
  }
  // The same rules with a significand that moves up 11 bits, so the lowest payload bit of
  // 0x7FF0000000000001 lands at 0x800. The smallest subnormal, 2^-1074, gets the exponent field
  // 16383 - 1074 = 0x3BCD.
  struct {
    std::uint64_t bits;
    Extended value;
    std::uint8_t flags;
  } const doubles[] = {
      {0x0000000000000001u, E(false, 0x3BCD, 0x8000000000000000u), kDenormal},
      {0x800FFFFFFFFFFFFFu, E(true, 0x3C00, 0xFFFFFFFFFFFFF000u), kDenormal},
      {0x7FEFFFFFFFFFFFFFu, E(false, 0x43FE, 0xFFFFFFFFFFFFF800u), 0},
      {0x7FF0000000000001u, E(false, 0x7FFF, 0xC000000000000800u), kInvalid},
      {0x400013521CFB2B79u, E(false, 0x4000, 0x809A90E7D95BC800u), 0},
  };
  for (const auto& d : doubles) {
    ClearStickyFlags();
    EXPECT_TRUE(Same(Extended::FromDouble(std::bit_cast<double>(d.bits)), d.value)) << d.bits;
    EXPECT_EQ(StickyFlags(), d.flags) << d.bits;
  }
}

// Checks the truth of the comparisons along with the flags they raise; the flags accumulate within
// each group and are cleared between groups.
TEST(FixedVectors, Comparisons) {
  const Extended one = Extended::FromFloat(1.0f);
  const Extended two = Extended::FromFloat(2.0f);
  const Extended zero = Extended::FromFloat(0.0f);
  const Extended minusZero = Extended::FromFloat(-0.0f);
  const Extended quietNaN = E(false, 0x7FFF, 0xC000000000000000u);
  const Extended denormal = E(false, 0, 1);
  ClearStickyFlags();
  EXPECT_TRUE(one < two);
  EXPECT_TRUE(-two < -one);
  EXPECT_TRUE(zero == minusZero);
  EXPECT_TRUE(zero <= minusZero && zero >= minusZero);
  EXPECT_FALSE(zero < minusZero);
  // Ordered comparisons of normal numbers and zeros raise nothing, including those between the two
  // zeros.
  EXPECT_EQ(StickyFlags(), 0);
  // A true denormal is enough to raise the denormal flag, even though the comparison itself is
  // exact. The flags were still clear at this point, so the check below sees this comparison
  // alone.
  EXPECT_TRUE(zero < denormal);
  EXPECT_EQ(StickyFlags(), kDenormal);
  // A pseudo-denormal equals the smallest normal.
  ClearStickyFlags();
  // Both encodings stand for 2^-16382, so comparing the exponent fields before the significands
  // would wrongly order them. The denormal flag still records the field of 0.
  EXPECT_TRUE(E(false, 0, 0x8000000000000000u) == E(false, 1, 0x8000000000000000u));
  EXPECT_EQ(StickyFlags(), kDenormal);
  ClearStickyFlags();
  EXPECT_FALSE(quietNaN == quietNaN);
  // Each comparison with a NaN is false, so the || chain runs through all four operators instead
  // of stopping early. The flags are read once afterwards and show that the group raised invalid,
  // although the NaN is quiet.
  EXPECT_FALSE(quietNaN < one || quietNaN > one || quietNaN <= one || quietNaN >= one);
  EXPECT_EQ(StickyFlags(), kInvalid);
}

// The handler is called with the operation's flags once they are in the sticky flags, and the
// operation then gives the masked result.
std::uint8_t handledFlags = 0;
// Sampled inside the handler, because a reading after the operation could not tell whether the
// flags were set before or after the call.
std::uint8_t stickyWhenHandled = 0;
// Returns normally, so the interrupted operation goes on to deliver its masked result, which the
// test then compares.
void Handler(std::uint8_t flags) {
  handledFlags = flags;
  stickyWhenHandled = StickyFlags();
}

// Division by zero, overflow and invalid reach the handler, while precision and underflow on their
// own only become sticky. The recorded flags are set back to 0 before each step, so a value of 0
// afterwards means that the handler was not called with any flag.
TEST(Exceptions, HandlerSeesTheFlagsOfUnmaskedExceptionsOnly) {
  SetExceptionHandler(Handler);
  ClearStickyFlags();
  handledFlags = 0;
  const Extended r = Extended::FromFloat(1.0f) / Extended::FromFloat(0.0f);
  EXPECT_EQ(handledFlags, kZeroDivide);
  // The sticky flags were cleared at the start, so equality here shows that this division's flag
  // was already in place when the handler ran and that no other one was.
  EXPECT_EQ(stickyWhenHandled, kZeroDivide);
  EXPECT_TRUE(Same(r, E(false, 0x7FFF, 0x8000000000000000u)));
  handledFlags = 0;
  const Extended big = E(false, 0x7FFE, 0xFFFFFFFFFFFFFFFFu);
  EXPECT_TRUE(Same(big * big, E(false, 0x7FFF, 0x8000000000000000u)));
  // The handler receives all the flags of the operation: precision is masked by itself but is
  // passed along when overflow triggers the call.
  EXPECT_EQ(handledFlags, kOverflow | kPrecision);
  handledFlags = 0;
  // A store to a narrower format goes through the handler as well. The value is finite in the
  // extended format and overflows only because binary32 ends far below it.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(big.ToFloat()), 0x7F800000u);
  EXPECT_EQ(handledFlags, kOverflow | kPrecision);
  handledFlags = 0;
  (void)(Extended::FromFloat(1.0f) / Extended::FromFloat(3.0f));         // inexact only: masked
  (void)(E(false, 1, 0x8000000000000001u) * Extended::FromFloat(0.5f));  // underflow: masked
  // The product halves 0x8000000000000001 at the smallest normal exponent, leaving half a unit
  // below the last place. That loss is what makes it underflow; with an even significand the
  // halving would be exact and the underflow flag checked below would be absent.
  EXPECT_EQ(handledFlags, 0);
  // Nothing has cleared the flags since the start of the test, so this is the union of everything
  // raised so far, masked or not. It must be read before the 0/0 below adds invalid.
  EXPECT_EQ(StickyFlags(), kZeroDivide | kOverflow | kPrecision | kUnderflow);
  (void)(Extended::FromFloat(0.0f) / Extended::FromFloat(0.0f));
  EXPECT_EQ(handledFlags, kInvalid);
  // The handler outlives the test unless it is removed, and later tests raise invalid on purpose.
  // Their expectations concern the flags alone.
  SetExceptionHandler(nullptr);
  EXPECT_EQ(CurrentExceptionHandler(), nullptr);
  ClearStickyFlags();
  EXPECT_EQ(StickyFlags(), 0);
}

// An angle as binary32 bits with its cosine and sine, split into the arguments that E takes. The
// exponents are the biased 15-bit fields, so a cosine just below 1 has 0x3FFE.
struct TrigVector {
  std::uint32_t angle;
  bool cosNegative;
  std::uint16_t cosExponent;
  std::uint64_t cosSignificand;
  bool sinNegative;
  std::uint16_t sinExponent;
  std::uint64_t sinSignificand;
};

// Among them the angles whose values lie nearest a rounding tie: 2^-32 and 3 * 2^-32 (the
// cosine, 1 - x^2/2 a tie itself), 3 * 2^-31 (the sine, x - x^3/6 a tie itself); the multiples
// of pi/2 nearest binary32; the edges of the reductions (1/128, 2^-20, pi/4).
constexpr TrigVector kTrig[] = {
    {0x00000000, false, 0x3FFF, 0x8000000000000000u, false, 0x0000, 0x0000000000000000u},
    {0x00000001, false, 0x3FFF, 0x8000000000000000u, false, 0x3F6A, 0x8000000000000000u},
    {0x2F800000, false, 0x3FFF, 0x8000000000000000u, false, 0x3FDF, 0x8000000000000000u},
    {0x30400000, false, 0x3FFE, 0xFFFFFFFFFFFFFFFCu, false, 0x3FE0, 0xBFFFFFFFFFFFFFFFu},
    {0x30C00000, false, 0x3FFE, 0xFFFFFFFFFFFFFFEEu, false, 0x3FE1, 0xBFFFFFFFFFFFFFFCu},
    {0x35800000, false, 0x3FFE, 0xFFFFFFFFFF800000u, false, 0x3FEA, 0xFFFFFFFFFFD55555u},
    {0x357FFFFF, false, 0x3FFE, 0xFFFFFFFFFF800001u, false, 0x3FEA, 0xFFFFFEFFFFD55556u},
    {0x37F93689, false, 0x3FFE, 0xFFFFFFFE1AC9BBC0u, false, 0x3FEF, 0xF93688FF628CF380u},
    {0x3AC7FF5F, false, 0x3FFE, 0xFFFFEC781FB18696u, false, 0x3FF5, 0xC7FF59E9F6FD17C1u},
    {0x3B943B72, false, 0x3FFE, 0xFFFF54567FF3D61Du, false, 0x3FF7, 0x943B50DE0B01D11Bu},
    {0x3BFFFFFF, false, 0x3FFE, 0xFFFE0000AEAA913Du, false, 0x3FF7, 0xFFFF54557977738Bu},
    {0x3C000000, false, 0x3FFE, 0xFFFE0000AAAA93E9u, false, 0x3FF7, 0xFFFF555577777437u},
    {0x3CE8C413, false, 0x3FFE, 0xFFE58BF590B25616u, false, 0x3FF9, 0xE8BC0E78702ED59Au},
    {0x3D9FB54C, false, 0x3FFE, 0xFF38D46F39A62984u, false, 0x3FFB, 0x9F8BDED05E4B7833u},
    {0x3F48F5C3, false, 0x3FFE, 0xB517657A07C6E5E5u, false, 0x3FFE, 0xB4F27F0C845C8F99u},
    {0x3F490FDB, false, 0x3FFE, 0xB504F2F199ACC1F3u, false, 0x3FFE, 0xB504F3765A0FEEBFu},
    {0x3F800000, false, 0x3FFE, 0x8A51407DA8345C92u, false, 0x3FFE, 0xD76AA47848677021u},
    {0x3FA1239D, false, 0x3FFD, 0x9D1D5D56C3EC0923u, false, 0x3FFE, 0xF3A6185FB68BAC5Fu},
    {0x3FC90FDB, true, 0x3FE6, 0xBBBD2E7B96766267u, false, 0x3FFE, 0xFFFFFFFFFFFFBB29u},
    {0x405818C6, true, 0x3FFE, 0xF8F7EDFC94771C9Du, true, 0x3FFC, 0xEE59D7B2EA0B1E1Du},
    {0x40490FDB, true, 0x3FFE, 0xFFFFFFFFFFFEECA4u, true, 0x3FE7, 0xBBBD2E7B96762FEBu},
    {0x4096CBE4, false, 0x3FE4, 0xCCDE2DCB0D8D6565u, true, 0x3FFE, 0xFFFFFFFFFFFFFAE0u},
    {0x40C90FDB, false, 0x3FFE, 0xFFFFFFFFFFFBB291u, false, 0x3FE8, 0xBBBD2E7B967565FBu},
    {0x40C90FF8, false, 0x3FFE, 0xFFFFFFFF943324C8u, false, 0x3FEE, 0xEAEEF4B9CD5FE481u},
    {0xBF800000, false, 0x3FFE, 0x8A51407DA8345C92u, true, 0x3FFE, 0xD76AA47848677021u},
};

// Checks Cos, Sin and the combined CosSin against the same row. The flags are read before CosSin
// runs, so they belong to the two separate calls.
TEST(FixedVectors, CosineAndSineCorrectlyRounded) {
  for (const TrigVector& v : kTrig) {
    const float angle = std::bit_cast<float>(v.angle);
    ClearStickyFlags();
    const Extended c = Cos(angle);
    const Extended s = Sin(angle);
    // The rows near ties depend on the next term of the series. For 0x30400000, which is 3 *
    // 2^-32, 1 - x^2/2 lies 4.5 units of 2^-64 below 1; the positive x^4/24 lifts it just past the
    // halfway point, so the significand ends in FFFC, four units below 1.
    EXPECT_TRUE(Same(c, E(v.cosNegative, v.cosExponent, v.cosSignificand)))
        << std::hex << v.angle << ": cosine " << Hex(c);
    // Likewise for 0x30C00000, 3 * 2^-31, x^3/6 is 4.5 units of the sine's last place. Subtracting
    // it from 0xC000000000000000 gives a tie that x^5/120 settles upwards, to an ending of FFFC.
    EXPECT_TRUE(Same(s, E(v.sinNegative, v.sinExponent, v.sinSignificand)))
        << std::hex << v.angle << ": sine " << Hex(s);
    // Only angle 0 is exact. Every other row expects precision and nothing else, even 0x00000001,
    // a subnormal binary32 whose widening alone would raise the denormal flag.
    EXPECT_EQ(StickyFlags(), v.angle == 0 ? 0 : kPrecision) << std::hex << v.angle;
    const CosSinPair both = CosSin(angle);
    // The combined call must agree bit for bit with the separate ones, so callers can switch
    // between them without changing results.
    EXPECT_TRUE(Same(both.cos, c) && Same(both.sin, s)) << std::hex << v.angle;
  }
}

// Covers signed zero, finite angles too large for the reduction, infinities and NaNs.
TEST(CosineAndSine, OutsideTheirRange) {
  ClearStickyFlags();
  EXPECT_TRUE(Same(Cos(-0.0f), E(false, 0x3FFF, 0x8000000000000000u)));
  // Sine keeps the sign of zero, and both functions are exact there, hence the empty flags.
  EXPECT_TRUE(Same(Sin(-0.0f), E(true, 0, 0)));
  EXPECT_EQ(StickyFlags(), 0);
  // The limit is exclusive: 8.0 itself is already refused, on both sides, in the same way as an
  // infinity.
  for (const float bad : {8.0f, -8.0f, 1e30f, INFINITY, -INFINITY}) {
    ClearStickyFlags();
    EXPECT_TRUE(Same(Cos(bad), internal::kIndefinite)) << bad;
    EXPECT_EQ(StickyFlags(), kInvalid) << bad;
  }
  ClearStickyFlags();
  // A NaN angle is passed on in its widened form, with its sign and payload, instead of becoming
  // the indefinite value used for numbers out of range. A quiet one raises nothing.
  EXPECT_TRUE(Same(Sin(std::bit_cast<float>(0x7FC00001u)), E(false, 0x7FFF, 0xC000010000000000u)));
  EXPECT_EQ(StickyFlags(), 0);
  // The signalling NaN comes out quieted, with invalid raised. The check above found the flags
  // empty, so no further clearing is needed before this call.
  EXPECT_TRUE(Same(Sin(std::bit_cast<float>(0xFF800001u)), E(true, 0x7FFF, 0xC000010000000000u)));
  EXPECT_EQ(StickyFlags(), kInvalid);
}

// Fixed-point numbers of 32-bit limbs, most significant first, for an independent pi.
using Big = std::array<std::uint32_t, 10>;  // 32 integer bits, 288 fraction bits

// Works in place from the least significant limb upwards, with a signed carry that is 1 after an
// overflow and -1 after a borrow. A carry out of the top limb is lost, so the result must lie in
// [0, 2^32). For a limb 0 minus 1, v is -1: the limb becomes 0xFFFFFFFF and the next one gives up
// 1.
void AddOrSubtract(Big& a, const Big& b, bool subtract) {
  std::int64_t carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    std::int64_t v =
        static_cast<std::int64_t>(a[i]) + carry +
        (subtract ? -static_cast<std::int64_t>(b[i]) : static_cast<std::int64_t>(b[i]));
    // The carry has to be taken before the correction below, which makes v non-negative and so
    // hides the borrow.
    carry = v < 0 ? -1 : (v >> 32);
    if (v < 0) v += std::int64_t{1} << 32;
    a[i] = static_cast<std::uint32_t>(v);
  }
}

// Schoolbook division from the top limb down; d must not be 0. The remainder stays below d, so v /
// d fits in 32 bits. The quotient is truncated and falls short by less than 2^-288.
Big Divide(Big a, std::uint32_t d) {
  std::uint64_t rest = 0;
  for (std::uint32_t& limb : a) {
    const std::uint64_t v = (rest << 32) | limb;
    limb = static_cast<std::uint32_t>(v / d);
    rest = v % d;
  }
  return a;
}

// Serves as the end condition of the series: truncating division brings a shrinking power down to
// exactly zero after finitely many steps.
bool IsZero(const Big& a) {
  for (const std::uint32_t limb : a) {
    if (limb != 0) return false;
  }
  return true;
}

// arctan(1/n) = sum of (-1)^k / ((2k+1) n^(2k+1)).
Big ArcTanInverse(std::uint32_t n) {
  Big one{};
  // The first limb is the integer part, so this is 1.0.
  one[0] = 1;
  Big power = Divide(one, n);
  Big sum{};
  // power holds 1/n^(2k+1), truncated. For n = 5 it shrinks by a factor of 25 each round and
  // vanishes at k = 62, where 5^125 exceeds 2^288. The partial sums of this alternating series
  // stay positive, as the subtraction requires.
  for (std::uint32_t k = 0; !IsZero(power); ++k) {
    // Divides a copy, because power itself must go on to the next round without the factor 2k + 1.
    AddOrSubtract(sum, Divide(power, 2 * k + 1), k % 2 == 1);
    power = Divide(Divide(power, n), n);
  }
  return sum;
}

// Derives pi/2 from integer arithmetic alone and compares all 192 bits of the reduction's
// constant, so the check doesn't lean on a library's pi. Truncation costs at most a few units of
// 2^-288 per series term, far below the last bit compared, 2^-188.
TEST(CosineAndSine, HalfPiIsMachinsPi) {
  // pi/2 = 8 arctan(1/5) - 2 arctan(1/239).
  Big a = ArcTanInverse(5);
  Big b = ArcTanInverse(239);
  Big halfPi{};
  // Repeated addition stands in for a multiplication by 8. The sum reaches about 1.579 before the
  // two subtractions take it to 1.5708, so the unsigned number never goes below zero.
  for (int i = 0; i < 8; ++i) AddOrSubtract(halfPi, a, false);
  AddOrSubtract(halfPi, b, true);
  AddOrSubtract(halfPi, b, true);
  // pi/2 * 2^188: the integer limb and the first 188 fraction bits.
  const auto bit = [&](int position) {  // position 188 is the units bit
    // Position 188 maps to bit 31 from the top, the last bit of the integer limb, and position 187
    // to bit 32, the first fraction bit.
    const int fromTop = 31 - (position - 188);
    return (halfPi[static_cast<std::size_t>(fromTop / 32)] >> (31 - fromTop % 32)) & 1u;
  };
  internal::U128 high = 0;
  std::uint64_t low = 0;
  // The constant is split into its upper 128 and lower 64 bits, read from the top and truncated
  // instead of rounded. As pi/2 is below 2, positions 191 to 189 are zero and the leading 1 is at
  // 188.
  for (int p = 191; p >= 64; --p) high = (high << 1) | bit(p);
  for (int p = 63; p >= 0; --p) low = (low << 1) | bit(p);
  EXPECT_TRUE(high == trig::kHalfPiHigh);
  EXPECT_EQ(low, trig::kHalfPiLow);
}

// (a * b) / 2^127 for Q1.127 values, exact to within one unit.
internal::U128 MultiplyQ(internal::U128 a, internal::U128 b) {
  using internal::U128;
  // Splits both factors into 64-bit halves so that each partial product fits in 128 bits.
  const U128 a1 = a >> 64;
  const U128 a0 = a & ~std::uint64_t{0};
  const U128 b1 = b >> 64;
  const U128 b0 = b & ~std::uint64_t{0};
  // Cannot overflow: the product of two 64-bit halves leaves room for one more 64-bit addend, here
  // the carry from the lowest product. The next line uses the same room for the low half of this
  // sum.
  const U128 middle = a1 * b0 + ((a0 * b0) >> 64);
  const U128 middle2 = a0 * b1 + (middle & ~std::uint64_t{0});
  // The upper 128 bits of the product are the result divided by 2^128, so one shift left makes it
  // 2^127, with the bit below brought in from middle2. The product must be below 2 or the shift
  // would drop its top bit. For 1.0 times 1.0 the upper part is 2^126 and the result 2^127, again
  // 1.0.
  return ((a1 * b1 + (middle >> 64) + (middle2 >> 64)) << 1) |
         ((middle2 & ~std::uint64_t{0}) >> 63);
}

// Subtracts the smaller from the larger, since an unsigned difference would wrap around instead of
// turning negative. The two must be less than 2^63 units apart for the result to fit.
std::int64_t Difference(internal::U128 a, internal::U128 b) {
  return a >= b ? static_cast<std::int64_t>(a - b) : -static_cast<std::int64_t>(b - a);
}

// Each entry against its neighbour through the angle-sum formulas, and sin^2 + cos^2 = 1.
TEST(CosineAndSine, TableIsConsistent) {
  using trig::kCosineTable;
  using trig::kSineTable;
  // 1.0 in the table's format, with one integer bit and 127 fraction bits.
  const internal::U128 one = internal::U128{1} << 127;
  for (std::size_t j = 0; j < trig::kTableSize; ++j) {
    const internal::U128 sum =
        MultiplyQ(kSineTable[j], kSineTable[j]) + MultiplyQ(kCosineTable[j], kCosineTable[j]);
    // The tolerance of 3 units of 2^-127 leaves room for the rounding of the entries and the
    // truncation in the two products.
    EXPECT_LE(std::abs(Difference(sum, one)), 3) << j;
    // The last entry has no successor to compare with, but its squares have already been checked
    // above.
    if (j + 1 == trig::kTableSize) break;
    // Entry 1 is the step between neighbours, so this is sin(a + b) = sin a cos b + cos a sin b
    // with b fixed. Each result is compared with the stored entry and never fed into the next
    // round, so errors do not build up along the table.
    const internal::U128 nextSine =
        MultiplyQ(kSineTable[j], kCosineTable[1]) + MultiplyQ(kCosineTable[j], kSineTable[1]);
    // The unsigned difference stays positive as long as the next angle is below pi/2, where the
    // cosine is positive.
    const internal::U128 nextCosine =
        MultiplyQ(kCosineTable[j], kCosineTable[1]) - MultiplyQ(kSineTable[j], kSineTable[1]);
    EXPECT_LE(std::abs(Difference(nextSine, kSineTable[j + 1])), 3) << j;
    EXPECT_LE(std::abs(Difference(nextCosine, kCosineTable[j + 1])), 3) << j;
  }
}

// The reduction's error bound takes every binary32 angle below 8 to lie at least 2^-30 from a
// multiple of pi/2 (beyond 0): the ones nearest each multiple do.
TEST(CosineAndSine, NoAngleBelowEightIsNearAMultipleOfHalfPi) {
  // Five multiples suffice: 5 pi/2 is about 7.854, and the next one, about 9.42, lies beyond 8.
  for (int k = 1; k <= 5; ++k) {
    float nearest = static_cast<float>(k * 1.5707963267948966);
    // Steps back three floats, so that the seven checked below are the one nearest the multiple
    // and three on either side of it.
    for (int i = 0; i < 3; ++i) nearest = std::nextafter(nearest, 0.0f);
    for (int i = 0; i < 7; ++i, nearest = std::nextafter(nearest, 8.0f)) {
      const trig::Reduction r = trig::Reduce(nearest);
      // The quadrant counts the nearest multiple and does not wrap at 4, so the fifth multiple
      // gives 5. Angles just below a multiple belong to it too, with a negative remainder.
      EXPECT_EQ(r.quadrant, k) << nearest;
      // |r| = magnitude * 2^(exponent - 127), magnitude at least 2^126.
      EXPECT_GE(r.exponent - 1, -30) << std::hexfloat << nearest;
    }
  }
}

}  // namespace
}  // namespace morvane::extended
