// The record tool's videos, as a user makes them with the real binary, read back with libavcodec:
// the lossless frames against the raster of a run stopped at each frame's plot count, the lossy
// ones against the lossless, and the arguments a video refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "display/palette.h"
#include "host/video/video_picture.h"
#include "tests/record/png_decode.h"
#include "tests/record/test_files.h"
#include "tests/record/video_decode.h"

namespace morvane::record {
namespace {

namespace fs = std::filesystem;
using testing::DecodeVideo;
using testing::VideoInfo;
using Pixels = std::vector<std::uint32_t>;

struct Outcome {
  int exitCode = -1;
  std::string err;
};

class RecordVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(MORVANE_ACTUAL_DIR) / (std::string("video-") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  Outcome Run(const std::string& args, const std::string& prefix = "") {
    const fs::path err = dir_.parent_path() / (dir_.filename().string() + ".err");
    const std::string command = "cd '" + dir_.string() + "' && " + prefix + " exec '" +
                                MORVANE_RECORD_BINARY + "' " + args + " >/dev/null 2>'" +
                                err.string() + "' </dev/null";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    Outcome o;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.err = testing::ReadFile(err);
    return o;
  }

  std::string In(const std::string& name) const { return (dir_ / name).string(); }

  // Every frame of a video, with what its file says.
  std::vector<Pixels> Frames(const std::string& name, VideoInfo& info) const {
    std::vector<Pixels> frames;
    std::string error;
    EXPECT_TRUE(DecodeVideo(In(name), info, error, [&](int, const Pixels& pixels) {
      frames.push_back(pixels);
    })) << error;
    EXPECT_EQ(static_cast<int>(frames.size()), info.frames);
    return frames;
  }

  // The raster of the PNG that --png wrote.
  std::unique_ptr<display::Raster> RasterOf(const std::string& name) const {
    testing::DecodedPng png;
    std::string error;
    EXPECT_TRUE(testing::DecodePng(In(name), png, error)) << error;
    auto raster = std::make_unique<display::Raster>();
    for (int row = 0; row < display::kRows; ++row) {
      for (int column = 0; column < display::kColumns; ++column) {
        raster->Set(column, row,
                    display::ColourIndex{
                        png.indices[static_cast<std::size_t>(row * display::kColumns + column)]});
      }
    }
    return raster;
  }

  // The "plots" of the --stats file.
  std::uint64_t PlotsOf(const std::string& name) const {
    const std::string json = testing::ReadFile(In(name));
    const std::size_t at = json.find("\"plots\": ");
    EXPECT_NE(at, std::string::npos);
    return std::stoull(json.substr(at + 9));
  }

  fs::path dir_;
};

// At the default pace (6000 points a second, 100 a batch, at 60 frames a second) the window
// plots its first two batches at once, then a batch every 1/60 s: frame k shows (k + 2) x 100
// plots, and the last frame is the first that shows the whole run.
std::uint64_t PlotsInFrame(int k, std::uint64_t runPlots) {
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(k + 2) * 100, runPlots);
}
int FramesOfRun(std::uint64_t runPlots) {
  return std::max(1, static_cast<int>((runPlots + 99) / 100) - 1);
}

double Psnr(const Pixels& a, const Pixels& b) {
  double squares = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const double d =
          static_cast<double>((a[i] >> shift) & 0xFF) - static_cast<double>((b[i] >> shift) & 0xFF);
      squares += d * d;
    }
  }
  const double mse = squares / (3.0 * static_cast<double>(a.size()));
  return mse == 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(RecordVideo, LosslessFramesAreTheSharpPictureAtTheirPlotCounts) {
  ASSERT_EQ(Run("--steps 300 --video v.mkv --stats s.json").exitCode, 0);
  const std::uint64_t plots = PlotsOf("s.json");
  VideoInfo info;
  const std::vector<Pixels> frames = Frames("v.mkv", info);
  EXPECT_EQ(info.codec, "ffv1");
  EXPECT_EQ(info.pixelFormat, "bgr0");
  EXPECT_EQ(info.width, 1440);
  EXPECT_EQ(info.height, 1080);
  EXPECT_EQ(info.aspectWidth, 1);
  EXPECT_EQ(info.aspectHeight, 1);
  ASSERT_EQ(info.frames, FramesOfRun(plots));
  ASSERT_GE(info.frames, 10);
  const int last = info.frames - 1;
  for (const int k : {0, 1, 7, last - 1, last}) {
    const std::uint64_t at = PlotsInFrame(k, plots);
    ASSERT_EQ(Run("--steps 300 --plots " + std::to_string(at) + " --png p.png").exitCode, 0);
    host::VideoPicture picture(1440, 1080);
    picture.Update(*RasterOf("p.png"));
    const Pixels expected(picture.pixels(), picture.pixels() + 1440 * 1080);
    EXPECT_TRUE(frames[static_cast<std::size_t>(k)] == expected)
        << "frame " << k << " of " << info.frames;
  }
  // Frames one batch apart differ: each frame shows its own count.
  EXPECT_FALSE(frames[1] == frames[2]);
}

