// The window's recording without a window: frames by the clock, each the raster as it stood when
// it fell due, and the file named as screenshots are.
#include "host/video/video_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/record/video_decode.h"

namespace morvane::host {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs them side by side.
    folder_ = fs::path(MORVANE_ACTUAL_DIR) /
              (std::string("recording-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  fs::path folder_;
  std::unique_ptr<display::Raster> raster_ = std::make_unique<display::Raster>();
};

TEST_F(Recording, AFrameEverySixtiethOfASecondShowingTheRasterThen) {
  VideoRecording recording;
  const auto start = VideoRecording::Clock::now();
  ASSERT_TRUE(recording.Start(folder_.string(), "morvane-x", start)) << recording.error();
  // The window offers a picture about every 16.7 ms, late now and then; a pixel is lit at 0.5 s.
  for (int ms = 0; ms < 1000; ms += 7) {
    if (ms >= 500) raster_->Set(320, 175, display::ColourIndex{14});
    ASSERT_TRUE(recording.Offer(*raster_, start + milliseconds(ms)));
  }
  ASSERT_TRUE(recording.Stop(*raster_, start + milliseconds(1000))) << recording.error();
  EXPECT_EQ(recording.path(), (folder_ / "morvane-x.mp4").string());
  EXPECT_EQ(recording.frames(), 61);  // frames 0 to 60, at 0 s to 1 s

  record::testing::VideoInfo info;
  std::string error;
  std::vector<bool> lit;
  ASSERT_TRUE(record::testing::DecodeVideo(recording.path(), info, error,
                                           [&](int, const std::vector<std::uint32_t>& pixels) {
                                             // The raster pixel's middle in the 1440 x 1080
                                             // picture.
                                             const std::uint32_t p =
                                                 pixels[static_cast<std::size_t>(541 * 1440 + 721)];
                                             lit.push_back(((p >> 16) & 0xFF) > 128);
                                           }))
      << error;
  EXPECT_EQ(info.codec, "h264");
  EXPECT_EQ(info.width, 1440);
  EXPECT_EQ(info.height, 1080);
  EXPECT_EQ(info.frames, 61);
  EXPECT_NEAR(info.durationSeconds, 61 / 60.0, 0.0015);
  // The pixel is lit for the offer at 504 ms, which takes the frames due since the one at 497 ms:
  // frame 30, due at 500 ms, is the first to show it.
  ASSERT_EQ(lit.size(), 61u);
  for (std::size_t k = 0; k < lit.size(); ++k) EXPECT_EQ(lit[k], k >= 30) << "frame " << k;
}

TEST_F(Recording, ATakenNameGetsANumberAndAMissingFolderIsAnError) {
  for (const char* expected : {"morvane-x.mp4", "morvane-x-2.mp4"}) {
    VideoRecording recording;
    const auto start = VideoRecording::Clock::now();
    ASSERT_TRUE(recording.Start(folder_.string(), "morvane-x", start));
    ASSERT_TRUE(recording.Stop(*raster_, start + milliseconds(100)));
    EXPECT_EQ(recording.path(), (folder_ / expected).string());
  }
  VideoRecording missing;
  EXPECT_FALSE(
      missing.Start((folder_ / "gone").string(), "morvane-x", VideoRecording::Clock::now()));
  EXPECT_NE(missing.error().find("gone/morvane-x.mp4"), std::string::npos) << missing.error();
  EXPECT_FALSE(missing.recording());
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace morvane::host
