// What a recorded run did, counted from the program's plots as it makes them: the launches (line
// 30), the steps and their moves (each step ends in line 183's plots or line 170's escape plot),
// the escapes, the steps of each escaped walker, and where the walker's head stood after each step.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/surface.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace morvane::record {

// The eight moves in the order of lines 60 to 130.
inline constexpr std::size_t kMoves = walk::program::kStepLines.size();
inline constexpr std::array<const char*, kMoves> kMoveNames = {
    "east", "north-east", "north", "north-west", "west", "south-west", "south", "south-east"};

// Escaped walkers by their steps: bucket b holds 2^b to 2^(b+1) - 1 steps.
inline constexpr std::size_t kWalkBuckets = 64;

// How many steps after which the head stood on each pixel, row after row from the top.
using HeadCounts = std::vector<std::uint64_t>;

class RunTally {
 public:
  // With `countHeads`, heads() keeps a count for every pixel of the screen.
  explicit RunTally(bool countHeads)
      : heads_(countHeads ? std::size_t{display::kColumns} * display::kRows : 0) {}

  // The program's plots, from the seed point on.
  void Note(const walk::SeedPlotted& plotted) { Plots<1>({plotted.seed.slot}); }
  void Note(const walk::LaunchPlotted& plotted) {
    Plots<1>({plotted.walker.slot});
    ++launches_;
    walker_ = plotted.walker.world;
    walkerSteps_ = 0;
  }
  [[gnu::always_inline]] void Note(const walk::StepPlotted& plotted) {
    const walk::TrailRing<display::MappedPoint>& points = plotted.points;
    Plots<6>({points[0].slot, points[1].slot, points[2].slot, points[3].slot, points[4].slot,
              points[5].slot});
    Step(points[0].world);
    if (!heads_.empty() && points[0].slot != display::Raster::kNowhere) [[likely]]
      ++heads_[points[0].slot];
  }
  void Note(const walk::EscapePlotted& plotted) {
    Plots<1>({plotted.walker.slot});
    Step(plotted.walker.world);
    ++escapes_;
    Escaped();
  }
  void Note(const walk::WipeOutPlotted& plotted) {
    const walk::TrailRing<display::MappedPoint>& points = plotted.points;
    Plots<5>({points[0].slot, points[1].slot, points[2].slot, points[3].slot, points[4].slot});
  }

  std::uint64_t steps() const {
    std::uint64_t steps = 0;
    for (const std::uint64_t count : moves_) steps += count;
    return steps;
  }
  std::uint64_t launches() const { return launches_; }
  std::uint64_t escapes() const { return escapes_; }
  const std::array<std::uint64_t, kMoves>& moves() const { return moves_; }
  // The sums of the moves' x and y units (+1, 0 or -1) over all steps.
  std::int64_t sumDx() const { return SumOf(walk::program::kStepDx); }
  std::int64_t sumDy() const { return SumOf(walk::program::kStepDy); }
  // Over the escaped walkers: their steps from launch to escape, the escaping step included.
  std::uint64_t walkStepsSum() const { return walkStepsSum_; }
  std::uint64_t walkStepsMax() const { return walkStepsMax_; }
  const std::array<std::uint64_t, kWalkBuckets>& walkHistogram() const { return walkHistogram_; }
  std::uint64_t plots() const { return plots_; }
  std::uint64_t plotsDrawn() const { return plotsDrawn_; }
  // Empty unless counted.
  const HeadCounts& heads() const { return heads_; }

 private:
  // Plots of raster slots; kNowhere is outside the viewport.
  template <std::size_t N>
  [[gnu::always_inline]] void Plots(const std::array<std::uint32_t, N>& slots) {
    plots_ += N;
    for (const std::uint32_t slot : slots) plotsDrawn_ += slot != display::Raster::kNowhere;
  }
  // A unit move changes a coordinate by about 1 (rounded to binary32) or leaves it as it was.
  [[gnu::always_inline]] void Step(display::WorldPoint to) {
    const int dx = (to.x > walker_.x) - (to.x < walker_.x);
    const int dy = (to.y > walker_.y) - (to.y < walker_.y);
    ++moves_[kMoveOf[static_cast<std::size_t>((dx + 1) * 3 + dy + 1)]];
    ++walkerSteps_;
    walker_ = to;
  }
  void Escaped() {
    walkStepsSum_ += walkerSteps_;
    if (walkerSteps_ > walkStepsMax_) walkStepsMax_ = walkerSteps_;
    ++walkHistogram_[static_cast<std::size_t>(std::bit_width(walkerSteps_) - 1)];
  }

  // The moves' units, each weighted by how many steps made it.
  std::int64_t SumOf(const std::array<std::int8_t, kMoves>& units) const {
    std::int64_t sum = 0;
    for (std::size_t m = 0; m < kMoves; ++m) sum += static_cast<std::int64_t>(moves_[m]) * units[m];
    return sum;
  }

  // The move of each (dx + 1) * 3 + dy + 1; (0, 0) is no move and never happens.
  static constexpr std::array<std::size_t, 9> kMoveOf = [] {
    std::array<std::size_t, 9> moveOf{};
    for (std::size_t m = 0; m < kMoves; ++m) {
      moveOf[static_cast<std::size_t>((walk::program::kStepDx[m] + 1) * 3 +
                                      walk::program::kStepDy[m] + 1)] = m;
    }
    return moveOf;
  }();

  std::uint64_t launches_ = 0;
  std::uint64_t escapes_ = 0;
  std::array<std::uint64_t, kMoves> moves_{};
  display::WorldPoint walker_{};
  std::uint64_t walkerSteps_ = 0;
  std::uint64_t walkStepsSum_ = 0;
  std::uint64_t walkStepsMax_ = 0;
  std::array<std::uint64_t, kWalkBuckets> walkHistogram_{};
  std::uint64_t plots_ = 0;
  std::uint64_t plotsDrawn_ = 0;
  HeadCounts heads_;
};

}  // namespace morvane::record
