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
  void SetUp() override {
    surface->set_arithmetic(GetParam());
    surface->SetScreenMode(kGraphicsMode);
    surface->ClearScreen();
    surface->SetWorldWindow(-99.0f, 100.0f, 219.0f, -99.0f, 0);
  }
  static std::uint8_t RaisedNumber(auto&& operation) {
    try {
      operation();
    } catch (const error::RunTimeError& error) {
      return error.number;
    }
    return 0;
  }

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
  const int expected[] = {0, 2, 2, 4};
  const float xs[] = {1, 3, 5, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(surface->Map({xs[i], xs[i]}).column, expected[i]);
    EXPECT_EQ(surface->Map({xs[i], xs[i]}).row, expected[i]);  // y down
  }
}

// Both arithmetics round to nearest, ties to even, and keep the low 16 bits as a signed value.
TEST(Rounding, SixteenBitReductionOnBothArithmetics) {
  struct Case {
    double value;
    int rounded;
  };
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
    EXPECT_EQ(X87Arithmetic::RoundToInt16(X87Arithmetic::Widen(c.value)), c.rounded) << c.value;
    EXPECT_EQ(SoftwareArithmetic::RoundToInt16(SoftwareArithmetic::Widen(c.value)), c.rounded)
        << c.value;
  }
}

// The mapping shortcut's rounding in binary64: at every tie k + 1/2 with |k| below 2^22, and a few
// ulps either side, as the C library's rounding in the default mode (a zero may differ in sign);
// at the integers between; and out to 2^31.
TEST(Rounding, RoundToInt32AtEveryTie) {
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
    for (int i = 0; i < 3; ++i) v = std::nextafter(v, -INFINITY);
    for (int i = 0; i < 7; ++i, v = std::nextafter(v, INFINITY)) {
      ASSERT_TRUE(expectRounds(v));
    }
    ASSERT_TRUE(expectRounds(static_cast<double>(k)));
  }
  for (const double v : {0.49999999999999994, -0.49999999999999994, -0.0, 0x1p22 - 0.5, -0x1p22,
                         2147483646.5, 2147483647.25, -2147483647.5, -2147483648.0, 1e9 + 0.5}) {
    expectRounds(v);
  }
}

INSTANTIATE_TEST_SUITE_P(BothArithmetics, SurfaceTest,
                         ::testing::Values(extended::ArithmeticKind::kX87,
                                           extended::ArithmeticKind::kSoftware),
                         [](const auto& test) {
                           return test.param == extended::ArithmeticKind::kX87 ? "X87" : "Software";
                         });

}  // namespace
}  // namespace morvane::display
