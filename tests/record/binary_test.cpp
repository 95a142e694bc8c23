// The real morvane-record as a user runs it: output redirected, exit codes, the files it leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/image/png_file.h"
#include "host/image/png_text.h"
#include "host/posix/floating_point.h"
#include "tests/record/test_files.h"
#include "tests/record/trace_model.h"

namespace morvane::record {
namespace {

using testing::ReadFile;

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 if the command did not end by exiting.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The binary as the shell starts it, through the emulator of a cross build.
std::string Binary() {
  // Left unquoted, so that it may carry arguments of its own; the binary's path is in single
  // quotes.
  const std::string emulator = MORVANE_RECORD_EMULATOR;
  return (emulator.empty() ? "" : emulator + " ") + "'" + MORVANE_RECORD_BINARY + "'";
}

// A fresh directory per test; the binary runs inside it.
class RecordBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory is named after the test, so tests do not see one another's files.
    dir_ = fs::path(MORVANE_ACTUAL_DIR) / (std::string("binary-") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // `prefix` runs in the shell before the binary (limits, traps).
  Outcome Run(const std::string& args, const std::string& prefix = "") {
    // The captured output lies beside the directory and not in it, so Files() lists just what the
    // binary left.
    const fs::path out = dir_.parent_path() / (dir_.filename().string() + ".out");
    const fs::path err = dir_.parent_path() / (dir_.filename().string() + ".err");
    // exec replaces the shell with the binary, which keeps the shell's process number; that is how
    // a prefix can signal it through $$.
    const std::string command = "cd '" + dir_.string() + "' && " + prefix + " exec " + Binary() +
                                " " + args + " >'" + out.string() + "' 2>'" + err.string() +
                                "' </dev/null";
    // The command stands in double quotes for a second shell, so an argument must not hold a
    // double quote, and a dollar sign meant for the inner shell needs a backslash, as in \$\$.
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    Outcome o;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = ReadFile(out);
    o.err = ReadFile(err);
    return o;
  }

  // Relative names of everything below the directory, folders included.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      names.insert(fs::relative(entry.path(), dir_).string());
    }
    return names;
  }

  fs::path dir_;
};

// Feeds a trace held in memory to the checker, which reads a stream.
testing::TraceSummary Check(const std::string& trace) {
  std::istringstream in(trace);
  return testing::CheckTrace(in);
}

// Ctrl+C in the terminal is the break key: a long run ends at the next numbered line with its
// files written whole.
TEST_F(RecordBinary, InterruptEndsTheRunAsABreak) {
  // The background subshell's $$ is still the main shell's number, which exec hands to the binary,
  // so SIGINT reaches the run after a second. The step count is far too large to be finished by
  // then.
  const Outcome o =
      Run("--steps 1000000000000 --png out.png", "{ ( sleep 1; kill -INT \\$\\$ ) & } &&");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, "*Break*");
  // Only the finished picture: no temporary file is left beside it.
  EXPECT_EQ(Files(), std::set<std::string>{"out.png"});
}

// A hang-up the run was started to ignore (nohup) stays ignored; the break key still ends it.
TEST_F(RecordBinary, IgnoredHangUpStaysIgnored) {
  // An ignored signal stays ignored across exec. The hang-up comes after one second and the break
  // a second later, so a run that gave in to the hang-up would not reach "*Break*".
  const Outcome o =
      Run("--steps 1000000000000",
          "trap '' HUP; { ( sleep 1; kill -HUP \\$\\$; sleep 1; kill -INT \\$\\$ ) & } &&");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, "*Break*");
}

TEST_F(RecordBinary, HelpGoesToStandardOutput) {
  const Outcome o = Run("--help");
  EXPECT_EQ(o.exitCode, 0);
  // rfind from position 0 tests whether the text starts with the words.
  EXPECT_EQ(o.out.rfind("Usage: morvane-record", 0), 0u);
  EXPECT_NE(o.out.find("--reads-per-tick K"), std::string::npos);
  EXPECT_EQ(o.err, "");
}

TEST_F(RecordBinary, VersionIsTheProjects) {
  const Outcome o = Run("--version");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, std::string("morvane-record ") + MORVANE_VERSION + "\n");
  EXPECT_EQ(o.err, "");
}

