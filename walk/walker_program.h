// The walker program: the numbered lines of the demonstration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "display/surface.h"
#include "display/world_point.h"
#include "frame/statement_check.h"
#include "random/clock.h"
#include "random/generator.h"

namespace morvane::walk {

// The walker's position followed by its trail, newest first, kept as a ring: entry 0 is the newest,
// and Push makes every entry one older, without moving any, and sets entry 0.
template <typename Point>
class TrailRing {
 public:
  const Point& operator[](std::size_t entry) const { return points_[Index(entry)]; }
  Point& operator[](std::size_t entry) { return points_[Index(entry)]; }
  void Push(const Point& newest) {
    newest_ = (newest_ + kCapacity - 1) % kCapacity;
    points_[newest_] = newest;
  }

 private:
  static constexpr std::size_t kCapacity = 8;  // at least the six entries line 183 plots
  std::size_t Index(std::size_t entry) const { return (newest_ + entry) % kCapacity; }

  std::array<Point, kCapacity> points_{};
  std::size_t newest_ = 0;
};

inline constexpr std::size_t kTrailSlots = 5;

// The program's variables, all binary32, zero when the routine starts.
struct ProgramVariables {
  display::WorldPoint walker{};
  // Slots 1 to 5 of the trail, trail[0] to trail[4], the most recent first. Each keeps its world
  // position with the pixel and raster slot it mapped to when the walker reached it: the window
  // does not change after line 10, so plotting a slot needs no new mapping.
  TrailRing<display::MappedPoint> trail{};
  float launchAngle = 0.0f;
  float stepDraw = 0.0f;
};

// Everything the program calls.
struct Machine {
  display::Surface& surface;
  random::Generator& generator;
  random::Clock& clock;
  frame::StatementChecker& checker;
  ProgramVariables& variables;
};

// The escape test of line 170: x^2 + y^2 > 10000, the squares and their sum kept at 64-bit
// significand. EscapesCircle takes a binary64 shortcut where it provably decides the same way.
bool EscapesCircle(display::WorldPoint walker);
bool EscapesCircleExtended(display::WorldPoint walker);

// The rule of lines 60 to 130 that moves the walker for a draw of state / 2^24: how many of the
// thresholds the draw has reached, 0 (line 60's east) to 7 (line 130's south-east).
std::size_t StepRule(std::uint32_t state);

// A move's coordinate update: coordinate + unit (unit -1, 0 or +1) at 64-bit significand, rounded
// to binary32 by the store.
float AddUnit(float coordinate, int unit);

// Sets up the scene and releases walkers for ever; it ends only through the frame (a break or a
// raised error), never by returning.
[[noreturn]] void WalkerProgram(Machine& machine);

}  // namespace morvane::walk
