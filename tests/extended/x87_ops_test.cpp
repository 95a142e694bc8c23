// The software operations against the x87, bit for bit and flag for flag: every pair of special
// values, and 10^7 random operands or pairs for each operation.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "extended/extended.h"
#include "tests/extended/operands.h"
#include "tests/extended/x87.h"

namespace morvane::extended {
namespace {

using testing::Hex;
using testing::Operands;
using testing::Same;

#if MORVANE_HAVE_X87

constexpr std::uint64_t kRandomCount = 10'000'000;

struct Software {
  Extended value;
  std::uint8_t flags = 0;
};

// Clears the sticky flags, runs f, then reads them, so the flags describe f alone. The result is
// held in a variable because f must finish before the flags are read. The old content of flags is
// overwritten, so callers can reuse one variable for several calls.
template <typename F>
auto Flagged(F f, std::uint8_t& flags) {
  ClearStickyFlags();
  auto result = f();
  flags = StickyFlags();
  return result;
}

// The operators used here are Extended's own, the software side of the comparison. The final
// return is reached only by a value outside the enumeration.
Extended Apply(x87::Op op, Extended a, Extended b) {
  switch (op) {
    case x87::Op::kAdd:
      return a + b;
    case x87::Op::kSubtract:
      return a - b;
    case x87::Op::kMultiply:
      return a * b;
    case x87::Op::kDivide:
      return a / b;
  }
  return Extended();
}

const char* Name(x87::Op op) {
  switch (op) {
    case x87::Op::kAdd:
      return "+";
    case x87::Op::kSubtract:
      return "-";
    case x87::Op::kMultiply:
      return "*";
    case x87::Op::kDivide:
      return "/";
  }
  return "?";
}

// Runs both sides on the same operands and compares value and flags separately: a correct quotient
// with a missing precision flag is still a failure. Failures are collected, not asserted, so one
// bad pair doesn't hide the others.
void CheckBinary(x87::Op op, Extended a, Extended b, std::vector<std::string>& failures) {
  std::uint8_t flags = 0;
  const Extended soft = Flagged([&] { return Apply(op, a, b); }, flags);
  const x87::Result hard = x87::Binary(op, a, b);
  if (!Same(soft, hard.value) || flags != hard.flags) {
    failures.push_back(Hex(a) + " " + Name(op) + " " + Hex(b) + ": software " + Hex(soft) +
                       " flags " + std::to_string(flags) + ", x87 " + Hex(hard.value) + " flags " +
                       std::to_string(hard.flags));
  }
}

void CheckCompare(Extended a, Extended b, std::vector<std::string>& failures) {
  std::uint8_t hardFlags = 0;
  const int hard = x87::Compare(a, b, hardFlags);
  // One hardware comparison predicts all five operators, in the order <, >, <=, >=, ==. Equal
  // operands give 0 and so false, false, true, true, true. The unordered result 2 matches none of
  // the tests, which makes all five false, as they must be with a NaN.
  const bool expected[5] = {hard == -1, hard == 1, hard == -1 || hard == 0, hard == 1 || hard == 0,
                            hard == 0};
  std::uint8_t flags[5] = {};
  // The order must match that of expected, since the loop pairs them by index. Each operator has
  // its own flags slot because each call to Flagged starts from cleared flags.
  const bool got[5] = {
      Flagged([&] { return a < b; }, flags[0]), Flagged([&] { return a > b; }, flags[1]),
      Flagged([&] { return a <= b; }, flags[2]), Flagged([&] { return a >= b; }, flags[3]),
      Flagged([&] { return a == b; }, flags[4])};
  for (int i = 0; i < 5; ++i) {
    // Every operator, == included, is held to the flags of FCOM, which raises invalid for quiet
    // NaNs as well as signalling ones.
    if (got[i] != expected[i] || flags[i] != hardFlags) {
      failures.push_back("compare " + std::to_string(i) + " " + Hex(a) + " " + Hex(b) +
                         ": software " + std::to_string(got[i]) + " flags " +
                         std::to_string(flags[i]) + ", x87 " + std::to_string(hard) + " flags " +
                         std::to_string(hardFlags));
      // One message for each pair is enough; the number in it is the index of the first operator
      // that differed.
      return;
    }
  }
}

// Takes one operand through the three narrowing operations. Both flag variables are overwritten by
// each step, so each comparison has to come before the next conversion.
void CheckStores(Extended a, std::vector<std::string>& failures) {
  std::uint8_t flags = 0;
  std::uint8_t hardFlags = 0;
  const float f = Flagged([&] { return a.ToFloat(); }, flags);
  const float hf = x87::ToFloat(a, hardFlags);
  // Compares bit patterns because == on floats would call two identical NaNs different and would
  // accept -0 for +0.
  if (std::bit_cast<std::uint32_t>(f) != std::bit_cast<std::uint32_t>(hf) || flags != hardFlags) {
    failures.push_back(
        "ToFloat " + Hex(a) + ": software " + std::to_string(std::bit_cast<std::uint32_t>(f)) +
        " flags " + std::to_string(flags) + ", x87 " +
        std::to_string(std::bit_cast<std::uint32_t>(hf)) + " flags " + std::to_string(hardFlags));
  }
  const double d = Flagged([&] { return a.ToDouble(); }, flags);
  const double hd = x87::ToDouble(a, hardFlags);
  if (std::bit_cast<std::uint64_t>(d) != std::bit_cast<std::uint64_t>(hd) || flags != hardFlags) {
    failures.push_back(
        "ToDouble " + Hex(a) + ": software " + std::to_string(std::bit_cast<std::uint64_t>(d)) +
        " flags " + std::to_string(flags) + ", x87 " +
        std::to_string(std::bit_cast<std::uint64_t>(hd)) + " flags " + std::to_string(hardFlags));
  }
  const std::int16_t i = Flagged([&] { return a.RoundToInt16(); }, flags);
  const std::int16_t hi = x87::RoundToInt16(a, hardFlags);
  if (i != hi || flags != hardFlags) {
    failures.push_back("RoundToInt16 " + Hex(a) + ": software " + std::to_string(i) + " flags " +
                       std::to_string(flags) + ", x87 " + std::to_string(hi) + " flags " +
                       std::to_string(hardFlags));
  }
}

// The float and the double are checked independently, so a caller interested in one can pass zero
// for the other. The messages print the inputs as decimal bit patterns: 1.0f appears as
// 1065353216.
void CheckWidening(float f, double d, std::vector<std::string>& failures) {
  std::uint8_t flags = 0;
  const Extended a = Flagged([&] { return Extended::FromFloat(f); }, flags);
  const x87::Result ha = x87::FromFloat(f);
  if (!Same(a, ha.value) || flags != ha.flags) {
    failures.push_back("FromFloat " + std::to_string(std::bit_cast<std::uint32_t>(f)) +
                       ": software " + Hex(a) + " flags " + std::to_string(flags) + ", x87 " +
                       Hex(ha.value) + " flags " + std::to_string(ha.flags));
  }
  const Extended b = Flagged([&] { return Extended::FromDouble(d); }, flags);
  const x87::Result hb = x87::FromDouble(d);
  if (!Same(b, hb.value) || flags != hb.flags) {
    failures.push_back("FromDouble " + std::to_string(std::bit_cast<std::uint64_t>(d)) +
                       ": software " + Hex(b) + " flags " + std::to_string(flags) + ", x87 " +
                       Hex(hb.value) + " flags " + std::to_string(hb.flags));
  }
}

std::string Joined(const std::vector<std::string>& failures) {
  std::string text;
  for (const std::string& f : failures) text += f + "\n";
  return text;
}

// Drives both the special-value loop and the parameterized test. A new operation must be added
// here as well as in Binary, Apply, Name and the suite's naming function, or it will go untested
// or unnamed.
constexpr x87::Op kOps[] = {x87::Op::kAdd, x87::Op::kSubtract, x87::Op::kMultiply,
                            x87::Op::kDivide};

TEST(ExtendedAgainstX87, EveryPairOfSpecialValues) {
  // Has to come before the first x87 operation: the special values raise exceptions, and an
  // unmasked one would trap and end the test program.
  x87::MaskAll();
  std::vector<std::string> failures;
  const std::vector<Extended> values = testing::SpecialValues();
  for (const Extended a : values) {
    CheckStores(a, failures);
    // The inner loop covers the whole list, so each pair is seen in both orders and each value
    // also meets itself. Order matters for subtraction, division and the comparisons.
    for (const Extended b : values) {
      for (const x87::Op op : kOps) CheckBinary(op, a, b, failures);
      CheckCompare(a, b, failures);
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " differences:\n" << Joined(failures);
}

TEST(ExtendedAgainstX87, WideningOfSpecialValues) {
  x87::MaskAll();
  std::vector<std::string> failures;
  // Given as bits because some of these can't be written as ordinary literals: 0x7F800001 is a
  // signalling NaN, 0x00000001 the smallest denormal.
  const std::uint32_t floats[] = {0x00000000, 0x80000000, 0x00000001, 0x007FFFFF, 0x00800000,
                                  0x7F7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0x7FC00001,
                                  0x7F800001, 0xFFBFFFFF, 0x80400000, 0x3F800000, 0x40C90FF9};
  const std::uint64_t doubles[] = {0,
                                   0x8000000000000000u,
                                   1,
                                   0x000FFFFFFFFFFFFFu,
                                   0x0010000000000000u,
                                   0x7FEFFFFFFFFFFFFFu,
                                   0x7FF0000000000000u,
                                   0xFFF0000000000000u,
                                   0x7FF8000000000000u,
                                   0x7FF0000000000001u,
                                   0xFFF7FFFFFFFFFFFFu,
                                   0x8008000000000000u,
                                   0x3FF0000000000000u};
  // Zero widens exactly and raises no flag, so a failure comes from the listed value and not from
  // its companion.
  for (const std::uint32_t f : floats) CheckWidening(std::bit_cast<float>(f), 0.0, failures);
  for (const std::uint64_t d : doubles) CheckWidening(0.0f, std::bit_cast<double>(d), failures);
  EXPECT_TRUE(failures.empty()) << Joined(failures);
}

// Products just below the smallest normal: tiny (and flagged) only when they stay below it
// after rounding.
TEST(ExtendedAgainstX87, TininessAfterRounding) {
  x87::MaskAll();
  std::vector<std::string> failures;
  // a is (1 + 2^-63) / 2, and b lies just under twice the smallest normal. Counting the smallest
  // normal as 2^64, b = 0x...FE gives 2^64 - 2^-62, which rounds to 2^64 at 64 bits and so isn't
  // tiny. b = 0x...FC gives just under 2^64 - 2, which rounds to 2^64 - 2 and stays tiny. A check
  // made before rounding would flag both.
  const Extended a = testing::Bits(false, 16382, 0x8000000000000001u);
  for (const std::uint64_t b : {0xFFFFFFFFFFFFFFFEu, 0xFFFFFFFFFFFFFFFCu, 0xFFFFFFFFFFFFFFFAu}) {
    CheckBinary(x87::Op::kMultiply, a, testing::Bits(false, 1, b), failures);
    // The negative product has the same magnitude, so its tininess must come out the same.
    CheckBinary(x87::Op::kMultiply, -a, testing::Bits(false, 1, b), failures);
  }
  EXPECT_TRUE(failures.empty()) << Joined(failures);
}

class RandomOperation : public ::testing::TestWithParam<x87::Op> {};

TEST_P(RandomOperation, AgreesOnRandomPairs) {
  const x87::Op op = GetParam();
  // The second argument runs from 10 to 13 over the operations, and the other random tests pass
  // 20, 30 and 40, so no two of them share a number. MaskAll is handed over instead of being
  // called here because the control word is per thread.
  const std::vector<std::string> failures = testing::RunParallel(
      kRandomCount, 10 + static_cast<std::uint64_t>(op),
      [op](Operands& operands, std::vector<std::string>& f) {
        const auto [a, b] = operands.Pair();
        CheckBinary(op, a, b, f);
      },
      x87::MaskAll);
  EXPECT_TRUE(failures.empty()) << Joined(failures);
}

INSTANTIATE_TEST_SUITE_P(Operations, RandomOperation, ::testing::ValuesIn(kOps),
                         [](const ::testing::TestParamInfo<x87::Op>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique, so the symbols from Name can't
                           // serve.
                           switch (param.param) {
                             case x87::Op::kAdd:
                               return std::string("Add");
                             case x87::Op::kSubtract:
                               return std::string("Subtract");
                             case x87::Op::kMultiply:
                               return std::string("Multiply");
                             case x87::Op::kDivide:
                               return std::string("Divide");
                           }
                           return std::string("Unknown");
                         });

TEST(ExtendedAgainstX87, ComparesRandomPairs) {
  const std::vector<std::string> failures = testing::RunParallel(
      kRandomCount, 20,
      [](Operands& operands, std::vector<std::string>& f) {
        // Each pair is compared once on the x87 and five times in software, so one draw covers all
        // the operators.
        const auto [a, b] = operands.Pair();
        CheckCompare(a, b, f);
      },
      x87::MaskAll);
  EXPECT_TRUE(failures.empty()) << Joined(failures);
}

TEST(ExtendedAgainstX87, StoresAndRoundsRandomValues) {
  const std::vector<std::string> failures = testing::RunParallel(
      kRandomCount, 30,
      [](Operands& operands, std::vector<std::string>& f) {
        Extended a = operands.Next();
        // Values of pixel size, for the 16-bit rounding's ties and its negatives.
        if (operands.Below(4) == 0) a = operands.Around(16383 + 8, 10);
        CheckStores(a, f);
      },
      x87::MaskAll);
  EXPECT_TRUE(failures.empty()) << Joined(failures);
}

TEST(ExtendedAgainstX87, WidensRandomBitPatterns) {
  const std::vector<std::string> failures = testing::RunParallel(
      kRandomCount, 40,
      [](Operands& operands, std::vector<std::string>& f) {
        // The double uses all 64 bits and the float the upper 32, so one draw feeds both. Raw
        // patterns also reach NaNs: 0x7FF0000000000001 is a signalling NaN as a double, while its
        // upper half, 0x7FF00000, is a quiet NaN as a float.
        const std::uint64_t bits = operands.Next64();
        CheckWidening(std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32)),
                      std::bit_cast<double>(bits), f);
      },
      x87::MaskAll);
  EXPECT_TRUE(failures.empty()) << Joined(failures);
}

#else

TEST(ExtendedAgainstX87, NeedsAnX87) {
  // Reports a skip, so that a run without the hardware comparison is visible and not mistaken for
  // a pass.
  GTEST_SKIP() << "no x87 on this processor: the fixed vectors check the arithmetic";
}

#endif

}  // namespace
}  // namespace morvane::extended
