/*
 * Checks where screenshots go, how they are named and what the written PNG files hold. The folder
 * tests write a user-dirs.dirs file under a temporary directory and point the environment at it
 * before asking for the pictures folder. The saving tests build a marked raster, save it under a
 * stem, then decode the resulting pair of files and compare them with the source image. Both
 * groups use one fixture under two alias names, and the directory listing shows what a save left
 * behind.
 */
#include "host/view/screenshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/image/png_file.h"
#include "host/image/png_text.h"
#include "png_decode.h"

namespace morvane::host {
namespace {

namespace fs = std::filesystem;
using record::testing::DecodedPng;
using record::testing::DecodePng;

TEST(PicturesDir, FromUserDirsText) {
  struct Case {
    const char* text;
    const char* home;
    const char* expected;  // null: none
  };
  // The name must match in full, so XDG_PICTURES_DIRS finds nothing. With $HOME/a followed by
  // $HOME/b the later line decides and gives /h/b. Escaped quotes lose their backslash, and a
  // carriage return before the newline is not part of the path.
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u", "/home/u/Pictures"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n", "/h",
       "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\r\n", "/h", "/h/My \"Pics\""},
      {"  XDG_PICTURES_DIR = \"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/h", "/h/b"},
      {"XDG_PICTURES_DIR=\"$HOME\"", "/h", "/h"},
      {"#XDG_PICTURES_DIR=\"/x\"\n", "/h", nullptr},
      {"XDG_PICTURES_DIRS=\"/x\"\n", "/h", nullptr},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", "/h", nullptr},  // relative: not allowed
      {"XDG_PICTURES_DIR=\"$HOME/P\"\n", "", nullptr},     // no home to expand
      {"XDG_PICTURES_DIR=\"\"\n", "/h", nullptr},
      {"", "/h", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = PicturesDirFromUserDirs(c.text, c.home);
    if (c.expected == nullptr) {
      EXPECT_FALSE(found.has_value()) << c.text << " gave " << found.value_or("");
    } else {
      // A missing result becomes "(none)", so it fails as a readable mismatch instead of reading
      // an empty optional.
      EXPECT_EQ(found.value_or("(none)"), c.expected) << c.text;
    }
  }
}

// googletest builds a new fixture object for each test, so files from one test cannot take names
// in another.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string; afterwards it holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "morvane-shot-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order. Sorting is by byte, and '-' comes before '.', so
    // morvane-x-4x3.png precedes morvane-x.png in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// Restores an environment variable when the scope ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = getenv(name);
    // Copied before setenv runs, because the pointer from getenv may not stay valid once the
    // variable changes.
    if (old != nullptr) old_ = old;
    // Kept apart from old_ so that a variable that was set but empty is restored as empty, not
    // removed.
    had_ = old != nullptr;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // The pointer is stored, not the text, so the name must outlive this object; the tests pass
  // string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

using PicturesFolder = TempFolder;

TEST_F(PicturesFolder, UserDirsWhenTheFolderExistsElseCurrentDirectory) {
  fs::create_directory(folder_ / "config");
  fs::create_directory(folder_ / "home");
  fs::create_directory(folder_ / "home" / "Pics");
  const ScopedEnv config("XDG_CONFIG_HOME", (folder_ / "config").string());
  const ScopedEnv home("HOME", (folder_ / "home").string());
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the lookup reads it.
  std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pics\"\n";
  EXPECT_EQ(FindPicturesFolder(), (folder_ / "home" / "Pics").string());

  // Opening truncates the file, so Gone replaces Pics. That folder was not created, and the answer
  // falls back to the current directory.
  std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Gone\"\n";
  EXPECT_EQ(FindPicturesFolder(), fs::current_path().string());
}

TEST_F(PicturesFolder, HomeConfigWhenXdgConfigHomeIsUnset) {
  fs::create_directories(folder_ / ".config");
  fs::create_directory(folder_ / "P");
  const ScopedEnv config("XDG_CONFIG_HOME", "");
  // HOME serves twice: it locates .config/user-dirs.dirs and replaces $HOME inside the entry.
  const ScopedEnv home("HOME", folder_.string());
  std::ofstream(folder_ / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/P\"\n";
  EXPECT_EQ(FindPicturesFolder(), (folder_ / "P").string());
}

TEST(ScreenshotStem, LocalDateAndTime) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  // Months count from 0 in std::tm, so 11 appears as 12 in the stem; single digits such as hour 4
  // are padded to 04.
  t.tm_mon = 11;
  t.tm_mday = 22;
  t.tm_hour = 4;
  t.tm_min = 3;
  t.tm_sec = 7;
  EXPECT_EQ(ScreenshotStem(t), "morvane-2026-12-22-04-03-07");
}

// A raster with a mark in every colour and at the corners.
IndexedImage Marked() {
  display::Raster raster;
  // A diagonal from (100, 7) to (115, 22), where the step number is also the colour index.
  for (int i = 0; i < 16; ++i) raster.Set(100 + i, 7 + i, static_cast<display::ColourIndex>(i));
  raster.Set(0, 0, display::ColourIndex{15});
  // The last pixel of a 640 x 350 raster, so a lost final row or column shows up.
  raster.Set(639, 349, display::ColourIndex{14});
  raster.Set(199, 175, display::ColourIndex{15});
  return RasterImage(raster);
}

void ExpectFile(const fs::path& path, const IndexedImage& expected) {
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePng(path.string(), png, error)) << path << ": " << error;
  EXPECT_EQ(png.width, expected.width);
  EXPECT_EQ(png.height, expected.height);
  // Compares palette indices, not colours; the palette entries are compared separately below.
  EXPECT_EQ(png.indices, expected.pixels) << path;
  // The screen's own 640 x 350 carries the 4:3 display's pixel aspect; 640 x 480 is square.
  const bool screen = expected.height == 350;
  EXPECT_EQ(png.physUnit, screen ? 0 : -1) << path;
  // 640 / 48 is 13.33 units wide and 350 / 35 is 10 units high, which is 4:3.
  EXPECT_EQ(png.pixelsPerUnitX, screen ? 48u : 0u) << path;
  EXPECT_EQ(png.pixelsPerUnitY, screen ? 35u : 0u) << path;
  // Stops here on a wrong size, because the loop indexes entries 0 to 15.
  ASSERT_EQ(png.palette.size(), 16u);
  const Palette palette = ScreenPalette();
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(png.palette[i].r, palette[i].r);
    EXPECT_EQ(png.palette[i].g, palette[i].g);
    EXPECT_EQ(png.palette[i].b, palette[i].b);
  }
}

