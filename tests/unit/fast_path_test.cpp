// The binary64 shortcuts against the computations they stand for, walked along their boundaries:
// the pixel ties of the window mapping, the escape sums nearest 10000, and the moves' premise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "display/surface.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace morvane {
namespace {

class OffScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

using extended::ArithmeticKind;
using extended::SoftwareArithmetic;
using extended::X87Arithmetic;
constexpr ArithmeticKind kBothArithmetics[] = {ArithmeticKind::kX87, ArithmeticKind::kSoftware};

std::unique_ptr<display::Surface> SurfaceWithWindow(float x1, float y1, float x2, float y2,
                                                    std::int16_t yDown, ArithmeticKind arithmetic) {
  static OffScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  surface->set_arithmetic(arithmetic);
  surface->SetScreenMode(display::kGraphicsMode);
  surface->SetWorldWindow(x1, y1, x2, y2, yDown);
  return surface;
}

// Every float within `ulps` of v.
template <typename Visit>
void AroundFloat(float v, int ulps, Visit visit) {
  float f = v;
  for (int i = 0; i < ulps; ++i) f = std::nextafter(f, -INFINITY);
  for (int i = 0; i <= 2 * ulps; ++i, f = std::nextafter(f, INFINITY)) visit(f);
}

void ExpectMapsAsExtended(display::Surface& surface, display::WorldPoint p) {
  const display::PixelPosition fast = surface.Map(p);
  const display::PixelPosition exact = surface.MapExtended(p);
  ASSERT_EQ(fast.column, exact.column) << p.x << " " << p.y;
  ASSERT_EQ(fast.row, exact.row) << p.x << " " << p.y;
  const display::MappedPoint mapped = surface.MapPoint(p);
  ASSERT_EQ(mapped.pixel.column, exact.column);
  ASSERT_EQ(mapped.pixel.row, exact.row);
  const bool inside = exact.column >= 0 && exact.column < 640 && exact.row >= 0 && exact.row < 350;
  ASSERT_EQ(mapped.slot, inside ? static_cast<std::uint32_t>(exact.row * 640 + exact.column)
                                : display::Raster::kNowhere);
}

void WindowMappingAtPixelTies(ArithmeticKind arithmetic) {
  struct Window {
    float x1, y1, x2, y2;
    std::int16_t yDown;
  };
  const Window windows[] = {{-99, 100, 219, -99, 0},
                            {0, 0, 1278, 698, 1},
                            {0, 0, 1278, 698, 0},
                            {-3.7f, 2.2f, 5.1f, -9.9f, 0}};
  for (const Window& w : windows) {
    auto surface = SurfaceWithWindow(w.x1, w.y1, w.x2, w.y2, w.yDown, arithmetic);
    const auto& s = surface->state();
    for (int k = -20; k < 700; ++k) {
      const float x = static_cast<float>(s.xMin + (k + 0.5) / s.xScale);
      AroundFloat(x, 40, [&](float f) { ExpectMapsAsExtended(*surface, {f, 0.0f}); });
      const float y = static_cast<float>(w.yDown != 0 ? s.yMin + (k + 0.5) / s.yScale
                                                      : s.yMax - (k + 0.5) / s.yScale);
      AroundFloat(y, 40, [&](float f) { ExpectMapsAsExtended(*surface, {0.0f, f}); });
    }
  }
  // Far outside, and tiny coordinates whose difference from an edge is not exact in binary64.
  auto surface = SurfaceWithWindow(-99, 100, 219, -99, 0, arithmetic);
  for (float v : {1e30f, -1e30f, 3e5f, -3e5f, 1e-30f, -1e-30f, 1.2e-7f, -0.0f, 399.0f}) {
    ExpectMapsAsExtended(*surface, {v, v});
  }
}

// Around every half-pixel boundary of the walker's window, and of windows with exact ties, on
// either arithmetic.
TEST(FastPaths, WindowMappingAtPixelTies) {
  for (const ArithmeticKind arithmetic : kBothArithmetics) {
    WindowMappingAtPixelTies(arithmetic);
  }
}

template <typename Arithmetic>
void EscapeSumsNearTheBound() {
  // Points exactly on the circle stay inside; the floats around them decide as the extended sum.
  const display::WorldPoint onCircle[] = {{100, 0}, {0, 100}, {60, 80}, {-80, -60}, {28, 96}};
  for (display::WorldPoint p : onCircle) {
    EXPECT_FALSE(walk::EscapesCircle<Arithmetic>(p));
    EXPECT_FALSE(walk::EscapesCircleExtended<Arithmetic>(p));
  }
  for (int i = 0; i <= 4000; ++i) {
    const float x = -100.0f + 0.05f * static_cast<float>(i);
    const float y = std::sqrt(std::fmax(0.0f, 10000.0f - x * x));
    AroundFloat(y, 30, [&](float f) {
      for (display::WorldPoint p : {display::WorldPoint{x, f}, display::WorldPoint{-x, -f}}) {
        ASSERT_EQ(walk::EscapesCircle<Arithmetic>(p), walk::EscapesCircleExtended<Arithmetic>(p))
            << p.x << " " << p.y;
      }
    });
  }
}

TEST(FastPaths, EscapeSumsNearTheBound) {
  EscapeSumsNearTheBound<X87Arithmetic>();
  EscapeSumsNearTheBound<SoftwareArithmetic>();
}

// The moves add a unit in binary32. That equals the extended sum rounded once because every launch
// coordinate is 0 or at least 1e-6 in magnitude and never -0: checked here for every draw, on the
// arithmetic the program runs here (both give the same launch points).
template <typename Arithmetic>
void ExpectEveryLaunchPointSuitsTheMoves() {
  const auto radius = Arithmetic::Widen(100.0f);
  const auto scale = Arithmetic::Widen(6.2832f);
  for (std::uint32_t state = 0; state < (1u << 24); ++state) {
    const float draw = static_cast<float>(state) / 16777216.0f;
    const float angle = Arithmetic::ToFloat(Arithmetic::Widen(draw) * scale);
    const auto cs = Arithmetic::CosSin(angle);
    const float x = Arithmetic::ToFloat(cs.cos * radius);
    const float y = Arithmetic::ToFloat(cs.sin * radius);
    for (float c : {x, y}) {
      ASSERT_FALSE(std::signbit(c) && c == 0.0f) << state;
      ASSERT_TRUE(c == 0.0f || std::fabs(c) >= 1e-6f) << state << " " << c;
    }
  }
}

TEST(FastPaths, EveryLaunchPointSuitsTheMoves) {
  extended::WithArithmetic(extended::Usable(ArithmeticKind::kX87), [](auto arithmetic) {
    ExpectEveryLaunchPointSuitsTheMoves<decltype(arithmetic)>();
  });
  for (float c : {1e-6f, -1e-6f, 1.1920929e-7f * 10, 99.99999f, -100.0f, 0.0f, 101.5f}) {
    for (int unit : {-1, 0, 1}) {
      const float extended = static_cast<float>(static_cast<long double>(c) + unit);
      EXPECT_EQ(walk::AddUnit(c, unit), extended) << c << " " << unit;
    }
  }
}

// The rule counted from the generator's state is the rule of the threshold tests of lines 60 to 130
// as written, for every draw: the thresholds' exact draws and their neighbours among them.
TEST(FastPaths, StepRuleForEveryDraw) {
  constexpr float kThresholds[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.825f};
  for (std::uint32_t state = 0; state < (1u << 24); ++state) {
    const float draw = static_cast<float>(state) / 16777216.0f;
    std::size_t written = 7;  // line 130, reached when no test held
    for (std::size_t i = 0; i < 7; ++i) {
      if (draw < kThresholds[i]) {
        written = i;
        break;
      }
    }
    ASSERT_EQ(walk::StepRule(state), written) << state;
  }
}

}  // namespace
}  // namespace morvane
