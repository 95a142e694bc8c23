// The record tool's image files read back with the libraries' own decoders: the PNG is the raster
// exactly, the GIF's frames compose to the raster at every N plots.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/record/frame_sampler.h"
#include "app/record/options.h"
#include "app/record/record.h"
#include "app/record/walk_run.h"
#include "host/image/indexed_image.h"
#include "tests/record/png_decode.h"

namespace morvane::record {
namespace {

const std::string kDir = MORVANE_ACTUAL_DIR;

Options Settings(std::uint64_t steps) {
  Options o;
  o.steps = steps;
  o.clockStart = 6553600;  // 18:12:16.00
  o.readsPerTick = 3;
  o.tickCs = 2;
  return o;
}

// The raster every N plots and at the end, from a run of its own.
class SnapshotScreen : public OffScreen {
 public:
  // Takes the number of plots between snapshots, which is also handed back as the next budget:
  // with 97 the snapshots come after plots 97, 194, 291 and so on. surface must be set before the
  // run starts, as the first spent budget reads it.
  explicit SnapshotScreen(std::uint64_t plots) : plots_(plots) {}
  std::uint64_t PlotBudgetSpent() override {
    snapshots.push_back(host::RasterImage(surface->raster()));
    return plots_;
  }
  display::Surface* surface = nullptr;
  std::vector<host::IndexedImage> snapshots;

 private:
  std::uint64_t plots_;
};

class CountPlots : public display::PlotObserver {
 public:
  void Plotted(const display::PlotRecord&) override { ++plots; }
  std::uint64_t plots = 0;
};

// Replays the settings in a run of its own that writes no files, so the raster comes from memory
// and not through the code that makes the images. The scripted clock makes both runs the same.
host::IndexedImage RasterAfter(const Options& o) {
  OffScreen screen;
  WalkRun run(RunSettings{o.steps, o.clockStart, o.readsPerTick, o.tickCs}, screen);
  run.Run();
  return host::RasterImage(run.surface().raster());
}

TEST(RecordPng, DecodesToTheRasterExactly) {
  Options o = Settings(2500);
  o.pngPath = kDir + "/image-test.png";
  o.scale4x3 = true;
  const RecordResult result = Record(o);
  ASSERT_EQ(result.exitCode, 0) << result.error;
  const host::IndexedImage raster = RasterAfter(o);

  testing::DecodedPng png;
  std::string error;
  ASSERT_TRUE(testing::DecodePng(o.pngPath, png, error)) << error;
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 350);
  EXPECT_EQ(png.colourType, 3);  // palette
  EXPECT_EQ(png.bitDepth, 4);
  ASSERT_EQ(png.palette.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(png.palette[i], display::PaletteRgb(static_cast<display::ColourIndex>(i))) << i;
  }
  // A fixed value, so that a wrong entry in PaletteRgb itself shows, which the loop above cannot
  // tell.
  EXPECT_EQ(png.palette[6], (display::Rgb{0xAA, 0x55, 0x00}));  // brown
  EXPECT_EQ(png.indices, raster.pixels);
  // A 4:3 display's pixel is 35 wide for 48 tall: 48 pixels a unit across, 35 down.
  EXPECT_EQ(png.physUnit, 0);
  // Across, a pixel is 4/640 of the display's shape; down, 3/350: that is 35 to 48. pHYs counts
  // pixels per unit, so the pair is turned round.
  EXPECT_EQ(png.pixelsPerUnitX, 48u);
  EXPECT_EQ(png.pixelsPerUnitY, 35u);
  std::size_t lit = 0;
  for (std::uint8_t p : raster.pixels) lit += p != 0 ? 1 : 0;
  EXPECT_GT(lit, 1u);  // the seed point and the walker at least

  testing::DecodedPng scaled;
  ASSERT_TRUE(testing::DecodePng(kDir + "/image-test-4x3.png", scaled, error)) << error;
  ASSERT_EQ(scaled.width, 640);
  ASSERT_EQ(scaled.height, 480);
  EXPECT_EQ(scaled.palette, png.palette);
  // libpng gives 0 or 1 as the unit, so -1 is the value left when the file has no pHYs chunk.
  EXPECT_EQ(scaled.physUnit, -1);  // square pixels already
  std::vector<int> shown(350, 0);
  for (int row = 0; row < 480; ++row) {
    // Takes the middle of the shown row, (row + 0.5) * 350 / 480, in whole numbers: rows 0, 1, 2
    // and 3 come from 0, 1, 1 and 2, and row 479 from 349.
    const int source = (2 * row + 1) * 350 / 960;  // nearest row
    ++shown[static_cast<std::size_t>(source)];
    for (int column = 0; column < 640; ++column) {
      ASSERT_EQ(scaled.indices[static_cast<std::size_t>(row * 640 + column)],
                raster.at(column, source))
          << row << " " << column;
    }
  }
  // 480 rows made from 350 show 130 of them twice and 220 once.
  for (int count : shown) EXPECT_TRUE(count == 1 || count == 2);  // every row, none dropped
}

struct GifFrame {
  host::Rect rect;
  int delay_cs = -1;
  int disposal = -1;
};

struct DecodedGif {
  int width = 0;
  int height = 0;
  std::vector<display::Rgb> palette;
  bool loops = false;
  std::vector<GifFrame> frames;
  std::vector<host::IndexedImage> composed;  // the canvas after each frame
};

// Reads the whole file and draws each frame onto one canvas that carries over, keeping a copy
// after each. A file that fails to open or decode records a failure and gives an empty result,
// which the caller's size checks then refuse.
DecodedGif DecodeGif(const std::string& path) {
  DecodedGif out;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    ADD_FAILURE() << path << ": " << GifErrorString(code);
    return out;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      out.palette.push_back({c.Red, c.Green, c.Blue});
    }
  }
  host::IndexedImage canvas(out.width, out.height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The looping extension is two blocks: the 11-byte name, then 3 bytes whose last two are the
      // repeat count, low byte first. Zero means repeat for ever, the one count accepted here as
      // looping.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
          e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount == 3 &&
          image.ExtensionBlocks[e + 1].Bytes[1] == 0 &&
          image.ExtensionBlocks[e + 1].Bytes[2] == 0) {
        out.loops = true;
      }
    }
    GraphicsControlBlock control{};
    GifFrame frame;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay_cs = control.DelayTime;
      frame.disposal = control.DisposalMode;
    }
    const GifImageDesc& d = image.ImageDesc;
    frame.rect = host::Rect{d.Left, d.Top, d.Width, d.Height};
    for (int row = 0; row < d.Height; ++row) {
      for (int column = 0; column < d.Width; ++column) {
        // RasterBits holds only the frame's own rectangle, so its rows are d.Width apart, while
        // the canvas is addressed from the frame's corner.
        canvas.at(d.Left + column, d.Top + row) = image.RasterBits[row * d.Width + column];
      }
    }
    out.frames.push_back(frame);
    out.composed.push_back(canvas);
  }
  DGifCloseFile(gif, &code);
  return out;
}

