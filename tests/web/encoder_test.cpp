// The WebAssembly build's own PNG and GIF encoders, built natively and read back by libpng and
// giflib: the pixels, palette and frame structure must come back exactly.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/image/gif_file.h"
#include "host/image/output_file.h"
#include "host/image/png_file.h"
#include "tests/record/png_decode.h"

namespace morvane::host {
namespace {

// The build must define the macro as a string literal; the tests below write their files into that
// directory.
const std::string kDir = MORVANE_ACTUAL_DIR;

// The standard fixes this engine's output, so one seed gives the same pixels on every run. The
// remainder keeps indices from 0 to `colours` - 1: 16 fills a nibble's range and 1 gives an image
// of zeros. `colours` must not be 0.
IndexedImage RandomImage(int width, int height, unsigned seed, unsigned colours = 16) {
  IndexedImage image(width, height);
  std::mt19937 random(seed);
  for (auto& pixel : image.pixels) pixel = static_cast<std::uint8_t>(random() % colours);
  return image;
}

// An ASSERT can only return from a void function, and it leaves this helper alone: the calling
// test carries on to its decode after a failure here.
void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  OutputFile out;
  ASSERT_TRUE(out.Open(path)) << out.error();
  ASSERT_TRUE(out.Write(bytes.data(), bytes.size()));
  ASSERT_TRUE(out.Finish());
  ASSERT_TRUE(out.Commit()) << out.error();
}

// Odd widths pad the last nibble; the full screen spans several stored blocks; one colour and
// sixteen.
TEST(WebPngEncoder, DecodesToThePixelsAndPaletteExactly) {
  // At 5 pixels a row takes two and a half bytes, so the last low nibble is padding. At 640x350 a
  // row is 320 bytes plus its filter byte, 112,350 in all, more than the 65,535 a single stored
  // block can hold.
  const struct {
    int width;
    int height;
    unsigned colours;
  } cases[] = {{1, 1, 16}, {5, 3, 16}, {640, 350, 16}, {640, 480, 1}, {639, 2, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const IndexedImage image = RandomImage(c.width, c.height, 7u, c.colours);
    std::vector<unsigned char> png;
    std::string error;
    ASSERT_TRUE(EncodePng(image, ScreenPalette(), png, error)) << error;
    const std::string path = kDir + "/web-encoder.png";
    WriteAll(path, png);
    record::testing::DecodedPng decoded;
    ASSERT_TRUE(record::testing::DecodePng(path, decoded, error)) << error;
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.colourType, 3);  // palette
    EXPECT_EQ(decoded.bitDepth, 4);
    const Palette palette = ScreenPalette();
    EXPECT_EQ(decoded.palette, std::vector<display::Rgb>(palette.begin(), palette.end()));
    EXPECT_EQ(decoded.indices, image.pixels);
    // The screen's size carries the 4:3 display's pixel aspect, which libpng reads back (CRC
    // included); other sizes none.
    const bool screen = c.width == 640 && c.height == 350;
    // 640 / 48 to 350 / 35 is 13.33 to 10, which is 4:3. Unit 0 means the two numbers give only a
    // ratio, not a physical size.
    EXPECT_EQ(decoded.physUnit, screen ? 0 : -1);
    EXPECT_EQ(decoded.pixelsPerUnitX, screen ? 48u : 0u);
    EXPECT_EQ(decoded.pixelsPerUnitY, screen ? 35u : 0u);
  }
}

TEST(WebPngEncoder, RgbDecodesToTheBytesExactly) {
  // Rows of 3, 9 and 1920 bytes; at the widest, 414 rows run far past 65,535 bytes.
  for (const int width : {1, 3, 640}) {
    SCOPED_TRACE(width);
    RgbImage image(width, 414);
    std::mt19937 random(5u);
    for (auto& byte : image.rgb) byte = static_cast<std::uint8_t>(random());
    std::vector<unsigned char> png;
    std::string error;
    ASSERT_TRUE(EncodePng(image, png, error)) << error;
    const std::string path = kDir + "/web-encoder-rgb.png";
    WriteAll(path, png);
    record::testing::DecodedPng decoded;
    ASSERT_TRUE(record::testing::DecodePng(path, decoded, error)) << error;
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, 414);
    EXPECT_EQ(decoded.colourType, 2);  // RGB
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_EQ(decoded.indices, image.rgb);  // the rows' bytes as read
  }
}

