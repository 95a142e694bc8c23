// The record tool of another build, as MORVANE_OTHER_RECORD runs it (the WebAssembly build under
// node, the Windows build under Wine): the golden run's digests, and the same output, files and
// exit codes as the desktop tool for the same flags. MORVANE_RECORD_SUITE names the tests.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/record/png_decode.h"
#include "tests/record/test_files.h"

namespace morvane::record {
namespace {

using testing::ReadFile;
using testing::Sha256;

// Each test here builds a command line, runs it through the shell with RunTool, and checks the
// exit code, the two output streams and the files the tool wrote. The expected values come from a
// golden file, from the desktop tool run with matching flags, or from text spelled out in the
// test. PNG and GIF files are compared by their decoded pixels, while traces and statistics are
// compared byte for byte. Everything written goes under kDir, where the tag or base name keeps the
// two builds' files apart, so a test must read its results before a tag is used again.
const std::string kDir = MORVANE_ACTUAL_DIR;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `tool` with `flags`; its standard output and error are kept in files named by `tag`.
Outcome RunTool(const std::string& tool, const std::string& flags, const std::string& tag) {
  // Nothing in the command is quoted, so the shell splits it at spaces. This lets `tool` be a
  // whole command, such as node followed by a script path, but a path inside `flags` must hold no
  // spaces.
  const std::string out = kDir + "/" + tag + ".stdout";
  const std::string err = kDir + "/" + tag + ".stderr";
  const std::string command = tool + " " + flags + " >" + out + " 2>" + err;
  const int status = std::system(command.c_str());
  Outcome outcome;
  // std::system returns a wait status, not the exit code itself, so the code has to be unpacked.
  // If the shell did not exit normally or could not be started, the result is -1, which no test
  // expects.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadFile(out);
  outcome.err = ReadFile(err);
  return outcome;
}

// kWeb is the tool under test even when it is the Windows build; kDesktop is the reference it is
// held against.
const std::string kWeb = MORVANE_OTHER_RECORD;
const std::string kDesktop = MORVANE_RECORD_BINARY;

// Decodes a PNG to one palette index per pixel, and expects colour type 3 (palette) at 4 bits with
// the full 2^4 = 16 entries. The checks are EXPECTs, so a bad file fails the test but still
// returns whatever was decoded.
std::vector<std::uint8_t> PngIndices(const std::string& path) {
  testing::DecodedPng png;
  std::string error;
  EXPECT_TRUE(testing::DecodePng(path, png, error)) << path << ": " << error;
  EXPECT_EQ(png.colourType, 3) << path;
  EXPECT_EQ(png.bitDepth, 4) << path;
  EXPECT_EQ(png.palette.size(), 16u) << path;
  return png.indices;
}

struct GifSummary {
  int width = 0;
  int height = 0;
  std::vector<std::string> frames;  // "left top width height delay disposal" each
  // The whole canvas as it stands after each frame, in palette indices, so frames that cover only
  // part of the picture can be compared in full.
  std::vector<std::vector<std::uint8_t>> composed;
};

GifSummary ReadGif(const std::string& path) {
  GifSummary summary;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    ADD_FAILURE() << path << ": " << GifErrorString(code);
    return summary;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The error is read before the close, which frees `gif`.
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return summary;
  }
  summary.width = gif->SWidth;
  summary.height = gif->SHeight;
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth * gif->SHeight));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock control{};
    // A frame without a graphics control block is listed with delay 0 and disposal 0.
    DGifSavedExtensionToGCB(gif, i, &control);
    summary.frames.push_back(std::to_string(d.Left) + " " + std::to_string(d.Top) + " " +
                             std::to_string(d.Width) + " " + std::to_string(d.Height) + " " +
                             std::to_string(control.DelayTime) + " " +
                             std::to_string(control.DisposalMode));
    for (int row = 0; row < d.Height; ++row) {
      for (int column = 0; column < d.Width; ++column) {
        // The raster is packed to the frame's own width, the canvas to the screen's. On a 640-wide
        // screen, a 16-wide frame at left 8, top 2 has its row 1, column 3 at raster index 19 and
        // canvas index 3 * 640 + 11 = 1931. Disposal and transparency are not applied here.
        canvas[static_cast<std::size_t>((d.Top + row) * gif->SWidth + d.Left + column)] =
            image.RasterBits[row * d.Width + column];
      }
    }
    summary.composed.push_back(canvas);
  }
  DGifCloseFile(gif, &code);
  return summary;
}

