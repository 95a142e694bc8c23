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

// Up to eight points newest first, kept as a ring: entry 0 is the newest, and Push makes every
// entry one older, without moving any, and sets entry 0. Each point is kept twice, eight places
// apart, so that the entries from the newest on lie side by side.
template <typename Point>
class TrailRing {
 public:
  static constexpr std::size_t kCapacity = 8;

  const Point& operator[](std::size_t entry) const { return points_[newest_ + entry]; }
  void Push(const Point& newest) {
    newest_ = (newest_ + kCapacity - 1) % kCapacity;
    points_[newest_] = newest;
    points_[newest_ + kCapacity] = newest;
  }
  void Set(std::size_t entry, const Point& point) {
    const std::size_t index = (newest_ + entry) % kCapacity;
    points_[index] = point;
    points_[index + kCapacity] = point;
  }

 private:
  std::array<Point, 2 * kCapacity> points_{};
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

// What the program has just plotted, for a host whose clock's reads count it (their Note).
struct SeedPlotted {
  display::MappedPoint seed;  // line 10's point
};
struct LaunchPlotted {
  display::MappedPoint walker;  // line 30's point
};
struct StepPlotted {
  // Line 183's six points: the walker (entry 0), then slots 1 to 5.
  const TrailRing<display::MappedPoint>& points;
};
struct EscapePlotted {
  display::MappedPoint walker;  // line 170's point
};
struct WipeOutPlotted {
  // Line 190's five points, slots 1 to 5 (entries 0 to 4).
  const TrailRing<display::MappedPoint>& points;
};

// Everything the program calls.
template <typename ClockType>
struct BasicMachine {
  display::Surface& surface;
  random::Generator& generator;
  ClockType& clock;
  frame::StatementChecker& checker;
  ProgramVariables& variables;
};
using Machine = BasicMachine<random::Clock>;

// Sets up the scene and releases walkers for ever; it ends only through the frame (a break or a
// raised error), never by returning. This runs it with the Clock interface; walk/program.h has the
// form for a given clock type.
[[noreturn]] void WalkerProgram(Machine& machine);

}  // namespace morvane::walk
