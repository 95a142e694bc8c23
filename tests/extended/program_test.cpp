// The program's numbers on both arithmetics: every launch point of the 2^24 draws, the window
// scales, the window mapping at its rounding ties, and the escape test's sums nearest 10000.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extended/extended.h"
#include "tests/extended/operands.h"
#include "tests/extended/x87.h"

namespace morvane::extended {
namespace {

#if MORVANE_HAVE_X87

using testing::Hex;
using testing::Same;

// Held as binary32, so both arithmetics start from the same rounded constant. A draw lies in [0,
// 1), which puts the angle between 0 and about one full turn.
constexpr float kAngleScale = 6.2832f;
constexpr float kRadius = 100.0f;

// One launch as a pair of binary32 coordinates. The angle is kept so that the test can take the
// cosine and sine again at 64 bits and compare them before they are narrowed.
struct LaunchPoint {
  float angle;
  float x;
  float y;
  std::uint8_t flags;
};

// The sticky flags are cleared first and read last, so the returned flags cover this launch alone,
// from the angle's product to the narrowing of y.
LaunchPoint SoftwareLaunch(std::uint32_t k) {
  ClearStickyFlags();
  // Exact, since k is below 2^24 and fits a binary32 significand: k = 4194304 gives 0.25. The draw
  // itself therefore raises no flag.
  const float draw = static_cast<float>(k) * 0x1p-24f;
  // The product of two 24-bit significands needs at most 48 bits and is exact in the extended
  // format, so the one rounding here is ToFloat's.
  const float angle = (Extended::FromFloat(draw) * Extended::FromFloat(kAngleScale)).ToFloat();
  const CosSinPair cs = CosSin(angle);
  const float x = (cs.cos * Extended::FromFloat(kRadius)).ToFloat();
  const float y = (cs.sin * Extended::FromFloat(kRadius)).ToFloat();
  return LaunchPoint{angle, x, y, StickyFlags()};
}

// As the program computes it on the x87: the C library's 64-bit-significand cosine and sine.
LaunchPoint X87Launch(std::uint32_t k) {
  // Must stay the same expression as in SoftwareLaunch: the two are compared bit for bit, and a
  // different draw would show up as an arithmetic difference.
  const float draw = static_cast<float>(k) * 0x1p-24f;
  const auto angle =
      static_cast<float>(static_cast<long double>(draw) * static_cast<long double>(kAngleScale));
  // kRadius is promoted to long double, so the product keeps the 64-bit significand and is
  // narrowed once, by the cast, as on the software side.
  const auto x = static_cast<float>(std::cos(static_cast<long double>(angle)) * kRadius);
  const auto y = static_cast<float>(std::sin(static_cast<long double>(angle)) * kRadius);
  // The flags stay 0 because they are not gathered here; the test checks the software flags
  // against a fixed expectation instead.
  return LaunchPoint{angle, x, y, 0};
}

// The C library's 64-bit cosine and sine are a last bit off for about 5% of the draws, and the
// software ones correctly rounded; no draw's binary32 launch point moves by it.
TEST(LaunchPoints, EveryDrawAgreesWithTheX87) {
  constexpr std::uint32_t kDraws = 1u << 24;
  constexpr unsigned kThreads = 8;
  std::mutex mutex;
  std::vector<std::string> failures;
  std::atomic<std::uint32_t> cosDifferences{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Counted per thread and added to the atomic once at the end, so that the threads do not
      // contend for it on each draw.
      std::uint32_t localDifferences = 0;
      // Thread t takes draws t, t + 8, t + 16 and so on, so the eight threads together cover each
      // draw exactly once.
      for (std::uint32_t k = t; k < kDraws; k += kThreads) {
        const LaunchPoint soft = SoftwareLaunch(k);
        const LaunchPoint hard = X87Launch(k);
        const auto a = static_cast<long double>(hard.angle);
        // A difference here is counted and does not fail the test. A draw counts once even when
        // both its cosine and its sine differ. The launch's flags were already copied into soft,
        // so these extra calls cannot disturb them.
        if (!Same(Cos(soft.angle), x87::FromNative(std::cos(a))) ||
            !Same(Sin(soft.angle), x87::FromNative(std::sin(a)))) {
          ++localDifferences;
        }
        // Comparing bit patterns also tells +0 from -0, which == would treat as equal.
        const bool same =
            std::bit_cast<std::uint32_t>(soft.angle) == std::bit_cast<std::uint32_t>(hard.angle) &&
            std::bit_cast<std::uint32_t>(soft.x) == std::bit_cast<std::uint32_t>(hard.x) &&
            std::bit_cast<std::uint32_t>(soft.y) == std::bit_cast<std::uint32_t>(hard.y);
        // Every launch but the first (draw 0: angle 0, exactly (100, 0)) is inexact, and nothing
        // else.
        if (!same || soft.flags != (k == 0 ? 0 : kPrecision)) {
          char text[160];
          std::snprintf(text, sizeof text, "draw %u: software %a %a %a flags %u, x87 %a %a %a", k,
                        static_cast<double>(soft.angle), static_cast<double>(soft.x),
                        static_cast<double>(soft.y), soft.flags, static_cast<double>(hard.angle),
                        static_cast<double>(hard.x), static_cast<double>(hard.y));
          // The failure list is shared by the threads, so both the size check and the insertion
          // need the lock. The list stops at 20 entries, but the loops run on.
          const std::lock_guard<std::mutex> lock(mutex);
          if (failures.size() < 20) failures.push_back(text);
        }
      }
      cosDifferences += localDifferences;
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string text;
  for (const std::string& f : failures) text += f + "\n";
  EXPECT_TRUE(failures.empty()) << text;
  // The library's 64-bit values themselves may be a last bit off; the launch point is not.
  RecordProperty("draws whose 64-bit cosine or sine differs from the library's",
                 static_cast<int>(cosDifferences.load()));
  std::printf("draws whose 64-bit cosine or sine differs from the library's: %u\n",
              cosDifferences.load());
}

// A chain of x87 operations, with the flags of all of them.
struct X87Chain {
  // Gathers flags by OR, as the x87's status word does, so that one value can be compared with the
  // software's sticky flags after a whole computation.
  std::uint8_t flags = 0;
  Extended Load(float value) { return Flag(x87::FromFloat(value)); }
  Extended Load(double value) { return Flag(x87::FromDouble(value)); }
  // Loads pass through here too, because widening a value can itself raise a flag, as a subnormal
  // does on the x87.
  Extended Flag(const x87::Result& r) {
    flags = static_cast<std::uint8_t>(flags | r.flags);
    return r.value;
  }
  Extended Do(x87::Op op, Extended a, Extended b) {
    const x87::Result r = x87::Binary(op, a, b);
    flags = static_cast<std::uint8_t>(flags | r.flags);
    return r.value;
  }
};

struct Window {
  float left;
  float right;
  float bottom;
  float top;
};

// The program's window first.
constexpr Window kWindows[] = {
    {-99.0f, 219.0f, -99.0f, 100.0f},
    {0.0f, 639.0f, 0.0f, 349.0f},
    {-1.0f, 1.0f, -1.0f, 1.0f},
    {0.1f, 0.2f, -0.3f, 0.7f},
    {-3.4028235e38f, 3.4028235e38f, -1e-38f, 1e-38f},
    {0.0f, 1.4e-45f, 1.0f, 1.0000001f},
    {3.5f, 10.25f, -1000.0f, 1000.0f},
    {-6.2832f, 6.2832f, 99.0f, 100.0f},
    {1e30f, 1.0000001e30f, 7.0f, 7.0000005f},
};

// Pixels per window unit on both axes, stored as binary64; SoftwarePixel and X87Pixel take these
// stored values, not the longer quotients.
struct Scales {
  double x;
  double y;
  std::uint8_t flags;
};

Scales SoftwareScales(const Window& w) {
  ClearStickyFlags();
  const Extended columns = Extended::FromDouble(639.0);
  const Extended rows = Extended::FromDouble(349.0);
  // The subtraction and the division both run in the extended format, and rounding to binary64
  // comes last. Narrowing the width earlier would round at another place and could change the last
  // bit.
  const double x =
      (columns / (Extended::FromDouble(w.right) - Extended::FromDouble(w.left))).ToDouble();
  const double y =
      (rows / (Extended::FromDouble(w.top) - Extended::FromDouble(w.bottom))).ToDouble();
  return Scales{x, y, StickyFlags()};
}

Scales X87Scales(const Window& w) {
  X87Chain chain;
  const Extended columns = chain.Load(639.0);
  const Extended rows = chain.Load(349.0);
  const Extended width = chain.Do(x87::Op::kSubtract, chain.Load(static_cast<double>(w.right)),
                                  chain.Load(static_cast<double>(w.left)));
  const Extended height = chain.Do(x87::Op::kSubtract, chain.Load(static_cast<double>(w.top)),
                                   chain.Load(static_cast<double>(w.bottom)));
  // Kept apart from the chain and merged after each store, so the flags of the first conversion
  // are held even if the second one overwrites this variable.
  std::uint8_t storeFlags = 0;
  const double x = x87::ToDouble(chain.Do(x87::Op::kDivide, columns, width), storeFlags);
  chain.flags = static_cast<std::uint8_t>(chain.flags | storeFlags);
  const double y = x87::ToDouble(chain.Do(x87::Op::kDivide, rows, height), storeFlags);
  chain.flags = static_cast<std::uint8_t>(chain.flags | storeFlags);
  return Scales{x, y, chain.flags};
}

TEST(WindowScales, AgreeWithTheX87) {
  x87::MaskAll();
  for (const Window& w : kWindows) {
    const Scales soft = SoftwareScales(w);
    const Scales hard = X87Scales(w);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(soft.x), std::bit_cast<std::uint64_t>(hard.x)) << w.left;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(soft.y), std::bit_cast<std::uint64_t>(hard.y))
        << w.bottom;
    EXPECT_EQ(soft.flags, hard.flags) << w.left << " " << w.bottom;
  }
  // The program's own: 639/318 and 349/199.
  const Scales program = SoftwareScales(kWindows[0]);
  // Fixed bit patterns catch an error that both sides might share, which the comparison above
  // would let through.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(program.x), 0x400013521CFB2B79u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(program.y), 0x3FFC0F6FEB6AC61Cu);
}

TEST(WindowScales, AgreeWithTheX87OnRandomWindows) {
  x87::MaskAll();
  testing::Operands operands(50);
  for (int i = 0; i < 100000; ++i) {
    // Half of the edges are moderate, below 2000 in magnitude; the other half are raw bit
    // patterns, which may be huge, subnormal, infinite or NaN.
    const auto edge = [&] {
      const auto bits = static_cast<std::uint32_t>(operands.Next64());
      // Clearing bit 30 removes the top bit of the exponent field, so the field is at most 127 and
      // can never be the one for infinity or NaN.
      const float f = std::bit_cast<float>(bits & 0xBFFFFFFFu);  // finite, below 2^1
      return operands.Below(2) == 0 ? f * 1000.0f : std::bit_cast<float>(bits);
    };
    // Braces evaluate the four calls from left to right, so the fixed seed gives the same windows
    // with every compiler.
    Window w{edge(), edge(), edge(), edge()};
    // A quarter of the windows get neighbouring floats as left and right, the narrowest width
    // there is, where the subtraction cancels almost completely.
    if (operands.Below(4) == 0) w.right = std::nextafter(w.left, 1e38f);
    // Infinite and NaN edges are dropped, and so are equal edges, which would make a width or
    // height of zero and a division by it.
    if (!std::isfinite(w.left) || !std::isfinite(w.right) || !std::isfinite(w.bottom) ||
        !std::isfinite(w.top) || w.left == w.right || w.bottom == w.top) {
      continue;
    }
    const Scales soft = SoftwareScales(w);
    const Scales hard = X87Scales(w);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(soft.x), std::bit_cast<std::uint64_t>(hard.x))
        << std::hexfloat << w.left << " " << w.right;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(soft.y), std::bit_cast<std::uint64_t>(hard.y))
        << std::hexfloat << w.bottom << " " << w.top;
    ASSERT_EQ(soft.flags, hard.flags)
        << std::hexfloat << w.left << " " << w.right << " " << w.bottom << " " << w.top;
  }
}

