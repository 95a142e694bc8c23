/*
 * Checks how a raster of 640 x 350 is enlarged to a window's picture, from the arithmetic up to
 * whole drawings. The first tests pin the taps (two source pixels and a weight in 256ths) and the
 * blending of colours byte by byte. The fixture tests then follow the path of a redraw: pixels set
 * in the raster, the rectangle TakeChanges reports, the output area Affected makes of it, and Draw
 * on that area. The scaler is configured with a layout before it is asked for either.
 */
#include "host/view/sharp_scaler.h"

#include <gtest/gtest.h>

#include <memory>

#include "display/shown_picture.h"

namespace morvane::host {
namespace {

// Rows of a 640 x 480 window (350 raster rows, scale 1) as the renderer samples them.
TEST(LinearTapsTest, RendererPositionsIn256thsOfAPixelHalvesUp) {
  // The expected positions are (y + 0.5) * 350 / 480 - 0.5, centre to centre. Row 1 gives 0.59375,
  // and 0.59375 * 256 = 152 is the weight of the second pixel.
  const std::vector<Tap> taps = LinearTaps(480, display::kRows, 1);
  EXPECT_EQ(taps[0], (Tap{0, 0, 0}));        // before the first centre: the edge pixel
  EXPECT_EQ(taps[1], (Tap{0, 1, 152}));      // 0.59375 exactly
  EXPECT_EQ(taps[2], (Tap{1, 2, 83}));       // 1.3229...: 82.67 rounds up
  EXPECT_EQ(taps[3], (Tap{2, 3, 13}));       // 2.0521...
  EXPECT_EQ(taps[479], (Tap{349, 349, 0}));  // beyond the last centre
}

TEST(LinearTapsTest, WholeMultiplesAreNearestAlone) {
  for (const int scale : {1, 2, 3}) {
    const std::vector<Tap> taps = LinearTaps(display::kColumns * scale, display::kColumns, scale);
    for (int x = 0; x < display::kColumns * scale; ++x) {
      // At scale 2, output column 5 must read raster column 2 alone, with no blending at the edges
      // between pixels.
      EXPECT_EQ(taps[static_cast<std::size_t>(x)], (Tap{x / scale, x / scale, 0})) << x;
    }
  }
}

TEST(LinearTapsTest, TapsWithinOneEnlargedPixelCarryNoWeight) {
  // 700 intermediate rows (scale 2) onto 960: a tap pair inside one raster row is that row alone.
  for (const Tap& tap : LinearTaps(960, display::kRows, 2)) {
    // A step of more than one would blend pixels that are not neighbours.
    EXPECT_LE(tap.second - tap.first, 1);
    if (tap.first == tap.second) {
      EXPECT_EQ(tap.weight, 0u);
    }
  }
}

TEST(LerpBytesTest, EachByteOnItsOwnRoundedAsTheRenderer) {
  EXPECT_EQ(LerpBytes(0x00000000, 0xFFFFFFFF, 152), 0x97979797u);  // (255 * 152 + 128) >> 8
  EXPECT_EQ(LerpBytes(0xFF00FF00, 0x00FF00FF, 83), 0xAC53AC53u);   // 255 - 83, 83
  EXPECT_EQ(LerpBytes(0x12345678, 0x12345678, 200), 0x12345678u);
  // (-255 * 255 + 128) >> 8 is -254, and 255 - 254 leaves 1; truncating towards zero would give 2.
  EXPECT_EQ(LerpBytes(0xFF, 0x00, 255), 0x01u);  // the difference floored: -253.5 to -254
}

// Each test gets a fresh, untouched raster and shown picture, which start out equal.
class ScalerTest : public ::testing::Test {
 protected:
  std::unique_ptr<display::Raster> raster = std::make_unique<display::Raster>();
  std::unique_ptr<display::ShownPicture> shown = std::make_unique<display::ShownPicture>();
};

TEST_F(ScalerTest, ShownPictureFindsTheChangedRectangleOnce) {
  EXPECT_TRUE(shown->TakeChanges(*raster).empty());
  raster->Set(10, 20, display::ColourIndex{14});
  raster->Set(300, 5, display::ColourIndex{9});
  // Right and bottom are exclusive, so columns 10 to 300 and rows 5 to 20 end at 301 and 21.
  EXPECT_EQ(shown->TakeChanges(*raster), (display::PixelRect{10, 5, 301, 21}));
  EXPECT_EQ(display::AttributeOf(shown->At(10, 20)), 14);
  // The call before has brought the shown picture up to date, so the same change is not reported
  // twice.
  EXPECT_TRUE(shown->TakeChanges(*raster).empty());
  raster->Set(300, 5, display::ColourIndex{9});  // the same colour again: nothing to show
  EXPECT_TRUE(shown->TakeChanges(*raster).empty());
  raster->Set(639, 349, display::ColourIndex{1});
  EXPECT_EQ(shown->TakeChanges(*raster), (display::PixelRect{639, 349, 640, 350}));
  EXPECT_EQ(shown->TakeAll(*raster), display::kWholeRaster);
}

TEST_F(ScalerTest, AffectedCoversEveryOutputPixelThatReadsAChangedPixel) {
  SharpScaler scaler;
  const Layout layout = ComputeLayout(1000, 750, Aspect::kFourByThree);  // linear both ways
  scaler.Configure(layout);
  const std::vector<Tap> across = LinearTaps(layout.picture.w, display::kColumns, layout.scaleX);
  const std::vector<Tap> down = LinearTaps(layout.picture.h, display::kRows, layout.scaleY);
  const display::PixelRect changed{100, 50, 103, 51};
  const OutputRect area = scaler.Affected(changed);
  for (int x = 0; x < layout.picture.w; ++x) {
    const Tap& tap = across[static_cast<std::size_t>(x)];
    // A tap reads the changed columns 100 to 102 if its pair overlaps them. Comparing for equality
    // catches an area too small, which would leave stale pixels, and one too large.
    const bool reads = tap.second >= changed.left && tap.first < changed.right;
    EXPECT_EQ(reads, x >= area.x && x < area.x + area.w) << x;
  }
  for (int y = 0; y < layout.picture.h; ++y) {
    const Tap& tap = down[static_cast<std::size_t>(y)];
    const bool reads = tap.second >= changed.top && tap.first < changed.bottom;
    EXPECT_EQ(reads, y >= area.y && y < area.y + area.h) << y;
  }
}

TEST_F(ScalerTest, DrawingAPartGivesThePixelsOfDrawingTheWhole) {
  SharpScaler scaler;
  const Layout layout = ComputeLayout(933, 700, Aspect::kFourByThree);
  scaler.Configure(layout);
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = i * 0x10F0A03u;
  // The steps 37 and 11 scatter 3000 different pixels over the raster, so neighbours of many
  // colours get blended.
  for (int i = 0; i < 3000; ++i)
    raster->Set((i * 37) % 640, (i * 11) % 350, static_cast<display::ColourIndex>(i % 16));
  shown->TakeAll(*raster);
  const int pitch = layout.picture.w;
  std::vector<std::uint32_t> whole(static_cast<std::size_t>(pitch * layout.picture.h));
  scaler.Draw(*shown, colours, OutputRect{0, 0, layout.picture.w, layout.picture.h}, whole.data(),
              pitch);
  // Starts as the old picture, so any pixel that changes outside the affected area shows up as a
  // difference.
  std::vector<std::uint32_t> parts = whole;
  raster->Set(200, 100, display::ColourIndex{15});
  raster->Set(203, 104, display::ColourIndex{3});
  // TakeChanges also updates the shown picture, so both draws below read the new pixels.
  const OutputRect area = scaler.Affected(shown->TakeChanges(*raster));
  scaler.Draw(*shown, colours, area, parts.data(), pitch);
  scaler.Draw(*shown, colours, OutputRect{0, 0, layout.picture.w, layout.picture.h}, whole.data(),
              pitch);
  EXPECT_EQ(parts, whole);
  // Rules out a match that holds only because nothing changed.
  EXPECT_GT(area.w, 0);
}

}  // namespace
}  // namespace morvane::host