TEST(WebPngEncoder, RefusesAnEmptyImage) {
  std::vector<unsigned char> png;
  std::string error;
  EXPECT_FALSE(EncodePng(IndexedImage(0, 0), ScreenPalette(), png, error));
  EXPECT_FALSE(error.empty());
  // Without this the second check could pass on the first call's message.
  error.clear();
  EXPECT_FALSE(EncodePng(RgbImage(0, 3), png, error));
  EXPECT_FALSE(error.empty());
}

// `canvas` is the whole picture once the frame is shown, not just the part inside `rect`.
struct Frame {
  Rect rect;
  IndexedImage canvas;
};

// Noise fills the 4096-entry code table many times over (clear codes); a flat frame makes long
// strings; a one-pixel frame the shortest.
TEST(WebGifEncoder, FramesDecodeToTheCanvasWithTheirRectanglesAndDelays) {
  std::vector<Frame> frames;
  IndexedImage canvas = RandomImage(640, 350, 11u);
  frames.push_back({Rect{0, 0, 640, 350}, canvas});
  // Columns 50 to 299 and rows 100 to 199 make the 250 by 100 rectangle below. A change outside a
  // frame's rectangle would never reach the file, and the comparison at the end would fail.
  for (int row = 100; row < 200; ++row) {
    for (int column = 50; column < 300; ++column) canvas.at(column, row) = 9;
  }
  frames.push_back({Rect{50, 100, 250, 100}, canvas});
  // The bottom right pixel, so the rectangle ends exactly on the canvas edge.
  canvas.at(639, 349) = 14;
  frames.push_back({Rect{639, 349, 1, 1}, canvas});

  const std::string path = kDir + "/web-encoder.gif";
  {
    // The inner scope ends the writer and the output file before giflib opens the path.
    OutputFile out;
    ASSERT_TRUE(out.Open(path)) << out.error();
    GifWriter gif;
    // The 4 is the delay in hundredths of a second, read back below from every frame's control
    // block.
    ASSERT_TRUE(gif.Begin(out, 640, 350, ScreenPalette(), 4));
    for (const Frame& f : frames) ASSERT_TRUE(gif.AddFrame(f.canvas, f.rect));
    ASSERT_TRUE(gif.End());
    EXPECT_EQ(gif.frames(), 3);
    ASSERT_TRUE(out.Finish());
    ASSERT_TRUE(out.Commit()) << out.error();
  }

  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  ASSERT_NE(gif, nullptr) << GifErrorString(code);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, 640);
  EXPECT_EQ(gif->SHeight, 350);
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->SColorMap->ColorCount, 16);
  const Palette palette = ScreenPalette();
  for (int i = 0; i < 16; ++i) {
    const GifColorType& c = gif->SColorMap->Colors[i];
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((display::Rgb{c.Red, c.Green, c.Blue}), palette[static_cast<std::size_t>(i)]);
  }
  ASSERT_EQ(gif->ImageCount, 3);
  const SavedImage& first = gif->SavedImages[0];
  // giflib hangs extension blocks on the image that follows them, so the looping extension turns
  // up on the first frame. Its 11 bytes carry no terminator, hence the explicit length.
  ASSERT_GE(first.ExtensionBlockCount, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.ExtensionBlocks[0].Bytes), 11),
            "NETSCAPE2.0");
  // The first frame covers the whole canvas, so nothing of the starting contents survives it.
  IndexedImage composed(640, 350);
  for (int i = 0; i < gif->ImageCount; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const Rect& want = frames[static_cast<std::size_t>(i)].rect;
    EXPECT_EQ(d.Left, want.left);
    EXPECT_EQ(d.Top, want.top);
    EXPECT_EQ(d.Width, want.width);
    EXPECT_EQ(d.Height, want.height);
    GraphicsControlBlock control{};
    // This fails when a frame has no control block, so each frame must carry its own.
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 4);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    for (int row = 0; row < d.Height; ++row) {
      for (int column = 0; column < d.Width; ++column) {
        // Raster rows are as wide as the frame, not the canvas: in the second frame, canvas pixel
        // (51, 101) is at 1 * 250 + 1 = 251.
        composed.at(d.Left + column, d.Top + row) = image.RasterBits[row * d.Width + column];
      }
    }
    // Comparing the full canvas after each frame also checks that pixels outside its rectangle
    // keep their earlier values.
    EXPECT_EQ(composed.pixels, frames[static_cast<std::size_t>(i)].canvas.pixels);
  }
  DGifCloseFile(gif, &code);
}

}  // namespace
}  // namespace morvane::host