// Each key of a real --stats file has its entry in the help's list of fields, and each key of an
// object in it is named, quoted, in its parent's entry; no entry is left over.
TEST_F(RecordBinary, HelpExplainsEveryStatsField) {
  const Outcome help = Run("--help");
  EXPECT_NE(help.out.find("--stats FILE"), std::string::npos);
  EXPECT_NE(help.out.find("--heatmap FILE"), std::string::npos);
  const std::string title = "The --stats fields:\n";
  const std::size_t at = help.out.find(title);
  ASSERT_NE(at, std::string::npos);
  // The entries: a line "  key  text", continued on lines indented further.
  std::map<std::string, std::string> entries;
  std::istringstream lines(help.out.substr(at + title.size()));
  std::string current;
  // Reads on while lines start with two spaces; the first that does not ends the list.
  for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
    // A third character that is not a space starts a new entry. For "  steps  text" the key is cut
    // from position 2 up to the next space, giving "steps"; deeper lines are added to the current
    // entry.
    if (line[2] != ' ') {
      current = line.substr(2, line.find(' ', 2) - 2);
      EXPECT_EQ(entries.count(current), 0u) << current;
    }
    entries[current] += line + "\n";
  }

  const Outcome run = Run("--steps 3000 --stats s.json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto stats = nlohmann::ordered_json::parse(ReadFile(dir_ / "s.json"));
  std::set<std::string> explained;
  for (const auto& [key, value] : stats.items()) {
    explained.insert(key);
    // Has to stop the test on a missing key: looking it up with [] below would add an empty entry,
    // and the last loop would then count it.
    ASSERT_EQ(entries.count(key), 1u) << key << " has no entry in the help";
    if (!value.is_object()) continue;
    for (const auto& [child, childValue] : value.items()) {
      EXPECT_NE(entries[key].find('"' + child + '"'), std::string::npos)
          << key << "'s \"" << child << "\" is not named in its entry";
      // The histogram's keys are its ranges, described by their form.
      if (child == "histogram") {
        ASSERT_FALSE(childValue.empty());
        EXPECT_NE(entries[key].find("{\"1\": N"), std::string::npos);
      }
    }
  }
  // The other direction: an entry whose key is not in the file is a leftover.
  for (const auto& [key, text] : entries) {
    EXPECT_EQ(explained.count(key), 1u) << "the help explains " << key << ", not in the file";
  }
}

// The statistics and the heatmap beside the other outputs; Ctrl+C ends a long run with them
// written whole, its steps those that were run.
TEST_F(RecordBinary, StatsAndHeatmapAreWrittenBesideTheOtherOutputs) {
  Outcome o = Run("--steps 1000 --stats s.json --heatmap h.png --png p.png");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "*Break*");
  EXPECT_EQ(Files(), (std::set<std::string>{"s.json", "h.png", "p.png"}));
  const std::string stats = ReadFile(dir_ / "s.json");
  // The file starts with the step count, here the number asked for, since the run was not
  // interrupted.
  EXPECT_EQ(stats.rfind("{\n  \"steps\": 1000,\n  \"launches\": ", 0), 0u) << stats;
  EXPECT_EQ(stats.substr(stats.size() - 2), "}\n");
  EXPECT_EQ(ReadFile(dir_ / "h.png").rfind("\x89PNG\r\n", 0), 0u);

  o = Run("--steps 1000000000000 --stats long.json", "{ ( sleep 1; kill -INT \\$\\$ ) & } &&");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  const std::string interrupted = ReadFile(dir_ / "long.json");
  EXPECT_EQ(interrupted.rfind("{\n  \"steps\": ", 0), 0u) << interrupted;
  // The count in the file must be the steps really run, not the 1000000000000 asked for.
  EXPECT_EQ(interrupted.find("\"steps\": 1000000000000"), std::string::npos);
  EXPECT_EQ(interrupted.substr(interrupted.size() - 2), "}\n");
}