using Screenshot = TempFolder;

TEST_F(Screenshot, RasterAndFourByThreeWithTheExactPalette) {
  const IndexedImage raster = Marked();
  const ScreenshotResult saved = SaveScreenshot(raster, folder_.string(), "morvane-x");
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(saved.path, (folder_ / "morvane-x.png").string());
  EXPECT_EQ(saved.scaledPath, (folder_ / "morvane-x-4x3.png").string());
  ExpectFile(saved.path, raster);
  ExpectFile(saved.scaledPath, StretchRows(raster, 480));
  EXPECT_EQ(Names(), (std::vector<std::string>{"morvane-x-4x3.png", "morvane-x.png"}));
}

// The run's text chunk before IEND and the aspect's pHYs after IHDR: both in both files, and
// each PNG still whole.
TEST_F(Screenshot, CarriesTheRunBesideThePixelAspect) {
  const IndexedImage raster = Marked();
  const std::string run = "morvane-run 1\nplots 7\nreads 3\nstart 12:00:00.00\n1 5\nend\n";
  const ScreenshotResult saved = SaveScreenshot(raster, folder_.string(), "morvane-x", run);
  ASSERT_TRUE(saved.ok()) << saved.error;
  ExpectFile(saved.path, raster);
  ExpectFile(saved.scaledPath, StretchRows(raster, 480));
  for (const std::string& path : {saved.path, saved.scaledPath}) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator takes the raw bytes without skipping whitespace, as a binary file needs.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string text;
    EXPECT_EQ(FindPngText(bytes.data(), bytes.size(), kRunKeyword, text), PngText::kFound) << path;
    EXPECT_EQ(text, run) << path;
  }
}

TEST_F(Screenshot, TakenNamesAreNeverReplaced) {
  std::ofstream(folder_ / "morvane-x.png") << "mine";
  // Blocks number 2 through its scaled name alone. The plain name blocks the unnumbered pair, so
  // the first save takes 3 and the next one 4.
  std::ofstream(folder_ / "morvane-x-2-4x3.png") << "mine too";
  const IndexedImage raster = Marked();
  const ScreenshotResult saved = SaveScreenshot(raster, folder_.string(), "morvane-x");
  ASSERT_TRUE(saved.ok()) << saved.error;
  EXPECT_EQ(saved.path, (folder_ / "morvane-x-3.png").string());
  ExpectFile(saved.scaledPath, StretchRows(raster, 480));
  const ScreenshotResult again = SaveScreenshot(raster, folder_.string(), "morvane-x");
  EXPECT_EQ(again.path, (folder_ / "morvane-x-4.png").string());

  std::ifstream mine(folder_ / "morvane-x.png");
  std::string text;
  mine >> text;
  EXPECT_EQ(text, "mine");
  // morvane-x-2.png is absent, so a number with one name taken leaves no half pair.
  EXPECT_EQ(Names(), (std::vector<std::string>{"morvane-x-2-4x3.png", "morvane-x-3-4x3.png",
                                               "morvane-x-3.png", "morvane-x-4-4x3.png",
                                               "morvane-x-4.png", "morvane-x.png"}));
}

TEST_F(Screenshot, FailureSaysWhyAndLeavesNothingBehind) {
  const fs::path missing = folder_ / "no-such-folder";
  const ScreenshotResult saved = SaveScreenshot(Marked(), missing.string(), "morvane-x");
  EXPECT_FALSE(saved.ok());
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // system's reason open.
  EXPECT_EQ(saved.error.rfind("cannot write " + (missing / "morvane-x.png").string() + ": ", 0), 0u)
      << saved.error;
  EXPECT_TRUE(saved.path.empty());

  EXPECT_TRUE(Names().empty());

  // A directory in the way of the second name: the pair takes the next number.
  fs::create_directory(folder_ / "morvane-y-4x3.png");
  const ScreenshotResult moved = SaveScreenshot(Marked(), folder_.string(), "morvane-y");
  ASSERT_TRUE(moved.ok()) << moved.error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"morvane-y-2-4x3.png", "morvane-y-2.png",
                                               "morvane-y-4x3.png"}));
}

}  // namespace
}  // namespace morvane::host
