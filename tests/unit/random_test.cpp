/*
 * Checks a random number generator with a 24-bit state and the clock arithmetic that feeds its
 * reseeding. A clock reading becomes hundredths since midnight, then binary32 seconds, then a
 * 16-bit word that replaces the upper part of the state; a draw is the state divided by 2^24.
 * Known sequences are compared exactly, and the full period and each reading of the day are
 * checked exhaustively.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "random/clock.h"
#include "random/generator.h"

namespace morvane::random {
namespace {

constexpr float Over24(std::uint32_t n) {
  return static_cast<float>(n) / 16777216.0f;
}

TEST(Generator, FreshStateDrawnFiveTimes) {
  Generator g;
  EXPECT_EQ(g.state(), 0x050000u);
  const std::uint32_t states[] = {0xB49EC3, 0x888E7A, 0x945B55, 0x4A20C4, 0x4D4C77};
  for (std::uint32_t expected : states) {
    EXPECT_EQ(g.NextRandom(1.0f), Over24(expected));
    EXPECT_EQ(g.state(), expected);
  }
}

TEST(Generator, LowByteRunsItsOwnCycle) {
  const std::uint8_t cycle[] = {0x00, 0xC3, 0x7A, 0x55, 0xC4, 0x77,
                                0x5E, 0xA9, 0xC8, 0x6B, 0x82, 0x3D};
  // The upper bits differ from a fresh generator's, yet the low bytes C3, 7A, 55, C4, 77 match
  // those in the test above, because the next low byte depends on the current one alone.
  std::uint32_t state = 0x123400;
  for (std::uint8_t low : cycle) {
    EXPECT_EQ(state & 0xFF, low);
    state = Advance(state);
  }
}

TEST(Generator, FullPeriod) {
  std::uint32_t state = kInitialState;
  std::uint32_t steps = 0;
  // If the start never comes back, the bound ends the loop at 2^24 + 1 steps and the check below
  // fails. A first return after exactly 2^24 steps means that each 24-bit state is visited once.
  do {
    state = Advance(state);
    ++steps;
  } while (state != kInitialState && steps <= (1u << 24));
  EXPECT_EQ(steps, 1u << 24);
}

TEST(Generator, ArgumentClasses) {
  Generator g;
  // The word 0x58E5 replaces the upper 16 bits and the low byte 0x00 stays, giving 0x58E500, which
  // is 5825792.
  g.Reseed(43200.0);
  EXPECT_EQ(g.state(), 0x58E500u);
  EXPECT_EQ(g.NextRandom(0.0f), 5825792.0f / 16777216.0f);
  EXPECT_EQ(g.NextRandom(0.0f), 0.3472442626953125f);  // zero twice: no advance
  // The smallest positive subnormals have the upper 16 bits clear: they count as zero.
  EXPECT_EQ(g.NextRandom(std::bit_cast<float>(0x0000FFFFu)), 0.3472442626953125f);
  EXPECT_EQ(g.NextRandom(1.0f), Over24(9236419));
  EXPECT_EQ(g.NextRandom(std::bit_cast<float>(0x00010000u)), Over24(Advance(9236419)));

  // Negative: the previous state plays no part.
  for (std::uint32_t before : {0u, 0x123456u, 0xFFFFFFu}) {
    g.set_state(before);
    EXPECT_EQ(g.NextRandom(-1.0f), Over24(3758214)) << before;
    EXPECT_EQ(g.state(), 0x395886u);
  }
  // Negative zero has its sign bit set, so its upper 16 bits are 0x8000: it sets a new state,
  // where +0 would have left 0x395886 in place.
  g.NextRandom(-0.0f);
  EXPECT_EQ(g.state(), 0x659D43u);
  EXPECT_EQ(g.NextRandom(0.0f), Over24(6659395));
}

TEST(Generator, DrawExtremes) {
  Generator g;
  g.set_state(0xCDF641);
  EXPECT_EQ(g.NextRandom(1.0f), 0.0f);
  g.set_state(0xC4C4EC);
  const float largest = g.NextRandom(1.0f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(largest), 0x3F7FFFFFu);
  EXPECT_LT(largest, 1.0f);
}

TEST(Generator, ReseedKeepsLowByte) {
  Generator g;
  g.set_state(0xABCDEF);
  g.Reseed(0.0);
  EXPECT_EQ(g.state(), 0x0000EFu);
  EXPECT_EQ(ReseedWord(43200.0), 0x58E5);
}

TEST(Generator, ReseedThenDrawWithOneClockReading) {
  Generator g;
  const float draws[] = {Over24(0x8CEFC3), Over24(0x77B97A), Over24(0x3F5655)};
  for (float expected : draws) {
    g.Reseed(43200.0);
    EXPECT_EQ(g.NextRandom(1.0f), expected);
  }
  // 257 pairs with an unchanged reading: draw 257 equals draw 1.
  Generator h;
  // Each reseed restores the upper 16 bits, so only the low byte differs between pairs. It steps
  // through all 256 values, so pair 257 starts as pair 1 did.
  h.Reseed(43200.0);
  const float first = h.NextRandom(1.0f);
  float last = first;
  for (int i = 2; i <= 257; ++i) {
    h.Reseed(43200.0);
    last = h.NextRandom(1.0f);
  }
  EXPECT_EQ(last, first);
}

struct TimeCase {
  ClockReading reading;
  float seconds;
  std::uint16_t word;
};

TEST(TimeOfDay, Examples) {
  const TimeCase cases[] = {
      {{12, 0, 0, 0}, 43200.0f, 0x58E5},
      {{12, 0, 0, 5}, 43200.05078125f, 0x58E4},
      {{12, 0, 0, 11}, 43200.109375f, 0x58E6},
      {{18, 12, 16, 0}, 65536.0f, 0x40F0},
      {{18, 12, 16, 5}, 65536.046875f, 0x40F0},
      {{23, 59, 59, 99}, 86399.9921875f, 0},
      {{0, 0, 0, 0}, 0.0f, 0},
  };
  for (const TimeCase& c : cases) {
    const float t = TimeOfDayFromReading(c.reading);
    EXPECT_EQ(t, c.seconds) << int{c.reading.hours} << ":" << int{c.reading.minutes};
    // A word of 0 in the table means not checked here; midnight's real word of 0 has its own check
    // below.
    if (c.word != 0) {
      EXPECT_EQ(ReseedWord(static_cast<double>(t)), c.word);
    }
  }
  EXPECT_EQ(std::bit_cast<std::uint32_t>(TimeOfDayFromReading({12, 0, 0, 0})), 0x4728C000u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(43200.0f)), 0x40E5180000000000u);
  EXPECT_EQ(ReseedWord(0.0), 0);
}

// The one rounding of hundredths / 100, checked for every reading of the day: no other binary32
// value lies nearer the exact quotient. t * 100 - h is exact at 64-bit significand for every float
// here.
TEST(TimeOfDay, EveryReadingRoundsOnce) {
  auto error = [](float t, std::uint32_t h) {
    return std::fabs(static_cast<long double>(t) * 100.0L - static_cast<long double>(h));
  };
  for (std::uint32_t h = 0; h < kHundredthsPerDay; ++h) {
    const float t = TimeOfDayFromHundredths(h);
    const long double e = error(t, h);
    // The comparison is strict on both sides, so a neighbour at equal distance would fail too.
    ASSERT_LT(e, error(std::nextafter(t, 1e9f), h)) << h;
    ASSERT_LT(e, error(std::nextafter(t, -1e9f), h)) << h;
  }
}

TEST(TimeOfDay, ReadingRoundTrip) {
  EXPECT_EQ(HundredthsSinceMidnight({23, 59, 59, 99}), kHundredthsPerDay - 1);
  const ClockReading r = ReadingFromHundredths(HundredthsSinceMidnight({18, 12, 16, 5}));
  EXPECT_EQ(r.hours, 18);
  EXPECT_EQ(r.minutes, 12);
  EXPECT_EQ(r.seconds, 16);
  EXPECT_EQ(r.hundredths, 5);
  // One past the day's last hundredth wraps to midnight.
  EXPECT_EQ(HundredthsSinceMidnight(ReadingFromHundredths(kHundredthsPerDay)), 0u);
}

}  // namespace
}  // namespace morvane::random