TEST_F(RecordBinary, BadArgumentsExitTwoWithOneLineNamingTheFlag) {
  // Each case names the flag the message must mention. 18446744073709551616 is 2 to the 64th, one
  // more than an unsigned 64-bit count can hold; where two flags clash, one of them is named.
  const struct {
    const char* args;
    const char* flag;
  } cases[] = {
      {"--steps -1 --trace t.txt", "--steps"},
      {"--steps 18446744073709551616", "--steps"},
      {"--clock noon", "--clock"},
      {"--trace", "--trace"},
      {"--gif g.gif --png p.png", "--gif"},
      {"--frame-ms 5 --gif g.gif --frame-every 3", "--frame-ms"},
      {"--tick-cs 1 --tick-cs 2", "--tick-cs"},
      {"--stats s --heatmap s", "--heatmap"},
      {"--arithmetic decimal --trace t.txt", "--arithmetic"},
      {"--verbose", "--verbose"},
  };
  for (const auto& c : cases) {
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.exitCode, 2) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
    EXPECT_EQ(o.err.rfind("morvane-record: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(c.flag), std::string::npos) << o.err;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;  // one line
  }
  // Some cases name an output file as well; none may have been created.
  EXPECT_TRUE(Files().empty());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the binary is started.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A screenshot of `picture` (a PNG's bytes) carrying `run`.
std::string Screenshot(const std::string& picture, const std::string& run) {
  // Works on a copy, so the caller can put other runs into the same picture.
  std::vector<unsigned char> png(picture.begin(), picture.end());
  EXPECT_TRUE(host::AddPngText(png, host::kRunKeyword, run));
  return std::string(png.begin(), png.end());
}

// The offset of the first chunk of `type`'s data.
std::size_t ChunkData(const std::string& png, const char* type) {
  // A chunk's data follow its four-letter type directly, hence the 4 added below.
  const std::size_t at = png.find(type);
  EXPECT_NE(at, std::string::npos) << type;
  return at + 4;
}

// A run replayed from a screenshot that carries it draws the screenshot again; a bad run file, an
// inconsistent or edited run, or a picture without a run is one line naming the file and the
// fault, exit 2, and nothing written.
TEST_F(RecordBinary, ReplaysARunFromAScreenshotAndRefusesBadRunFiles) {
  // The first number of a change line counts reads since the change before, so these changes fall
  // at reads 40 and 80.
  const std::string run =
      "morvane-run 1\nplots 700\nreads 130\nstart 23:59:59.80\n40 5\n40 6\nend\n";
  WriteFile(dir_ / "run.txt", run);
  Outcome o = Run("--run run.txt --png shot.png");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "*Break*");
  // The screenshot as the window writes it: the picture, and the run in its text chunk.
  const std::string plain = ReadFile(dir_ / "shot.png");
  const std::string shot = Screenshot(plain, run);
  WriteFile(dir_ / "carried.png", shot);
  o = Run("--run carried.png --png again.png --trace t.txt");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // Byte for byte the first picture, although this run came from inside a PNG.
  EXPECT_EQ(ReadFile(dir_ / "again.png"), ReadFile(dir_ / "shot.png"));
  // One trace line for each of the run's 700 plots.
  EXPECT_EQ(Check(ReadFile(dir_ / "t.txt")).lines, 700u);

  WriteFile(dir_ / "truncated.txt", run.substr(0, run.size() - 8));
  // The first line, newline included, is 14 characters, so only the version is replaced.
  WriteFile(dir_ / "version.txt", "morvane-run 7\n" + run.substr(14));
  WriteFile(dir_ / "order.txt",
            "morvane-run 1\nplots 9\nreads 50\nstart 12:00:00.00\n40 5\n0 6\nend\n");
  fs::copy_file(dir_ / "shot.png", dir_ / "plain.png");
  const std::string header = "morvane-run 1\nplots ";
  // One digit of the plot count changed, the chunk's CRC made right again.
  WriteFile(dir_ / "edited.png", Screenshot(plain, header + "701" + run.substr(header.size() + 3)));
  // 600 lies within the 450 to 776 plots that 130 reads can draw, so the range check passes it and
  // the replay has to find the mismatch.
  WriteFile(dir_ / "fewer.txt", header + "600" + run.substr(header.size() + 3));
  // Below the range of plots possible in 130 reads; the next case lies above it.
  WriteFile(dir_ / "short.txt", header + "100" + run.substr(header.size() + 3));
  WriteFile(dir_ / "huge.txt", header + "2000000000000" + run.substr(header.size() + 3));
  // Twenty digits, past the largest number accepted, so it fails while the line is read and not in
  // the range check.
  WriteFile(dir_ / "digits.txt", header + "99999999999999999999" + run.substr(header.size() + 3));
  // With no change lines the first reading is held for all 300000000 reads, over the limit of
  // 268435456.
  WriteFile(dir_ / "held.txt", header + "9\nreads 300000000\nstart 12:00:00.00\nend\n");
  std::string crc = shot;
  // Flips one bit of the text and leaves the chunk's CRC as it was, unlike the edited picture
  // above.
  crc[ChunkData(shot, "tEXt") + 20] ^= 1;
  WriteFile(dir_ / "crc.png", crc);
  std::string idat = shot;
  idat[ChunkData(shot, "IDAT") + 5] ^= 1;
  WriteFile(dir_ / "idat.png", idat);
  // An empty IEND chunk takes 12 bytes: length, type and CRC of 4 each. Without it the picture
  // data are complete but the file is not.
  WriteFile(dir_ / "cut.png", shot.substr(0, shot.size() - 12));
  std::vector<unsigned char> small;
  std::string why;
  // A whole PNG carrying a good run, wrong in its size alone.
  ASSERT_TRUE(host::EncodePng(host::IndexedImage(10, 10), host::ScreenPalette(), small, why));
  WriteFile(dir_ / "small.png", Screenshot(std::string(small.begin(), small.end()), run));
  fs::create_directory(dir_ / "folder");
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"truncated.txt", "--run: 'truncated.txt': truncated: line 6 is cut short"},
      {"version.txt",
       "--run: 'version.txt': line 1: version 7 is not supported (this one reads 1)"},
      {"order.txt",
       "--run: 'order.txt': line 6: reads out of order: a change 0 reads after the one before"},
      {"plain.png", "--run: 'plain.png': a picture that carries no run"},
      {"edited.png",
       "--run: 'edited.png': the run does not match its picture: its replay differs in 1 pixel"},
      {"fewer.txt",
       "--run: 'fewer.txt': the run does not match its log: its 600 plots are drawn by read 114, "
       "and it says 130 reads"},
      {"short.txt",
       "--run: 'short.txt': plots 100 cannot be drawn in 130 reads (450 to 776 plots)"},
      {"huge.txt",
       "--run: 'huge.txt': plots 2000000000000 cannot be drawn in 130 reads (450 to 776 plots)"},
      {"digits.txt",
       "--run: 'digits.txt': line 2: 99999999999999999999 is too large (at most "
       "4611686018427387904)"},
      {"held.txt",
       "--run: 'held.txt': the reading 12:00:00.00 is held for 300000000 reads, more than a live "
       "clock gives between two ticks (268435456)"},
      {"crc.png", "--run: 'crc.png': not a whole PNG: a wrong CRC in its tEXt chunk"},
      {"idat.png", "--run: 'idat.png': not a whole PNG: a wrong CRC in its IDAT chunk"},
      {"cut.png", "--run: 'cut.png': not a whole PNG: cut short: it ends before its IEND chunk"},
      {"small.png",
       "--run: 'small.png': not a screenshot: its picture is 10 x 10, not a screen's 640 x 350 (or "
       "640 x 480 at 4:3)"},
      {"missing.txt", "--run: 'missing.txt': cannot read it: No such file or directory"},
      {"folder", "--run: 'folder': cannot read it: Is a directory"},
  };
  // Taken before the refused runs, so an out.png left by one of them would show up at the end.
  const std::set<std::string> before = Files();
  for (const auto& c : cases) {
    o = Run(std::string("--run ") + c.file + " --png out.png");
    EXPECT_EQ(o.exitCode, 2) << c.file;
    EXPECT_EQ(o.out, "") << c.file;
    // The whole of standard error is compared, so nothing may follow the one line.
    EXPECT_EQ(o.err, std::string("morvane-record: ") + c.error + "\n");
  }
  EXPECT_EQ(Files(), before);
}

