/*
 * Checks the picture's place and scale in a window, and the scale of the first window, against
 * tables of sizes.
 */
#include <gtest/gtest.h>

#include "host/view/layout.h"

namespace morvane::host {
namespace {

TEST(Layout, PictureScaleAndMode) {
  struct Case {
    int w, h;
    Aspect aspect;
    Layout expected;
  };
  const auto k43 = Aspect::kFourByThree;
  const auto kSq = Aspect::kSquarePixels;
  // 1920 x 1080 at 4:3: full height gives 1080 * 4 / 3 = 1440 columns, centred at (1920 - 1440) /
  // 2 = 240. The steps are whole parts, 1440 / 640 to 2 and 1080 / 350 to 3, and at least 1. An
  // empty window yields a default Layout.
  const Case cases[] = {
      // 4:3: never an exact multiple of 350 rows, so two steps; x stays a whole multiple.
      {640, 480, k43, {{0, 0, 640, 480}, 1, 1, false}},
      {1280, 960, k43, {{0, 0, 1280, 960}, 2, 2, false}},
      {1920, 1080, k43, {{240, 0, 1440, 1080}, 2, 3, false}},
      {2560, 1440, k43, {{320, 0, 1920, 1440}, 3, 4, false}},
      {800, 1000, k43, {{0, 200, 800, 600}, 1, 1, false}},
      // Square pixels: nearest alone at an exact multiple, letterboxed.
      {640, 480, kSq, {{0, 65, 640, 350}, 1, 1, true}},
      {1280, 960, kSq, {{0, 130, 1280, 700}, 2, 2, true}},
      {1920, 1050, kSq, {{0, 0, 1920, 1050}, 3, 3, true}},
      {1920, 1080, kSq, {{0, 15, 1920, 1050}, 3, 3, true}},
      {1000, 1000, kSq, {{0, 226, 1000, 547}, 1, 1, false}},
      // Smaller than the raster: one step, scaled down.
      {320, 240, kSq, {{0, 32, 320, 175}, 1, 1, false}},
      {0, 480, kSq, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeLayout(c.w, c.h, c.aspect), c.expected)
        << c.w << "x" << c.h << (c.aspect == k43 ? " 4:3" : " square");
  }
}

TEST(Layout, FourByThreePixelsAreAboutOnePointThreeSevenTall) {
  // 960 / 350 is 2.743 and 1280 / 640 is 2, a ratio of 1.371.
  const Layout l = ComputeLayout(1280, 960, Aspect::kFourByThree);
  EXPECT_NEAR(static_cast<double>(l.picture.h) / 350 / (static_cast<double>(l.picture.w) / 640),
              1.371, 0.001);
}

TEST(Layout, InitialWindowScaleLeavesRoom) {
  struct Case {
    int w, h, scale;
  };
  // Scale 2 takes 960 rows at 480 each: 1080 leaves enough over, 1040 does not. Even a screen
  // smaller than one step gets 1.
  const Case cases[] = {
      {1280, 1024, 1}, {1920, 1080, 2}, {1920, 1040, 1}, {2560, 1440, 2},
      {3840, 2160, 4}, {800, 600, 1},   {320, 200, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(InitialWindowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace morvane::host