// (coordinate - edge) * scale, rounded to 16 bits, on both.
std::int16_t SoftwarePixel(float coordinate, double edge, double scale, bool fromTop,
                           std::uint8_t& flags) {
  ClearStickyFlags();
  const Extended c = Extended::FromFloat(coordinate);
  const Extended e = Extended::FromDouble(edge);
  // Rows count downwards from the top edge, so the vertical axis subtracts the coordinate from the
  // edge: in the program's window y = 100 gives row 0 and y = -99 gives row 349.
  const Extended difference = fromTop ? e - c : c - e;
  const std::int16_t pixel = (difference * Extended::FromDouble(scale)).RoundToInt16();
  flags = StickyFlags();
  return pixel;
}

std::int16_t X87Pixel(float coordinate, double edge, double scale, bool fromTop,
                      std::uint8_t& flags) {
  X87Chain chain;
  const Extended c = chain.Load(coordinate);
  const Extended e = chain.Load(edge);
  const Extended difference =
      fromTop ? chain.Do(x87::Op::kSubtract, e, c) : chain.Do(x87::Op::kSubtract, c, e);
  // The scale is loaded through the chain as well, so a flag raised by its widening is part of the
  // result.
  const Extended product = chain.Do(x87::Op::kMultiply, difference, chain.Load(scale));
  std::uint8_t roundFlags = 0;
  const std::int16_t pixel = x87::RoundToInt16(product, roundFlags);
  flags = static_cast<std::uint8_t>(chain.flags | roundFlags);
  return pixel;
}