// The smallest rectangle holding every pixel that differs; {0, 0, 1, 1} when none does.
host::Rect Difference(const host::IndexedImage& a, const host::IndexedImage& b) {
  // Starts inside out, so the first differing pixel sets all four sides: a single one at column 5,
  // row 7 gives {5, 7, 1, 1}. right stays -1 when nothing differs.
  int left = 640, top = 350, right = -1, bottom = -1;
  for (int row = 0; row < 350; ++row) {
    for (int column = 0; column < 640; ++column) {
      if (a.at(column, row) == b.at(column, row)) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (right < 0) return host::Rect{0, 0, 1, 1};
  return host::Rect{left, top, right - left + 1, bottom - top + 1};
}

// Makes the GIF with the tool, then replays the same settings with a snapshot every plotsPerFrame
// plots, and compares frame by frame. A failed ASSERT leaves only this function; the calling test
// goes on to its next call.
void ExpectGifFollowsTheRun(std::uint64_t steps, std::uint64_t plotsPerFrame) {
  Options o = Settings(steps);
  o.gifPath = kDir + "/image-test-" + std::to_string(plotsPerFrame) + ".gif";
  o.frameEvery = plotsPerFrame;
  o.frameMs = 40;
  const RecordResult result = Record(o);
  ASSERT_EQ(result.exitCode, 0) << result.error;

  SnapshotScreen screen(plotsPerFrame);
  WalkRun run(RunSettings{o.steps, o.clockStart, o.readsPerTick, o.tickCs}, screen);
  screen.surface = &run.surface();
  CountPlots counter;
  run.surface().set_observer(&counter);
  run.surface().set_plot_budget(plotsPerFrame);
  run.Run();
  // counter is destroyed before run, so the surface must not keep pointing at it.
  run.surface().set_observer(nullptr);
  // The last frame shows the raster as the run left it.
  if (counter.plots % plotsPerFrame != 0)
    screen.snapshots.push_back(host::RasterImage(run.surface().raster()));

  const DecodedGif gif = DecodeGif(o.gifPath);
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 350);
  ASSERT_EQ(gif.palette.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(gif.palette[i], display::PaletteRgb(static_cast<display::ColourIndex>(i)));
  }
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.frames.size(), screen.snapshots.size());
  // Rounds up, so a remainder earns a frame: 2 plots at 5 a frame give (2 + 4) / 5 = 1.
  ASSERT_EQ(gif.frames.size(), (counter.plots + plotsPerFrame - 1) / plotsPerFrame);
  host::IndexedImage previous(640, 350);
  for (std::size_t k = 0; k < gif.frames.size(); ++k) {
    const GifFrame& f = gif.frames[k];
    // GIF delays are in hundredths of a second: 40 ms is 4.
    EXPECT_EQ(f.delay_cs, 4) << k;
    EXPECT_EQ(f.disposal, DISPOSE_DO_NOT) << k;
    ASSERT_TRUE(gif.composed[k].pixels == screen.snapshots[k].pixels) << "frame " << k;
    // The first frame covers the whole screen; a later one holds just the rectangle that changed,
    // or one corner pixel when nothing did.
    const host::Rect want =
        k == 0 ? host::Rect{0, 0, 640, 350} : Difference(previous, screen.snapshots[k]);
    EXPECT_EQ(f.rect.left, want.left) << k;
    EXPECT_EQ(f.rect.top, want.top) << k;
    EXPECT_EQ(f.rect.width, want.width) << k;
    EXPECT_EQ(f.rect.height, want.height) << k;
    previous = screen.snapshots[k];
  }
}

TEST(RecordGif, FramesComposeToTheRasterEveryNPlots) {
  ExpectGifFollowsTheRun(1200, 97);  // a last, shorter frame
  ExpectGifFollowsTheRun(60, 1);     // a frame for every plot, unchanged ones included
}

TEST(RecordGif, PlotCountsThatDivideEvenlyGetNoExtraFrame) {
  // --steps 0 plots the seed point and the launch: two plots, one frame of two.
  ExpectGifFollowsTheRun(0, 2);
  // Two plots never spend a budget of five, so the only frame is the one taken after the run.
  ExpectGifFollowsTheRun(0, 5);
}

}  // namespace
}  // namespace morvane::record
