// The run file's text and the PNG chunk that carries it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/clock/run_check.h"
#include "host/clock/run_file.h"
#include "host/image/indexed_image.h"
#include "host/image/png_file.h"
#include "host/image/png_text.h"
#include "tests/record/png_decode.h"

namespace morvane::host {
namespace {

// Each line after `start` holds the reads since the change before it and the hundredths the
// reading moved, modulo the day's 8640000. From 8639990, "55 5" is read 55 at 8639995, "56 6" read
// 111 at 8640001 - 8640000 = 1, and "1 8639999" read 112 at 0.
const char kGood[] =
    "morvane-run 1\n"
    "plots 1234\n"
    "reads 300\n"
    "start 23:59:59.90\n"
    "55 5\n"
    "56 6\n"
    "1 8639999\n"
    "end\n";

TEST(RunFile, ReadsBackWhatItWrites) {
  RunRecord run;
  std::string error;
  ASSERT_TRUE(ParseRun(kGood, run, error)) << error;
  EXPECT_EQ(run.plots, 1234u);
  EXPECT_EQ(run.reads, 300u);
  // Across midnight, and a clock set back a hundredth (almost a day forwards).
  const std::vector<ClockChange> log = {{0, 8639990}, {55, 8639995}, {111, 1}, {112, 0}};
  EXPECT_EQ(run.log, log);
  EXPECT_EQ(FormatRun(run), kGood);
  // Line ends of either kind, and blank lines after the end.
  std::string crlf;
  for (const char c : std::string(kGood))
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // `run` still holds the first parse, so the log compared next also shows that ParseRun replaces
  // old entries rather than adding to them.
  ASSERT_TRUE(ParseRun(crlf + "\n\n", run, error)) << error;
  EXPECT_EQ(run.log, log);
}

TEST(RunFile, FromTheLiveClocksLog) {
  ClockLog log;
  // The first reading becomes the start line (4320000 hundredths is 12:00:00.00) and the second
  // the difference from it, "40 5". RunFromClock takes the reads before the plots.
  log.Add(0, 4320000);
  log.Add(40, 4320005);
  const RunRecord run = RunFromClock(log, 77, 500);
  EXPECT_EQ(run.reads, 77u);
  EXPECT_EQ(run.plots, 500u);
  EXPECT_EQ(FormatRun(run), "morvane-run 1\nplots 500\nreads 77\nstart 12:00:00.00\n40 5\nend\n");
  // A clock never read still names a whole run.
  RunRecord never;
  std::string error;
  // The parser refuses "reads 0", so a clock with no readings must still be written with at least
  // one read and a start.
  EXPECT_TRUE(ParseRun(FormatRun(RunFromClock(ClockLog{}, 0, 0)), never, error)) << error;
}

TEST(RunFile, RefusesBadFilesWithOneLineNamingTheFault) {
  const std::string good = kGood;
  const struct {
    // The cuts of `good` are counted in bytes: 14 is the first line with its newline, 20 stops
    // after "plots ", size - 4 drops the whole "end" line, and size - 3 leaves only its "e".
    std::string text;
    // The whole message, compared exactly; its line number counts from 1, so a change to the
    // wording or the numbering has to be made here too.
    const char* error;
  } cases[] = {
      {"", "truncated: it ends before its first line"},
      {"\x89PNG\r\n", "not a run file (its first line is not 'morvane-run 1')"},
      {"morvane-run 2\nplots 1\n", "line 1: version 2 is not supported (this one reads 1)"},
      {"morvane-run x\n", "line 1: not a version number"},
      {good.substr(0, good.size() - 4), "truncated: it ends before its 'end' line"},
      {good.substr(0, 20), "truncated: line 2 is cut short"},
      {good.substr(0, good.size() - 3), "truncated: line 8 is cut short"},
      {"morvane-run 1\nplots x\n", "line 2: expected 'plots N'"},
      {good.substr(0, 14), "truncated: it ends before 'plots N'"},
      {"morvane-run 1\nplots 1\nreads 0\n", "line 3: expected 'reads N', N at least 1"},
      {"morvane-run 1\nplots 1\nreads 9\nstart 24:00:00.00\n",
       "line 4: expected 'start HH:MM:SS.CC'"},
      {"morvane-run 1\nplots 1\nreads 9\nstart 12:00:00.00\n3 5\n0 5\nend\n",
       "line 6: reads out of order: a change 0 reads after the one before"},
      {"morvane-run 1\nplots 1\nreads 9\nstart 12:00:00.00\n3 5\n-2 5\nend\n",
       "line 6: expected 'READS HUNDREDTHS' or 'end'"},
      {"morvane-run 1\nplots 1\nreads 9\nstart 12:00:00.00\n9 5\nend\n",
       "line 5: reads out of order: a change at read 9, past the run's 9 reads"},
      {"morvane-run 1\nplots 1\nreads 9\nstart 12:00:00.00\n3 0\nend\n",
       "line 5: the reading moves by 0 hundredths, not 1 to 8639999"},
      {"morvane-run 1\nplots 1\nreads 9\nstart 12:00:00.00\n3 8640000\nend\n",
       "line 5: the reading moves by 8640000 hundredths, not 1 to 8639999"},
      {good + "5 5\n", "line 9: more after the 'end' line"},
  };
  for (const auto& c : cases) {
    RunRecord run;
    std::string error;
    EXPECT_FALSE(ParseRun(c.text, run, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(PngText, TheRunRidesInATextChunkThatDecodersAccept) {
  IndexedImage image(640, 350);
  image.pixels[100] = 14;
  std::vector<unsigned char> png;
  std::string error;
  ASSERT_TRUE(EncodePng(image, ScreenPalette(), png, error)) << error;
  std::string text;
  // Checked before the chunk is added, so that the kFound below can only come from AddPngText,
  // which changes `png` in place.
  EXPECT_EQ(FindPngText(png.data(), png.size(), kRunKeyword, text), PngText::kAbsent);
  ASSERT_TRUE(AddPngText(png, kRunKeyword, kGood));
  ASSERT_EQ(FindPngText(png.data(), png.size(), kRunKeyword, text), PngText::kFound);
  EXPECT_EQ(text, kGood);
  // The picture is unchanged for a decoder that checks every chunk.
  const std::string path = std::string(MORVANE_ACTUAL_DIR) + "/png-text.png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(png.data(), 1, png.size(), file), png.size());
  // Buffered bytes may reach the file only on closing, and DecodePng opens it by its path, so the
  // close has to succeed first.
  ASSERT_EQ(std::fclose(file), 0);
  record::testing::DecodedPng decoded;
  ASSERT_TRUE(record::testing::DecodePng(path, decoded, error)) << error;
  EXPECT_EQ(decoded.indices, image.pixels);

  // A damaged chunk and bytes that are not a PNG are told apart from a PNG without a run.
  std::vector<unsigned char> damaged = png;
  // The closing IEND chunk takes the last 12 bytes and the CRC of the chunk before it the 4 ahead
  // of those. The byte 20 from the end is thus chunk data, and one flipped bit makes that CRC
  // disagree.
  damaged[damaged.size() - 20] ^= 1;
  EXPECT_EQ(FindPngText(damaged.data(), damaged.size(), kRunKeyword, text), PngText::kNotPng);
  // Thirty bytes take away IEND and the last 18 of the chunk before it, which then ends short of
  // its stated length.
  std::vector<unsigned char> cut(png.begin(), png.end() - 30);
  EXPECT_EQ(FindPngText(cut.data(), cut.size(), kRunKeyword, text), PngText::kNotPng);
  const unsigned char notPng[] = "morvane-run 1\n";
  EXPECT_EQ(FindPngText(notPng, sizeof notPng, kRunKeyword, text), PngText::kNotPng);
  // Exactly the IEND chunk is removed; without it AddPngText must refuse and not extend an
  // unfinished file.
  std::vector<unsigned char> noEnd(png.begin(), png.end() - 12);
  EXPECT_FALSE(AddPngText(noEnd, kRunKeyword, "x"));
}

// The picture is compared pixel for pixel, except in the cells of the break's report, which a
// screenshot at the key prompt shows in light grey over the walk.
TEST(RunCheck, AReplayMatchesItsPictureOutsideTheReportsCells) {
  display::Raster raster;
  raster.Set(320, 175, display::ColourIndex{15});
  raster.Set(12, 20, display::ColourIndex{14});
  raster.Set(200, 100, display::ColourIndex{12});
  LoadedRun loaded{RunRecord{0, 1, {}}, RasterImage(raster)};
  EXPECT_TRUE(MatchesPicture(loaded, raster));
  // "*" in the cell at column 8, row 14: its glyph over the yellow pixel.
  for (int row = 14; row < 28; ++row) {
    for (int column = 8; column < 16; ++column) loaded.picture->at(column, row) = 0;
  }
  loaded.picture->at(12, 20) = 7;
  loaded.picture->at(13, 21) = 7;
  EXPECT_EQ(PixelsOffPicture(loaded, raster), 0u);
  loaded.picture->at(200, 100) = 0;
  loaded.picture->at(201, 100) = 14;
  EXPECT_EQ(PixelsOffPicture(loaded, raster), 2u);
  EXPECT_EQ(CheckAtPicture(loaded, 0, raster),
            "the run does not match its picture: its replay differs in 2 pixels");
  EXPECT_TRUE(MatchesPicture(LoadedRun{}, raster));
}

}  // namespace
}  // namespace morvane::host
