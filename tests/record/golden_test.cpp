// The golden run: a scripted-clock run whose trace and raster digests, and first trace lines, are
// checked in. Any change to the numbers shows here. MORVANE_REGENERATE_GOLDEN=1 writes the golden
// files anew; review the head by hand before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/record/options.h"
#include "app/record/record.h"
#include "app/record/walk_run.h"
#include "host/posix/floating_point.h"
#include "tests/record/png_decode.h"
#include "tests/record/test_files.h"
#include "tests/record/trace_model.h"

namespace morvane::record {
namespace {

using testing::ReadFile;
using testing::Sha256;

// RunGolden splits this on blanks, so no value in it may hold a space. run.txt records the same
// text, so a change here fails until the golden files are written anew. FollowsTheWalkRules
// repeats the step count.
constexpr char kGoldenFlags[] = "--steps 3000 --clock 09:06:08.00 --reads-per-tick 2 --tick-cs 3";
// The head must hold the first 190 line and the six lines after the first 183 line, or the
// assertions in TraceChecker fail.
constexpr std::size_t kHeadLines = 200;
const std::string kGoldenDir = MORVANE_GOLDEN_DIR;
const std::string kActualDir = MORVANE_ACTUAL_DIR;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The end moves to just past each newline found: for "a\nb\nc\n" and 2 lines it goes 0, 2, 4, and
// the result is "a\nb\n". A text with fewer lines drives it to npos, and substr then gives the
// whole text.
std::string Head(const std::string& trace, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines && end != std::string::npos; ++i) {
    end = trace.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return trace.substr(0, end);
}

// "key value" lines.
std::map<std::string, std::string> ReadFields(const std::string& path) {
  std::map<std::string, std::string> fields;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Only the first space splits the line, so the value of flags keeps its own spaces; a line
    // without one becomes a key with an empty value.
    const std::size_t space = line.find(' ');
    fields[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return fields;
}

// What the tests need of one run, read back from the files it wrote. tracePath serves the failure
// messages, so that the full trace can be looked at.
struct GoldenRun {
  std::string trace;
  std::string raster;  // 640 x 350 palette indices, row after row
  std::string tracePath;
};

// The golden run on the given arithmetic, "x87" or "software".
GoldenRun RunGolden(const std::string& arithmetic) {
  std::vector<std::string> args = {"morvane-record"};
  std::istringstream flags(kGoldenFlags);
  for (std::string word; flags >> word;) args.push_back(word);
  GoldenRun run;
  // The arithmetic in the names keeps the two runs' files apart. Without an x87 both runs are
  // software ones and share the names; that works because each run reads its files back before the
  // next begins.
  run.tracePath = kActualDir + "/golden-actual-" + arithmetic + "-trace.txt";
  const std::string pngPath = kActualDir + "/golden-actual-" + arithmetic + ".png";
  for (const std::string& a : {std::string("--trace"), run.tracePath, std::string("--png"), pngPath,
                               std::string("--arithmetic"), arithmetic}) {
    args.push_back(a);
  }
  // The pointers lead into the strings of args, so args must be complete by now: a later push_back
  // could move the strings and leave argv dangling.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const ParseResult parsed = ParseArguments(static_cast<int>(argv.size()), argv.data());
  // The ASSERT macros cannot stand in a function that returns a value, so a failure is recorded
  // and the run goes on.
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  const RecordResult result = Record(parsed.options);
  EXPECT_EQ(result.exitCode, 0) << result.error;
  run.trace = ReadFile(run.tracePath);
  testing::DecodedPng png;
  std::string error;
  EXPECT_TRUE(testing::DecodePng(pngPath, png, error)) << error;
  run.raster.assign(png.indices.begin(), png.indices.end());
  return run;
}

std::uint64_t CountLines(const std::string& text) {
  std::uint64_t n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

// Both runs are made once, before the first test of the suite, and shared by its tests, which only
// read them.
class GoldenRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new GoldenRun(RunGolden(host::ProcessorHasX87() ? "x87" : "software"));
    software_ = new GoldenRun(RunGolden("software"));
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
    delete software_;
    software_ = nullptr;
  }
  static GoldenRun* run_;       // on the x87, or without one on the software arithmetic
  static GoldenRun* software_;  // on the software arithmetic
};
GoldenRun* GoldenRunTest::run_ = nullptr;
GoldenRun* GoldenRunTest::software_ = nullptr;

TEST_F(GoldenRunTest, MatchesTheCheckedInDigestsAndHead) {
  const GoldenRun& run = *run_;
  const std::string head = Head(run.trace, kHeadLines);
  const std::string summaryPath = kGoldenDir + "/run.txt";
  const std::string headPath = kGoldenDir + "/trace-head.txt";
  // Writes the files from run_ alone and skips, so this test then compares nothing; a later plain
  // run holds the software arithmetic to the new files.
  if (std::getenv("MORVANE_REGENERATE_GOLDEN") != nullptr) {
    std::ostringstream summary;
    summary << "# morvane-record " << kGoldenFlags << " --trace FILE --png FILE\n"
            << "# trace-sha256: sha256sum of FILE; raster-sha256: of the 640 x 350 palette\n"
            << "# indices, one byte a pixel, row after row from the top.\n"
            << "flags " << kGoldenFlags << "\n"
            << "trace-lines " << CountLines(run.trace) << "\n"
            << "trace-sha256 " << Sha256(run.trace) << "\n"
            << "raster-sha256 " << Sha256(run.raster) << "\n";
    WriteFile(summaryPath, summary.str());
    WriteFile(headPath, head);
    GTEST_SKIP() << "golden files written to " << kGoldenDir;
  }
  // Not const, because operator[] adds a missing key with an empty value; a field absent from
  // run.txt then fails its comparison.
  auto golden = ReadFields(summaryPath);
  EXPECT_EQ(golden["flags"], kGoldenFlags);
  // Both arithmetics give the checked-in run.
  for (const GoldenRun* checked : {run_, software_}) {
    EXPECT_EQ(ReadFile(headPath), Head(checked->trace, kHeadLines))
        << "the first lines differ; the whole trace is " << checked->tracePath;
    EXPECT_EQ(golden["trace-lines"], std::to_string(CountLines(checked->trace)));
    EXPECT_EQ(golden["trace-sha256"], Sha256(checked->trace))
        << "the trace is " << checked->tracePath;
    EXPECT_EQ(golden["raster-sha256"], Sha256(checked->raster)) << checked->tracePath;
  }
}

// The whole trace, read line by line against the walker program's rules.
TEST_F(GoldenRunTest, FollowsTheWalkRules) {
  std::istringstream in(run_->trace);
  const testing::TraceSummary s = testing::CheckTrace(in);
  for (const std::string& fault : s.faults) ADD_FAILURE() << fault;
  EXPECT_TRUE(s.complete);
  EXPECT_EQ(s.steps, 3000u);
  EXPECT_GT(s.escapes, 20u);  // the setting exercises escapes and relaunches
  // One launch starts the run and each escape brings one more, so 21 escapes go with 22 launches.
  EXPECT_EQ(s.launches, s.escapes + 1);
}

// The record tool's choice of arithmetic reaches the frame and so the surface and the walk; a
// processor without an x87 runs the software arithmetic whatever is asked.
TEST(RecordArithmetic, ReachesTheSurface) {
  for (const auto arithmetic :
       {extended::ArithmeticKind::kX87, extended::ArithmeticKind::kSoftware}) {
    OffScreen screen;
    WalkRun run(RunSettings{10, 0, 1, 1, arithmetic}, screen);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.surface().arithmetic(),
              host::ProcessorHasX87() ? arithmetic : extended::ArithmeticKind::kSoftware);
  }
}

// The checker itself finds broken traces.
TEST(TraceChecker, FindsBrokenTraces) {
  // The checked-in head serves as the good trace. It is cut at a line count, not at a step's end,
  // so only the absence of faults is asked, not completeness.
  const std::string good = ReadFile(kGoldenDir + "/trace-head.txt");
  {
    std::istringstream in(good);
    EXPECT_TRUE(testing::CheckTrace(in).faults.empty());
  }
  std::vector<std::string> lines;
  {
    std::istringstream in(good);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // Indices of interesting lines in the head: the first 183 block and the first wipe-out.
  std::size_t first183 = 0;
  while (first183 < lines.size() && lines[first183].rfind("183 ", 0) != 0) ++first183;
  std::size_t first190 = 0;
  while (first190 < lines.size() && lines[first190].rfind("190 ", 0) != 0) ++first190;
  // Keeps the indices used below inside the head; a search that finds nothing ends at lines.size()
  // and stops the test here.
  ASSERT_LT(first183 + 6, lines.size());
  ASSERT_LT(first190, lines.size());

  auto join = [](const std::vector<std::string>& ls, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += ls[i] + "\n";
    return text;
  };
  // Fields count from 0, the line's leading number: field 3 of "190 a b c" is c. The line is
  // rebuilt with single spaces, and the field must exist.
  auto replaceField = [](std::string line, int field, const std::string& value) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    f[static_cast<std::size_t>(field)] = value;
    std::string out;
    for (const std::string& w : f) out += (out.empty() ? "" : " ") + w;
    return out;
  };
  struct Broken {
    const char* what;
    std::vector<std::string> lines;
    std::size_t count;
    bool incomplete = false;
  };
  std::vector<Broken> cases;
  // Each case starts from a fresh copy of the good lines, so it carries just the one change.
  auto mutate = [&](const char* what, std::size_t index, int field, const std::string& value) {
    std::vector<std::string> ls = lines;
    ls[index] = replaceField(ls[index], field, value);
    cases.push_back({what, ls, ls.size()});
  };
  mutate("trail colour order", first183 + 1, 3, "10");
  mutate("the walker jumps", first183, 1, "42c80000");
  mutate("a wipe-out in a colour", first190, 3, "1");
  mutate("a wrong pixel", first183, 4, "0");
  mutate("upper-case hex", 1, 1, "C2BE00A9");
  {
    std::vector<std::string> ls = lines;
    std::swap(ls[first183 + 2], ls[first183 + 3]);
    cases.push_back({"trail slots out of order", ls, ls.size()});
  }
  cases.push_back({"ends inside a step", lines, first183 + 3, true});
  for (const Broken& b : cases) {
    std::istringstream in(join(b.lines, b.count));
    const testing::TraceSummary s = testing::CheckTrace(in);
    if (b.incomplete) {
      // A trace that stops early breaks no rule in the lines it has, so the checker reports it
      // through complete, not through faults.
      EXPECT_TRUE(s.faults.empty() && !s.complete) << b.what;
    } else {
      EXPECT_FALSE(s.faults.empty()) << b.what;
    }
  }
}

}  // namespace
}  // namespace morvane::record
