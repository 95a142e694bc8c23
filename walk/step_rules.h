// The step's rules (lines 60 to 170): the moves, their thresholds and the escape bound, with the
// shortcuts that decide each rule exactly as the listing's 64-bit-significand arithmetic does.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "display/world_point.h"

namespace morvane::walk {
namespace program {

inline constexpr float kEscapeBound = 10000.0f;
inline constexpr std::array<float, 7> kStepThresholds = {
    0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.825f};  // 0.825, not 0.875

static_assert(std::bit_cast<std::uint32_t>(kStepThresholds[6]) == 0x3F533333);
static_assert(std::bit_cast<std::uint32_t>(kEscapeBound) == 0x461C4000);

// Each step rule's line and move: east, north-east, north, north-west, west, south-west, south
// and south-east.
inline constexpr std::array<std::uint16_t, 8> kStepLines = {60, 70, 80, 90, 100, 110, 120, 130};
inline constexpr std::array<std::int8_t, 8> kStepDx = {+1, +1, 0, -1, -1, -1, 0, +1};
inline constexpr std::array<std::int8_t, 8> kStepDy = {0, +1, +1, +1, 0, -1, -1, -1};

}  // namespace program

// A move's coordinate update: coordinate + unit (unit -1, 0 or +1) at 64-bit significand, rounded
// to binary32 by the store.
inline float AddUnit(float coordinate, int unit) {
  // A walker coordinate is never -0 (a launch point is never exactly 0 where a move could
  // follow with -0) and is 0 or at least 1e-6 in magnitude, so coordinate + unit is exact at
  // 64-bit significand and the store's one rounding is binary32 addition's. Adding 0 changes
  // nothing.
  return coordinate + static_cast<float>(unit);
}

// The rule of lines 60 to 130 that moves the walker for a draw of state / 2^24: how many of the
// thresholds the draw has reached, 0 (line 60's east) to 7 (line 130's south-east).
inline std::size_t StepRule(std::uint32_t state) {
  // The draw is state / 2^24 exactly, and each threshold is a multiple of 2^-24: the draw reaches a
  // threshold exactly when the state reaches its multiple. The first six are 1/8 to 6/8, whose
  // multiples are those of 2^21; the seventh is 0xD33333.
  static_assert([] {
    for (std::size_t i = 0; i < 6; ++i) {
      if (program::kStepThresholds[i] * 16777216.0f != static_cast<float>((i + 1) << 21))
        return false;
    }
    return program::kStepThresholds[6] * 16777216.0f == static_cast<float>(0xD33333);
  }());
  // min(state >> 21, 6) without a branch: the eighth of 2^24 that state >> 21 names, less one
  // at 7/8 and above.
  return (state >> 21) - (state >= 7u << 21 ? 1u : 0u) + (state >= 0xD33333u ? 1u : 0u);
}

// The escape test of line 170: x^2 + y^2 > 10000, the squares and their sum kept at 64-bit
// significand. EscapesCircle takes a binary64 shortcut where it provably decides the same way.
// The extended form is kept out of line: the x87's arithmetic takes its operands from memory, and
// inlined it kept the walker's coordinates there.
template <typename Arithmetic>
[[gnu::noinline]] bool EscapesCircleExtended(display::WorldPoint walker) {
  using A = Arithmetic;
  const auto x = A::Widen(walker.x);
  const auto y = A::Widen(walker.y);
  return x * x + y * y > A::Widen(program::kEscapeBound);
}

template <typename Arithmetic>
bool EscapesCircle(display::WorldPoint walker) {
  // The square of a binary32 is exact in binary64 as at 64-bit significand; the binary64 sum lies
  // within 2^-53 of the exact one (below 3e-12 between 5,000 and 20,000), so outside 1e-8 of the
  // bound it decides as the extended sum does.
  const double x = walker.x;
  const double y = walker.y;
  const double sum = x * x + y * y;
  if (sum < 5000.0) return false;
  if (sum > 20000.0) return true;
  if (std::fabs(sum - 10000.0) > 1e-8) return sum > 10000.0;
  return EscapesCircleExtended<Arithmetic>(walker);
}

}  // namespace morvane::walk