TEST_F(RecordBinary, ZeroStepsIsTheSetUpAndTheFirstLaunch) {
  const Outcome o = Run("--steps 0 --trace t.txt --png p.png");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "*Break*");  // the run ends as a break does, on a redirected console
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(Files(), (std::set<std::string>{"t.txt", "p.png"}));
  const std::string trace = ReadFile(dir_ / "t.txt");
  EXPECT_EQ(trace.rfind("10 00000000 00000000 15 199 175\n30 ", 0), 0u) << trace;
  const testing::TraceSummary s = Check(trace);
  EXPECT_TRUE(s.faults.empty() && s.complete);
  // Two lines of trace and no step: set-up and launch do not count as steps.
  EXPECT_EQ(s.lines, 2u);
  EXPECT_EQ(s.steps, 0u);
}

TEST_F(RecordBinary, OneStepAndAThousand) {
  for (const auto& [steps, flags] :
       {std::pair{1u, "--steps 1"}, std::pair{1000u, "--steps 1000"}}) {
    // Both rounds use the same names, so the second must replace the first one's files.
    const Outcome o = Run(std::string(flags) + " --trace t.txt --gif g.gif --frame-every 7");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "*Break*");
    const testing::TraceSummary s = Check(ReadFile(dir_ / "t.txt"));
    EXPECT_TRUE(s.faults.empty() && s.complete) << steps;
    EXPECT_EQ(s.steps, steps);
    EXPECT_EQ(Files(), (std::set<std::string>{"t.txt", "g.gif"}));
  }
}