// Every coordinate within 8 ulps of a place where the mapping gives an exact half, from 200
// pixels before the window's edge to 200 after it, on both axes of each window.
TEST(WindowMapping, AgreesWithTheX87AtEveryRoundingTie) {
  x87::MaskAll();
  int checked = 0;
  int exactTies = 0;
  for (const Window& w : kWindows) {
    const Scales scales = SoftwareScales(w);
    for (const bool vertical : {false, true}) {
      const double edge = vertical ? w.top : w.left;
      const double scale = vertical ? scales.y : scales.x;
      const int pixels = vertical ? 349 : 639;
      // The loop below divides by the scale to find the ties, so an infinite or zero scale has no
      // usable coordinates.
      if (!std::isfinite(scale) || scale == 0.0) continue;
      for (int n = -200; n <= pixels + 200; ++n) {
        // Runs the mapping backwards from pixel n + 0.5. In the program's window n = 0 gives 0.5 *
        // 318 / 639, about 0.2488, so the tie lies near x = -98.7512.
        const double offset = (n + 0.5) / scale;
        const auto tie = static_cast<float>(vertical ? edge - offset : edge + offset);
        float c = tie;
        // The tie was rounded to binary32 and may miss the true half, so the scan starts 8 floats
        // back and visits 17 values.
        for (int i = 0; i < 8; ++i) c = std::nextafter(c, -3e38f);
        for (int i = 0; i <= 16; ++i, c = std::nextafter(c, 3e38f)) {
          std::uint8_t softFlags = 0;
          std::uint8_t hardFlags = 0;
          const std::int16_t soft = SoftwarePixel(c, edge, scale, vertical, softFlags);
          const std::int16_t hard = X87Pixel(c, edge, scale, vertical, hardFlags);
          ASSERT_EQ(soft, hard) << std::hexfloat << c << " window " << w.left << " " << w.bottom;
          ASSERT_EQ(softFlags, hardFlags) << std::hexfloat << c;
          ++checked;
          // Recomputed natively just to count ties; the comparison above does not depend on it.
          const long double product =
              (vertical ? edge - static_cast<long double>(c) : c - static_cast<long double>(edge)) *
              static_cast<long double>(scale);
          // Taking the floor makes this work for negative products too: -2.5 - (-3) is 0.5.
          if (product - std::floor(product) == 0.5L) ++exactTies;
        }
      }
    }
  }
  // Guards against passing with little tested. With no axis skipped the loops check 9 * (1040 +
  // 750) * 17 = 273870 coordinates.
  EXPECT_GT(checked, 100000);
  EXPECT_GT(exactTies, 1000);
}