std::map<std::string, std::string> GoldenFields() {
  std::map<std::string, std::string> fields;
  std::istringstream in(ReadFile(std::string(MORVANE_GOLDEN_DIR) + "/run.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Only the first space splits, so "flags --steps 10" gives the key "flags" and the value
    // "--steps 10". A repeated key keeps its last value.
    const std::size_t space = line.find(' ');
    fields[line.substr(0, space)] = line.substr(space + 1);
  }
  return fields;
}

TEST(MORVANE_RECORD_SUITE, GoldenRunHasTheCheckedInDigests) {
  // Not const, because operator[] inserts an empty string when a key is missing.
  std::map<std::string, std::string> golden = GoldenFields();
  const std::string trace = kDir + "/web-golden.txt";
  const std::string png = kDir + "/web-golden.png";
  const Outcome run =
      RunTool(kWeb, golden["flags"] + " --trace " + trace + " --png " + png, "web-golden");
  // Stops on failure, since the files read below could be absent or left from an earlier run.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "*Break*");
  EXPECT_EQ(Sha256(ReadFile(trace)), golden["trace-sha256"]);
  const std::vector<std::uint8_t> raster = PngIndices(png);
  // The digest covers the decoded indices, so a different PNG compression of the same picture
  // still passes.
  EXPECT_EQ(Sha256(std::string(raster.begin(), raster.end())), golden["raster-sha256"]);
}

// Past midnight, several reads a tick, every output.
TEST(MORVANE_RECORD_SUITE, WritesTheDesktopToolsFiles) {
  // Both tools get the same options; only the base name of the output files differs.
  auto flags = [](const std::string& tag) {
    const std::string base = kDir + "/" + tag;
    return "--steps 20000 --clock 23:59:58.00 --reads-per-tick 3 --tick-cs 7 --trace " + base +
           ".txt --png " + base + ".png --scale 4:3 --gif " + base +
           ".gif --frame-every 5000 --frame-ms 30 --stats " + base + ".json --heatmap " + base +
           "-heat.png";
  };
  const Outcome web = RunTool(kWeb, flags("web-files"), "web-files");
  const Outcome desktop = RunTool(kDesktop, flags("desktop-files"), "desktop-files");
  ASSERT_EQ(web.exitCode, 0) << web.err;
  ASSERT_EQ(desktop.exitCode, 0) << desktop.err;
  EXPECT_EQ(web.out, desktop.out);
  EXPECT_EQ(ReadFile(kDir + "/web-files.txt"), ReadFile(kDir + "/desktop-files.txt"));
  EXPECT_EQ(PngIndices(kDir + "/web-files.png"), PngIndices(kDir + "/desktop-files.png"));
  EXPECT_EQ(PngIndices(kDir + "/web-files-4x3.png"), PngIndices(kDir + "/desktop-files-4x3.png"));
  EXPECT_EQ(ReadFile(kDir + "/web-files.json"), ReadFile(kDir + "/desktop-files.json"));
  // PngIndices would insist on a 16-colour palette, so the heatmaps are decoded directly and only
  // compared with each other.
  testing::DecodedPng webHeat;
  testing::DecodedPng desktopHeat;
  std::string error;
  ASSERT_TRUE(testing::DecodePng(kDir + "/web-files-heat.png", webHeat, error)) << error;
  ASSERT_TRUE(testing::DecodePng(kDir + "/desktop-files-heat.png", desktopHeat, error)) << error;
  EXPECT_EQ(webHeat.colourType, desktopHeat.colourType);
  EXPECT_EQ(webHeat.width, desktopHeat.width);
  EXPECT_EQ(webHeat.height, desktopHeat.height);
  EXPECT_TRUE(webHeat.indices == desktopHeat.indices);
  const GifSummary webGif = ReadGif(kDir + "/web-files.gif");
  const GifSummary desktopGif = ReadGif(kDir + "/desktop-files.gif");
  EXPECT_EQ(webGif.width, 640);
  EXPECT_EQ(webGif.height, 350);
  // Two GIFs that could not be read would both be empty and compare equal below; this rules that
  // out.
  EXPECT_GT(webGif.frames.size(), 2u);
  EXPECT_EQ(webGif.frames, desktopGif.frames);
  EXPECT_TRUE(webGif.composed == desktopGif.composed);
}

TEST(MORVANE_RECORD_SUITE, HelpAndErrorsAsTheDesktopTool) {
  // Exit code 2 stands for a command line the tool rejects, 1 for an output file it cannot write.
  const struct {
    std::string flags;
    int exitCode;
  } cases[] = {
      {"--help", 0},
      {"--steps", 2},
      {"--frobnicate 1", 2},
      {"--steps 10 --png " + kDir + "/no-such-folder/x.png", 1},
      {"--steps 10 --png " + kDir, 1},  // a directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags are identical for both tools, paths included, so even error text that quotes a
    // path must match exactly.
    const Outcome web = RunTool(kWeb, c.flags, "web-case");
    const Outcome desktop = RunTool(kDesktop, c.flags, "desktop-case");
    EXPECT_EQ(web.exitCode, c.exitCode);
    EXPECT_EQ(desktop.exitCode, c.exitCode);
    EXPECT_EQ(web.out, desktop.out);
    EXPECT_EQ(web.err, desktop.err);
  }
}

// A screenshot's run, taken on Linux, replayed to the same files.
TEST(MORVANE_RECORD_SUITE, ReplaysAScreenshotAsTheDesktopTool) {
  const std::string shot =
      std::string(MORVANE_SOURCE_DIR) + "/tests/fuzz/corpus/run_file/screenshot.png";
  auto flags = [&](const std::string& tag) {
    const std::string base = kDir + "/" + tag;
    return "--run " + shot + " --trace " + base + ".txt --png " + base + ".png --stats " + base +
           ".json";
  };
  const Outcome web = RunTool(kWeb, flags("web-replay"), "web-replay");
  const Outcome desktop = RunTool(kDesktop, flags("desktop-replay"), "desktop-replay");
  ASSERT_EQ(web.exitCode, 0) << web.err;
  ASSERT_EQ(desktop.exitCode, 0) << desktop.err;
  EXPECT_EQ(web.out, desktop.out);
  EXPECT_EQ(ReadFile(kDir + "/web-replay.txt"), ReadFile(kDir + "/desktop-replay.txt"));
  EXPECT_EQ(PngIndices(kDir + "/web-replay.png"), PngIndices(kDir + "/desktop-replay.png"));
  EXPECT_EQ(ReadFile(kDir + "/web-replay.json"), ReadFile(kDir + "/desktop-replay.json"));
}

// Neither build has video: --video says so in one line.
TEST(MORVANE_RECORD_SUITE, VideoIsRefusedInOneLine) {
  // The desktop tool is not run here; the message is held against fixed text.
  const Outcome web = RunTool(kWeb, "--steps 10 --video " + kDir + "/none.mp4", "web-video");
  EXPECT_EQ(web.exitCode, 2);
  EXPECT_EQ(web.out, "");
  EXPECT_EQ(web.err,
            "morvane-record: --video: this build has no video (it was built without FFmpeg)\n");
}

#if defined(MORVANE_WEB_REPORT_ADDRESS)
// The reports' addresses come from return addresses: the same in every run of one build, and
// different for two failing call sites in one program.
TEST(MORVANE_RECORD_SUITE, ReportAddressesNameTheirCallSites) {
  const std::string tool = std::string(MORVANE_NODE) + " " + MORVANE_WEB_REPORT_ADDRESS;
  const Outcome first = RunTool(tool, "", "web-address");
  const Outcome again = RunTool(tool, "", "web-address");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, again.out);
  const std::regex report(
      "\\r\\nIllegal function call in line 10 of module MORVANE  at address "
      "1000:([0-9A-F]{4})\\r\\n"
      "\\r\\nIllegal function call in line 20 of module MORVANE  at address "
      "1000:([0-9A-F]{4})\\r\\n");
  // The match keeps iterators into first.out, so that string must outlive it. regex_match needs
  // the entire output to fit the pattern, so any extra text fails the test.
  std::smatch match;
  ASSERT_TRUE(std::regex_match(first.out, match, report)) << first.out;
  EXPECT_NE(match[1].str(), match[2].str());
}
#endif

}  // namespace
}  // namespace morvane::record