// Either arithmetic on the command line: the same trace, raster and GIF, byte for byte.
TEST_F(RecordBinary, BothArithmeticsWriteTheSameFiles) {
  if (!host::ProcessorHasX87()) GTEST_SKIP() << "no x87 on this processor: the software one only";
  std::string files[2];
  for (int i = 0; i < 2; ++i) {
    const std::string arithmetic = i == 0 ? "x87" : "software";
    const Outcome o = Run("--steps 5000 --tick-cs 0 --arithmetic " + arithmetic +
                          " --trace t.txt --png p.png --gif g.gif --frame-every 997");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "*Break*");
    // Read before the next round, which writes over the same three names.
    files[i] = ReadFile(dir_ / "t.txt") + ReadFile(dir_ / "p.png") + ReadFile(dir_ / "g.gif");
  }
  // Keeps two empty or nearly empty results from passing as equal.
  EXPECT_GT(files[0].size(), 100000u);
  // Compared as a truth value, so a difference does not print the binary contents.
  EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(RecordBinary, X87IsAnErrorWithoutAnX87) {
  if (host::ProcessorHasX87()) GTEST_SKIP() << "this processor has an x87";
  const Outcome o = Run("--steps 10 --arithmetic x87 --trace t.txt");
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err,
            "morvane-record: --arithmetic: 'x87' needs a processor with an x87 unit, and this one "
            "has none (use software)\n");
  EXPECT_EQ(Files(), std::set<std::string>{});
  // The same processor must still run with the software arithmetic.
  const Outcome software = Run("--steps 10 --arithmetic software");
  EXPECT_EQ(software.exitCode, 0) << software.err;
  EXPECT_EQ(software.out, "*Break*");
}

TEST_F(RecordBinary, AFileThatCannotBeCreatedIsNamedAndNothingIsLeft) {
  // A folder and a plain file to stand in the way: one as the target itself, the other as a part
  // of the path.
  fs::create_directories(dir_ / "sub");
  std::ofstream(dir_ / "plain") << "x";
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--trace t.txt --png missing/p.png",
       "morvane-record: cannot write missing/p.png: No such file or directory\n"},
      {"--trace t.txt --png plain/p.png",
       "morvane-record: cannot write plain/p.png: Not a directory\n"},
      {"--trace t.txt --gif sub --frame-every 5",
       "morvane-record: cannot write sub: Is a directory\n"},
      {"--png sub/ --trace t.txt", "morvane-record: cannot write sub/: not a file name\n"},
      {"--trace t.txt --stats missing/s.json",
       "morvane-record: cannot write missing/s.json: No such file or directory\n"},
      {"--heatmap sub --stats s.json", "morvane-record: cannot write sub: Is a directory\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = Run(c.args);
    // 1, for files that cannot be written; bad arguments give 2.
    EXPECT_EQ(o.exitCode, 1) << c.args;
    EXPECT_EQ(o.out, "");  // the run did not start
    EXPECT_EQ(o.err, c.message);
    // Several cases also name a file that could be created; it must not be left when the other one
    // fails.
    EXPECT_EQ(Files(), (std::set<std::string>{"sub", "plain"})) << c.args;
  }
}

TEST_F(RecordBinary, AWriteThatFailsMidRunLeavesNoFileAndKeepsTheOldOne) {
  // The old content that must survive the failed run.
  std::ofstream(dir_ / "t.txt") << "old";
  // The file size limit makes writes fail with EFBIG once the trace passes 64 KiB.
  const Outcome o = Run("--steps 100000 --trace t.txt --png p.png", "trap '' XFSZ; ulimit -f 64;");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "morvane-record: cannot write t.txt: File too large\n");
  // The picture is missing too: one failed output drops the others, and no temporary file stays.
  EXPECT_EQ(Files(), std::set<std::string>{"t.txt"});
  EXPECT_EQ(ReadFile(dir_ / "t.txt"), "old");
}

TEST_F(RecordBinary, StandardOutputThatCannotBeWrittenExitsOne) {
  // Does not use Run, which would send standard output to a file. /dev/full refuses every write
  // for lack of space.
  const std::string full = Binary() + " --steps 3 >/dev/full 2>'" + (dir_ / "err").string() + "'";
  const int status = std::system(full.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(ReadFile(dir_ / "err"), "morvane-record: cannot write standard output\n");
}

TEST_F(RecordBinary, FilesTakeTheUsualPermissions) {
  // Sets the umask itself, so the result does not depend on the one the tests were started with.
  const Outcome o = Run("--steps 10 --png p.png", "umask 022;");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const fs::perms p = fs::status(dir_ / "p.png").permissions();
  // 0666 less the umask 022 gives 0644. A temporary file made with tighter permissions would show
  // here if they were kept.
  EXPECT_EQ(p & fs::perms::all, fs::perms(0644));
}

}  // namespace
}  // namespace morvane::record