// The program's window: every exact tie among coordinates of 1/1024 steps, both axes.
TEST(WindowMapping, AgreesWithTheX87OnAFineGrid) {
  x87::MaskAll();
  const Scales scales = SoftwareScales(kWindows[0]);
  for (int i = -240 * 1024; i <= 240 * 1024; ++i) {
    // Exact, as i stays far below 2^24 and the divisor is a power of two. The grid runs from -240
    // to 240, past the window on every side.
    const float c = static_cast<float>(i) / 1024.0f;
    for (const bool vertical : {false, true}) {
      // These are the top and left edges of kWindows[0] written out; they must change with it,
      // since the scales come from there.
      const double edge = vertical ? 100.0 : -99.0;
      const double scale = vertical ? scales.y : scales.x;
      std::uint8_t softFlags = 0;
      std::uint8_t hardFlags = 0;
      ASSERT_EQ(SoftwarePixel(c, edge, scale, vertical, softFlags),
                X87Pixel(c, edge, scale, vertical, hardFlags))
          << c;
      ASSERT_EQ(softFlags, hardFlags) << c;
    }
  }
}

// x*x + y*y > 10000 with the squares and the sum at 64-bit significand.
bool SoftwareEscapes(float x, float y, std::uint8_t& flags, Extended& sum) {
  ClearStickyFlags();
  const Extended wx = Extended::FromFloat(x);
  const Extended wy = Extended::FromFloat(y);
  // Squares of binary32 values need at most 48 bits and are exact here, so the sum is the one step
  // that may round.
  sum = wx * wx + wy * wy;
  // Strictly greater: (60, 80) sums to exactly 10000 and has not escaped.
  const bool escapes = sum > Extended::FromFloat(10000.0f);
  flags = StickyFlags();
  return escapes;
}