TEST_F(RecordVideo, TheRasterSizeIsTheRasterItselfMarkedForFourByThree) {
  ASSERT_EQ(Run("--steps 40 --video v.mkv --size 640x350 --png p.png").exitCode, 0);
  VideoInfo info;
  const std::vector<Pixels> frames = Frames("v.mkv", info);
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 350);
  EXPECT_EQ(info.aspectWidth, 35);
  EXPECT_EQ(info.aspectHeight, 48);
  const std::unique_ptr<display::Raster> raster = RasterOf("p.png");
  Pixels expected;
  for (int row = 0; row < display::kRows; ++row) {
    for (int column = 0; column < display::kColumns; ++column) {
      expected.push_back(display::PaletteArgb(raster->At(column, row)) & 0x00FFFFFFu);
    }
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(frames.back() == expected);
}

// A replay's video is as long as its run file says: it ends with the picture, which is also where
// --png stops; --plots cuts the replay short (frame k is the replay cut at its plot count) and past
// the picture changes nothing.
TEST_F(RecordVideo, AReplaysVideoEndsWithItsPicture) {
  constexpr std::uint64_t kPicturePlots = 1234;  // inside a step
  {
    std::ofstream file(In("r.txt"));
    file << "morvane-run 1\nplots " << kPicturePlots << "\nreads 218\nstart 23:59:59.90\n"
         << "9 5\n20 6\nend\n";
  }
  ASSERT_EQ(Run("--run r.txt --video v.mkv --size 640x350 --png p.png").exitCode, 0);
  VideoInfo info;
  const std::vector<Pixels> frames = Frames("v.mkv", info);
  ASSERT_EQ(info.frames, FramesOfRun(kPicturePlots));
  const auto shown = [&](const std::string& png) {
    const std::unique_ptr<display::Raster> raster = RasterOf(png);
    Pixels pixels;
    for (int row = 0; row < display::kRows; ++row) {
      for (int column = 0; column < display::kColumns; ++column)
        pixels.push_back(display::PaletteArgb(raster->At(column, row)) & 0x00FFFFFFu);
    }
    return pixels;
  };
  EXPECT_TRUE(frames.back() == shown("p.png"));
  for (const int k : {0, 5}) {
    const std::string plots = std::to_string(PlotsInFrame(k, kPicturePlots));
    ASSERT_EQ(Run("--run r.txt --plots " + plots + " --png c.png").exitCode, 0);
    EXPECT_TRUE(frames[static_cast<std::size_t>(k)] == shown("c.png")) << "frame " << k;
  }
  ASSERT_EQ(Run("--run r.txt --plots 5000 --png past.png").exitCode, 0);
  EXPECT_EQ(testing::ReadFile(In("past.png")), testing::ReadFile(In("p.png")));
}

