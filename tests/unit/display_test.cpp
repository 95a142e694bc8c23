/*
 * Checks the drawing surface against literal expected values: palette colours, the mapping from
 * world coordinates to pixels, rounding, plotting, mode changes and raised errors. The
 * parameterised tests share a fixture that puts a surface into graphics mode on a fake screen and
 * sets a world window; each runs once per arithmetic kind. The last test works by comparison
 * instead: it sends the same points to two surfaces, one by single plots and one by mapped runs,
 * and expects the same picture and the same number of spent budgets.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/palette.h"
#include "display/surface.h"
#include "error/run_time_error.h"

namespace morvane::display {
namespace {

class FakeScreen : public Screen {
 public:
  bool Open() override {
    ++opens;
    return canShow;
  }
  bool canShow = true;
  int opens = 0;
};

// A surface in mode 9 with the walker program's window, on either arithmetic.
class SurfaceTest : public ::testing::TestWithParam<extended::ArithmeticKind> {
 protected:
  // The order matters: the arithmetic is chosen before SetWorldWindow works out the scales, and
  // SetWorldWindow raises error 5 unless graphics mode is already set.
  void SetUp() override {
    surface->set_arithmetic(GetParam());
    surface->SetScreenMode(kGraphicsMode);
    surface->ClearScreen();
    surface->SetWorldWindow(-99.0f, 100.0f, 219.0f, -99.0f, 0);
  }
  // Runs the operation and returns the number of the run-time error it raises, or 0 when it raises
  // none. An exception of another type passes through and fails the test.
  static std::uint8_t RaisedNumber(auto&& operation) {
    try {
      operation();
    } catch (const error::RunTimeError& error) {
      return error.number;
    }
    return 0;
  }

  // Declared before the surface, because members are built in this order and the surface's
  // constructor takes the screen. Destruction runs in reverse, so the screen outlives the surface.
  FakeScreen screen;
  std::unique_ptr<Surface> surface = std::make_unique<Surface>(screen);
};

TEST(Palette, RgbOfEveryEntry) {
  const std::uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(PaletteArgb(static_cast<ColourIndex>(i)), 0xFF000000u | rgb[i]) << i;
  }
}

TEST_P(SurfaceTest, SystemWindowScales) {
  // The scales are pixel steps over world span: 639 / (219 + 99) is about 2.0094 and 349 / (100 +
  // 99) about 1.7538. Comparing bit patterns demands the same binary64 result from both
  // arithmetics, down to the last bit.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(surface->state().xScale), 0x400013521CFB2B79u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(surface->state().yScale), 0x3FFC0F6FEB6AC61Cu);
  EXPECT_EQ(surface->state().xMin, -99.0);
  EXPECT_EQ(surface->state().yMax, 100.0);
}

struct MapCase {
  float x, y;
  int column, row;
};

TEST_P(SurfaceTest, WindowMapping) {
  // With the last window argument 0, y grows upward, so the column is (x + 99) * xScale and the
  // row (100 - y) * yScale. The origin gives 198.93 and 175.38, hence (199, 175). Points outside
  // are not clamped: (399, 399) gives 1000.70 and -524.38, hence (1001, -524).
  const MapCase cases[] = {
      {0, 0, 199, 175},
      {100, 0, 400, 175},
      {0, 100, 199, 0},
      {-99, 100, 0, 0},
      {219, 100, 639, 0},
      {-99, -99, 0, 349},
      {219, -99, 639, 349},
      {-100, 0, -2, 175},
      {0, -100, 199, 351},
      {0, 101, 199, -2},
      {399, 399, 1001, -524},
      {-0.0f, 0, 199, 175},
      // Half a pixel beyond an edge.
      {0, 100.285f, 199, 0},
      {0, 100.3f, 199, -1},
      {-99.2487f, 0, 0, 175},
      {-99.25f, 0, -1, 175},
      {219.2487f, 0, 639, 175},
      {219.25f, 0, 640, 175},
      {0, -99.285f, 199, 349},
      {0, -99.3f, 199, 350},
  };
  for (const MapCase& c : cases) {
    const PixelPosition p = surface->Map({c.x, c.y});
    EXPECT_EQ(p.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(p.row, c.row) << c.x << "," << c.y;
  }
}

TEST_P(SurfaceTest, CornerOrderMakesNoDifference) {
  Surface other(screen);
  other.SetScreenMode(kGraphicsMode);
  // The same window with its two y corners swapped: the bounds must come out sorted, not in the
  // order given.
  other.SetWorldWindow(-99.0f, -99.0f, 219.0f, 100.0f, 0);
  for (float v : {-99.0f, -12.5f, 0.0f, 57.25f, 100.0f}) {
    EXPECT_EQ(other.Map({v, v}).column, surface->Map({v, v}).column);
    EXPECT_EQ(other.Map({v, v}).row, surface->Map({v, v}).row);
  }
}

TEST_P(SurfaceTest, TiesGoToEven) {
  // 1,278 by 698 units: both scales exactly 0.5.
  surface->SetWorldWindow(0.0f, 0.0f, 1278.0f, 698.0f, 1);
  EXPECT_EQ(surface->state().xScale, 0.5);
  EXPECT_EQ(surface->state().yScale, 0.5);
  // At scale 0.5 the inputs 1, 3, 5 and 7 land on 0.5, 1.5, 2.5 and 3.5. Ties to even give 0, 2,
  // 2, 4, where rounding halves up would give 1, 2, 3, 4.
  const int expected[] = {0, 2, 2, 4};
  const float xs[] = {1, 3, 5, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(surface->Map({xs[i], xs[i]}).column, expected[i]);
    EXPECT_EQ(surface->Map({xs[i], xs[i]}).row, expected[i]);  // y down
  }
}

// Both arithmetics round to nearest, ties to even, and keep the low 16 bits as a signed value (the
// x87's where long double is its format).
TEST(Rounding, SixteenBitReductionOnBothArithmetics) {
  struct Case {
    double value;
    int rounded;
  };
  // Values beyond 16 bits wrap instead of saturating: 65539 is 65536 + 3 and gives 3. Rounding
  // comes before the reduction, so 32767.5 first ties to 32768 and then wraps to -32768.
  const Case cases[] = {{-0.5, 0},         {0.5, 0},
                        {1.5, 2},          {2.5, 2},
                        {-1.5, -2},        {-2.5, -2},
                        {65539.0, 3},      {32768.0, -32768},
                        {-32769.0, 32767}, {32767.5, -32768},
                        {-0.0, 0},         {1e-300, 0},
                        {0x1p50 + 5, 5},   {-(0x1p50 + 5), -5},
                        {1001.4999, 1001}};
  for (const Case& c : cases) {
    using extended::SoftwareArithmetic;
    using extended::X87Arithmetic;
    if (extended::kLongDoubleIsX87) {
      EXPECT_EQ(X87Arithmetic::RoundToInt16(X87Arithmetic::Widen(c.value)), c.rounded) << c.value;
    }
    EXPECT_EQ(SoftwareArithmetic::RoundToInt16(SoftwareArithmetic::Widen(c.value)), c.rounded)
        << c.value;
  }
}

// The mapping shortcut's rounding in binary64: at every tie k + 1/2 with |k| below 2^22, and a few
// ulps either side, as the C library's rounding in the default mode (a zero may differ in sign);
// at the integers between; and out to 2^31.
TEST(Rounding, RoundToInt32AtEveryTie) {
  // Checks both outputs, the integer and the binary64 value left in nearest. The returned flag
  // lets the long loop stop at its first failure, through ASSERT_TRUE, instead of reporting
  // millions.
  auto expectRounds = [](double v) {
    double nearest = 0.0;
    const std::int32_t rounded = Surface::RoundToInt32(v, nearest);
    const double expected = std::nearbyint(v);
    if (nearest != expected || rounded != static_cast<std::int32_t>(expected)) {
      ADD_FAILURE() << v << " gives " << rounded << " and " << nearest;
      return false;
    }
    return true;
  };
  for (std::int32_t k = -(1 << 22); k < (1 << 22); ++k) {
    const double tie = k + 0.5;
    double v = tie;
    // Starts three doubles below the tie, so the seven values visited next are three below, the
    // tie itself and three above.
    for (int i = 0; i < 3; ++i) v = std::nextafter(v, -INFINITY);
    for (int i = 0; i < 7; ++i, v = std::nextafter(v, INFINITY)) {
      ASSERT_TRUE(expectRounds(v));
    }
    ASSERT_TRUE(expectRounds(static_cast<double>(k)));
  }
  // Adding 0.5 to 0.49999999999999994 already rounds to 1 in binary64, though the nearest integer
  // is 0. 2147483647.25 and -2147483647.5 round to the largest and smallest std::int32_t, so the
  // conversion in expectRounds stays in range.
  for (const double v : {0.49999999999999994, -0.49999999999999994, -0.0, 0x1p22 - 0.5, -0x1p22,
                         2147483646.5, 2147483647.25, -2147483647.5, -2147483648.0, 1e9 + 0.5}) {
    expectRounds(v);
  }
}

TEST_P(SurfaceTest, PlotColoursAndOverwrite) {
  surface->PlotPoint(WorldPoint{0, 0}, 20);  // 16 to 255 draw white
  EXPECT_EQ(display::AttributeOf(surface->raster().At(199, 175)), 15);
  surface->PlotPoint(WorldPoint{0, 0}, 256);  // low 8 bits are 0: black
  EXPECT_EQ(display::AttributeOf(surface->raster().At(199, 175)), 0);
  surface->PlotPoint(std::int16_t{0}, std::int16_t{0}, 12);  // the integer form maps the same
  EXPECT_EQ(display::AttributeOf(surface->raster().At(199, 175)), 12);
  surface->PlotPoint(WorldPoint{0, 0}, 9);
  EXPECT_EQ(display::AttributeOf(surface->raster().At(199, 175)), 9);  // the later plot wins
  EXPECT_EQ(surface->state().lastPixel.column, 199);
  surface->PlotPoint(WorldPoint{-100, 0}, 14);  // outside: nothing drawn, no error
  EXPECT_EQ(surface->state().lastPixel.column, -2);
}

TEST_P(SurfaceTest, NoWindowUsesPixelPositions) {
  Surface plain(screen);
  plain.SetScreenMode(kGraphicsMode);
  plain.PlotPoint(std::int16_t{3}, std::int16_t{4}, 14);
  EXPECT_EQ(display::AttributeOf(plain.raster().At(3, 4)), 14);
  plain.PlotPoint(WorldPoint{5.5f, 6.5f}, 10);  // ties to even: (6, 6)
  EXPECT_EQ(display::AttributeOf(plain.raster().At(6, 6)), 10);
}

TEST_P(SurfaceTest, ModeSetAndClear) {
  surface->PlotPoint(WorldPoint{0, 0}, 15);
  surface->SetScreenMode(kGraphicsMode);  // already in force: the picture stays
  EXPECT_EQ(display::AttributeOf(surface->raster().At(199, 175)), 15);
  EXPECT_TRUE(surface->state().windowOn);
  surface->ClearScreen();  // the window stays in force
  EXPECT_EQ(display::AttributeOf(surface->raster().At(199, 175)), 0);
  EXPECT_TRUE(surface->state().windowOn);
  // Clearing moves the last point to the middle of the 640 by 350 raster.
  EXPECT_EQ(surface->state().lastPixel.column, 320);
  EXPECT_EQ(surface->state().lastPixel.row, 175);
  surface->PlotPoint(WorldPoint{100, 0}, 14);
  EXPECT_EQ(display::AttributeOf(surface->raster().At(400, 175)), 14);
}

TEST_P(SurfaceTest, ErrorFiveCases) {
  FakeScreen none;
  none.canShow = false;
  Surface text(none);
  EXPECT_EQ(RaisedNumber([&] { text.PlotPoint(WorldPoint{0, 0}, 15); }), 5);
  EXPECT_EQ(RaisedNumber([&] { text.PlotPoint(std::int16_t{0}, std::int16_t{0}, 15); }), 5);
  EXPECT_EQ(RaisedNumber([&] { text.SetWorldWindow(0, 0, 1, 1, 0); }), 5);
  EXPECT_EQ(RaisedNumber([&] { text.SetScreenMode(kGraphicsMode); }), 5);
  EXPECT_EQ(text.state().mode, kTextMode);  // unchanged
  text.SetKeyLegend(0);                     // works in every state

  // A window without width has a span of zero, which cannot give a scale. The fixture's window was
  // on before this call, so the next check shows that a failed call switches it off and does not
  // keep the earlier one.
  EXPECT_EQ(RaisedNumber([&] { surface->SetWorldWindow(1, 0, 1, 5, 0); }), 5);
  EXPECT_FALSE(surface->state().windowOn);  // the window is then off
  EXPECT_EQ(RaisedNumber([&] { surface->SetWorldWindow(0, 2, 1, 2, 0); }), 5);
}

TEST_P(SurfaceTest, ErrorsNameTheirCallSite) {
  FakeScreen none;
  none.canShow = false;
  Surface text(none);
  auto site = [&](auto&& operation) -> const void* {
    try {
      operation();
    } catch (const error::RunTimeError& error) {
      return error.callSite;
    }
    return nullptr;
  };
  // The two calls must stay written out separately: a loop or a shared helper would make them one
  // call site, and the positions would then be equal.
  const void* a = site([&] { text.SetScreenMode(kGraphicsMode); });
  const void* b = site([&] { text.SetScreenMode(kGraphicsMode); });
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);  // two call sites, two positions
}

}  // namespace
}  // namespace morvane::display

namespace morvane::display {
namespace {

// Counts the plots at which the budget runs out.
class CountingScreen : public Screen {
 public:
  bool Open() override { return true; }
  // Notes the plot total at each spent budget and grants four more plots, the same size as the
  // budget the test sets at the start.
  std::uint64_t PlotBudgetSpent() override {
    spentAt.push_back(plots);
    return 4;
  }
  std::uint64_t plots = 0;
  std::vector<std::uint64_t> spentAt;
};

// A run of mapped plots has the effect of one PlotPoint each: the raster, the last point, the
// change count and the plot budget running out at the same plot. Off-viewport points draw nothing.
TEST(PlotMappedRun, SameAsOnePlotPointEach) {
  const std::array<WorldPoint, 6> points = {
      {{10, 10}, {11, 10}, {-1, 10}, {10, 10}, {639, 349}, {640, 5}}};
  const std::array<std::int16_t, 6> colours = {14, 12, 10, 9, 1, 20};
  CountingScreen oneScreen;
  CountingScreen runScreen;
  auto one = std::make_unique<Surface>(oneScreen);
  auto run = std::make_unique<Surface>(runScreen);
  for (Surface* s : {one.get(), run.get()}) {
    s->SetScreenMode(kGraphicsMode);
    s->set_plot_budget(4);
  }
  // Without a world window the points are pixel positions, so (639, 349) is the bottom-right
  // pixel, and x = -1 and x = 640 lie just outside.
  std::array<MappedPoint, 6> mapped;
  for (std::size_t i = 0; i < 6; ++i) mapped[i] = run->MapPoint(points[i]);
  EXPECT_EQ(mapped[2].slot, Raster::kNowhere);
  EXPECT_EQ(mapped[5].slot, Raster::kNowhere);
  for (int round = 0; round < 5; ++round) {
    for (std::size_t i = 0; i < 6; ++i) {
      oneScreen.plots++;
      one->PlotPoint(points[i], colours[i]);
    }
    // The whole run is counted before it is drawn, so spentAt holds totals at run ends on this
    // side. The two lists are therefore compared by size, not by content.
    runScreen.plots += 6;
    run->PlotMappedRun(mapped, colours);
  }
  for (const WorldPoint p : points) {
    if (p.x < 0 || p.x > 639) continue;
    const int column = static_cast<int>(p.x);
    const int row = static_cast<int>(p.y);
    EXPECT_EQ(display::AttributeOf(run->raster().At(column, row)),
              display::AttributeOf(one->raster().At(column, row)))
        << column;
  }
  EXPECT_EQ(display::AttributeOf(run->raster().At(10, 10)), 9);  // the later plot wins
  EXPECT_EQ(display::AttributeOf(run->raster().At(639, 349)), 1);
  // The run ends on (640, 5), which draws nothing yet still becomes the last point.
  EXPECT_EQ(run->state().lastPixel.column, 640);
  EXPECT_EQ(run->state().lastWorldX, 640.0);
  // Five rounds of six make 30 plots, and 30 / 4 gives 7 spent budgets with two plots left over.
  // Points outside count too: the 20 inside ones alone would give only 5.
  EXPECT_EQ(oneScreen.spentAt.size(), 7u);
  EXPECT_EQ(runScreen.spentAt.size(), oneScreen.spentAt.size());

  // Wholly outside the viewport: nothing drawn, no change counted.
  run->set_plot_budget(Screen::kUnlimitedPlots);
  const std::uint64_t changes = run->changes();
  run->PlotMappedRun<2>(std::array{mapped[2], mapped[5]}, {14, 14});
  EXPECT_EQ(run->changes(), changes);
  EXPECT_EQ(run->state().lastPixel.column, 640);
}

// Runs each TEST_P above once per arithmetic; the lambda replaces the default name suffixes 0 and
// 1 with readable ones, which must be unique.
INSTANTIATE_TEST_SUITE_P(BothArithmetics, SurfaceTest,
                         ::testing::Values(extended::ArithmeticKind::kX87,
                                           extended::ArithmeticKind::kSoftware),
                         [](const auto& test) {
                           return test.param == extended::ArithmeticKind::kX87 ? "X87" : "Software";
                         });

}  // namespace
}  // namespace morvane::display