bool X87Escapes(float x, float y, std::uint8_t& flags, Extended& sum) {
  X87Chain chain;
  const Extended wx = chain.Load(x);
  const Extended wy = chain.Load(y);
  sum = chain.Do(x87::Op::kAdd, chain.Do(x87::Op::kMultiply, wx, wx),
                 chain.Do(x87::Op::kMultiply, wy, wy));
  std::uint8_t compareFlags = 0;
  const int order = x87::Compare(sum, chain.Load(10000.0f), compareFlags);
  flags = static_cast<std::uint8_t>(chain.flags | compareFlags);
  // Only an order of 1 counts as escaped, which has to agree with the strict comparison in
  // SoftwareEscapes.
  return order == 1;
}

// For x across the circle, every y within 4 ulps of the circle; and the lattice points on it.
TEST(EscapeTest, AgreesWithTheX87NearTheCircle) {
  x87::MaskAll();
  int onCircle = 0;
  // An ASSERT inside this lambda leaves the lambda alone, so after a failure the loops carry on
  // with the next point.
  const auto check = [&](float x, float y) {
    std::uint8_t softFlags = 0;
    std::uint8_t hardFlags = 0;
    Extended softSum;
    Extended hardSum;
    const bool soft = SoftwareEscapes(x, y, softFlags, softSum);
    const bool hard = X87Escapes(x, y, hardFlags, hardSum);
    ASSERT_EQ(soft, hard) << std::hexfloat << x << " " << y;
    ASSERT_TRUE(Same(softSum, hardSum)) << Hex(softSum) << " " << Hex(hardSum);
    ASSERT_EQ(softFlags, hardFlags) << std::hexfloat << x << " " << y;
    if (Same(softSum, Extended::FromFloat(10000.0f))) ++onCircle;
  };
  for (int i = 0; i <= 400000; ++i) {
    // Launch-like coordinates and lattice steps from them: fractions of every size.
    const float x = static_cast<float>(-101.0 + 202.0 * i / 400000.0);
    // Clamped at zero because x runs to 101 on both sides, beyond the circle, where the root's
    // argument would be negative.
    const double yExact = std::sqrt(std::fmax(0.0, 10000.0 - static_cast<double>(x) * x));
    float y = static_cast<float>(yExact);
    for (int k = 0; k < 4; ++k) y = std::nextafter(y, -1.0f);
    for (int k = 0; k <= 8; ++k, y = std::nextafter(y, 1e9f)) {
      check(x, y);
      // The same point turned by a quarter, so the finely stepped coordinate is tried in the x
      // position as well.
      check(-y, x);
    }
  }
  for (int x = -100; x <= 100; ++x) {
    for (int y = -101; y <= 101; ++y) {
      // Integer arithmetic picks the points exactly: (60, 80) lies on the circle, and (100, 1),
      // with 10001, just outside it.
      if (std::abs(x * x + y * y - 10000) <= 2) check(static_cast<float>(x), static_cast<float>(y));
    }
  }
  // The lattice loop alone supplies 4 + 8 + 8 = 20 such points; a lower count would mean that the
  // case of equality is hardly exercised.
  EXPECT_GE(onCircle, 12);  // (0, 100), (60, 80), (28, 96) and their reflections
}

#else

// Stands in for the comparisons where there is no x87, so that the run reports them as skipped.
TEST(ProgramNumbersAgainstX87, NeedsAnX87) {
  GTEST_SKIP() << "no x87 on this processor";
}

#endif

}  // namespace
}  // namespace morvane::extended