// The lossy files hold the same frames as the lossless one, at the same rate and shape. Their
// frames are nearly all black, which on its own scores high: the bound is set against the frame
// before, which a frame shown one batch late would be, and which scores below it (the test says
// by how much).
TEST_F(RecordVideo, MP4AndWebMMatchTheLosslessFrames) {
  const std::string run = "--steps 3000 --pace 20000 --fps 30 ";
  ASSERT_EQ(Run(run + "--video v.mkv").exitCode, 0);
  VideoInfo lossless;
  const std::vector<Pixels> reference = Frames("v.mkv", lossless);
  ASSERT_GE(lossless.frames, 20);
  double stale = 100.0;  // the best frame shown a frame late
  for (std::size_t k = 1; k < reference.size(); ++k) {
    stale = std::min(stale, Psnr(reference[k], reference[k - 1]));
  }
  for (const auto& [file, codec] : {std::pair{"v.mp4", "h264"}, std::pair{"v.webm", "vp9"}}) {
    ASSERT_EQ(Run(run + "--video " + file).exitCode, 0) << file;
    VideoInfo info;
    const std::vector<Pixels> frames = Frames(file, info);
    EXPECT_EQ(info.codec, codec);
    EXPECT_EQ(info.pixelFormat, "yuv420p");
    // ultrafast uses none of the tools beyond it (CABAC, B-frames, the 8 x 8 transform).
    EXPECT_EQ(info.profile, std::string(codec) == "h264" ? "Constrained Baseline" : "Profile 0");
    EXPECT_EQ(info.width, 1440);
    EXPECT_EQ(info.height, 1080);
    EXPECT_EQ(info.aspectWidth, 1);
    ASSERT_EQ(info.frames, lossless.frames) << file;
    EXPECT_NEAR(info.durationSeconds, info.frames / 30.0, 0.0015) << file;
    double worst = 100.0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      worst = std::min(worst, Psnr(frames[k], reference[k]));
    }
    EXPECT_GT(worst, 50.0) << file;
    EXPECT_GT(worst, stale + 3.0) << file << ": a frame late scores " << stale;
  }
}

// The palette colour nearest to `rgb`.
std::uint32_t NearestColour(std::uint32_t rgb) {
  std::uint32_t nearest = 0;
  int best = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t colour =
        display::PaletteArgb(static_cast<display::ColourIndex>(i)) & 0x00FFFFFFu;
    int distance = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int d =
          static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
      distance += d * d;
    }
    if (distance < best) {
      best = distance;
      nearest = colour;
    }
  }
  return nearest;
}

// At twice the raster's size each raster pixel is one 2 x 2 chroma block: every lit pixel of every
// frame keeps its palette colour through 4:2:0 and the encoder (its nearest palette colour is its
// own). WebM keeps the aspect only as a display width in whole pixels: 933 for 1280.
TEST_F(RecordVideo, AtTwiceTheRasterLitPixelsKeepTheirColour) {
  const std::string run = "--steps 400 --size 1280x700 ";
  ASSERT_EQ(Run(run + "--video v.mkv").exitCode, 0);
  VideoInfo lossless;
  const std::vector<Pixels> reference = Frames("v.mkv", lossless);
  for (const char* file : {"v.mp4", "v.webm"}) {
    ASSERT_EQ(Run(run + "--video " + file).exitCode, 0) << file;
    VideoInfo info;
    const std::vector<Pixels> frames = Frames(file, info);
    EXPECT_NEAR(static_cast<double>(info.aspectWidth) / info.aspectHeight, 35.0 / 48.0, 0.001)
        << file;
    ASSERT_EQ(frames.size(), reference.size()) << file;
    int lit = 0;
    int wrong = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      for (std::size_t i = 0; i < frames[k].size(); ++i) {
        if (reference[k][i] == 0) continue;
        ++lit;
        wrong += NearestColour(frames[k][i]) != reference[k][i];
      }
    }
    EXPECT_GT(lit, 400) << file;
    EXPECT_EQ(wrong, 0) << file << ": of " << lit << " lit pixels";
  }
}

// At the raster's own size each 2 x 2 chroma block holds four raster pixels, and only the
// blocks' brightness weighting keeps a lit pixel's colour beside black ones (their plain mean
// takes up to three quarters of it away). A lit pixel alone in its block among black ones
// decodes nearest its own palette colour; so do nearly all of the others, which share their block
// with a lit pixel of another colour (a run of 1500 steps: 18 of 525 lit pixels are not, all of
// them such; with the plain mean 431 are).
TEST_F(RecordVideo, AtTheRastersSizeLitPixelsKeepTheirColour) {
  const std::string run = "--steps 1500 --size 640x350 ";
  ASSERT_EQ(Run(run + "--video v.mkv").exitCode, 0);
  VideoInfo lossless;
  const std::vector<Pixels> reference = Frames("v.mkv", lossless);
  for (const char* file : {"v.mp4", "v.webm"}) {
    ASSERT_EQ(Run(run + "--video " + file).exitCode, 0) << file;
    VideoInfo info;
    const std::vector<Pixels> frames = Frames(file, info);
    ASSERT_EQ(info.width, 640) << file;
    ASSERT_EQ(frames.size(), reference.size()) << file;
    int alone = 0;
    int aloneWrong = 0;
    int lit = 0;
    int wrong = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      for (std::size_t i = 0; i < frames[k].size(); ++i) {
        const std::uint32_t colour = reference[k][i];
        if (colour == 0) continue;
        const bool kept = NearestColour(frames[k][i]) == colour;
        ++lit;
        wrong += kept ? 0 : 1;
        // The block's other pixels: black, or this one's colour.
        const std::size_t x = i % 640 / 2 * 2;
        const std::size_t y = i / 640 / 2 * 2;
        bool single = true;
        for (const std::size_t j :
             {y * 640 + x, y * 640 + x + 1, y * 640 + 640 + x, y * 640 + 641 + x}) {
          single = single && (reference[k][j] == 0 || reference[k][j] == colour);
        }
        if (single) {
          ++alone;
          aloneWrong += kept ? 0 : 1;
        }
      }
    }
    EXPECT_GT(alone, 400) << file;
    EXPECT_EQ(aloneWrong, 0) << file << ": of " << alone << " lit pixels alone in their block";
    EXPECT_LE(wrong, lit / 10) << file << ": of " << lit << " lit pixels";
  }
}

TEST_F(RecordVideo, BadArgumentsExitTwoWithOneLine) {
  fs::create_directories(dir_ / "folder.mp4");
  const struct {
    const char* args;
    const char* named;
  } cases[] = {
      {"--video v.avi", "--video"},
      {"--video .mp4", "--video"},
      {"--video v.mp4 --fps 0", "--fps"},
      {"--video v.mp4 --fps 241", "--fps"},
      {"--video v.mp4 --size 641x350", "--size"},
      {"--video v.webm --size 1440x1081", "--size"},
      {"--video v.mp4 --size 1440", "--size"},
      {"--video v.mp4 --size 8x8", "--size"},
      {"--video v.mp4 --pace max", "--pace"},
      {"--video v.mp4 --pace 0", "--pace"},
      {"--fps 30", "--fps"},
      {"--video v.mp4 --png v.mp4", "v.mp4"},
      {"--plots 0", "--plots"},
      {"--plots 5 --stats s.json", "--plots"},
      {"--video missing/v.mp4", "missing/v.mp4"},
      {"--video folder.mp4", "folder.mp4"},
  };
  for (const auto& c : cases) {
    const Outcome o = Run(std::string("--steps 10 ") + c.args);
    EXPECT_EQ(o.exitCode, 2) << c.args;
    EXPECT_EQ(o.err.rfind("morvane-record: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  }
  // An odd size is fine without chroma subsampling.
  EXPECT_EQ(Run("--steps 10 --video v.mkv --size 641x351").exitCode, 0);
  fs::remove(dir_ / "v.mkv");
  std::size_t left = 0;
  for (const auto& entry : fs::directory_iterator(dir_))
    left += entry.path() != dir_ / "folder.mp4";
  EXPECT_EQ(left, 0u);
}

// A write that fails during the run (here the file-size limit) leaves no video, and the file that
// was there before stays as it was.
TEST_F(RecordVideo, AFailedWriteLeavesNoVideo) {
  testing::ReadFile(In("v.mkv"));
  ASSERT_EQ(Run("--steps 10 --video v.mkv --size 640x350").exitCode, 0);
  const std::string before = testing::ReadFile(In("v.mkv"));
  const Outcome o = Run("--steps 2000 --video v.mkv", "trap '' XFSZ; ulimit -f 256;");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("v.mkv"), std::string::npos) << o.err;
  EXPECT_EQ(testing::ReadFile(In("v.mkv")), before);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace morvane::record
