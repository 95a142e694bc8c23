// The record tool's command line: good and bad arguments, and what a bad one says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/record/options.h"
#include "host/posix/floating_point.h"

namespace morvane::record {
namespace {

// Turns argument lists into a command line, hands them to ParseArguments and checks what comes
// back. Good lines are checked through the parsed options, bad ones through the exact error text,
// so a change of wording in the parser fails here as surely as a change of rule. Most cases go
// through this helper, which supplies the program name and leaves the processor question to its
// default; the arithmetic test builds its own argv so that it can answer that question itself. The
// last test covers ScaledPath, whose result also counts as an output when the parser looks for
// clashes.
ParseResult Parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"morvane-record"};
  // The pointers borrow from args, a by-value parameter that lives until the return, so they hold
  // for the whole call. No null pointer closes the array, so the count passed to ParseArguments is
  // the only mark of its end.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(RecordOptions, Defaults) {
  const ParseResult r = Parse({});
  // An assertion, not an expectation: the options below mean something only after a successful
  // parse.
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.steps, 100000u);
  EXPECT_EQ(r.options.clockStart, 4320000u);  // 12:00:00.00
  EXPECT_EQ(r.options.readsPerTick, 1u);
  EXPECT_EQ(r.options.tickCs, 1u);
  EXPECT_EQ(r.options.frameMs, 20u);
  EXPECT_TRUE(r.options.tracePath.empty());
  EXPECT_FALSE(r.options.scale4x3);
  EXPECT_FALSE(r.options.help);
}

TEST(RecordOptions, GoodArguments) {
  // Several values sit on a limit: 0 is the fewest steps, 1000000000000 the most reads a tick,
  // 8639999 the longest tick and 655350 the longest frame. --scale comes with --png, and
  // --frame-every and --frame-ms with --gif, because each is refused without its partner.
  const ParseResult r = Parse({"--steps",
                               "0",
                               "--clock",
                               "23:59:59.99",
                               "--reads-per-tick",
                               "1000000000000",
                               "--tick-cs",
                               "8639999",
                               "--trace",
                               "t",
                               "--png",
                               "p.png",
                               "--scale",
                               "4:3",
                               "--gif",
                               "g.gif",
                               "--frame-every",
                               "1",
                               "--frame-ms",
                               "655350",
                               "--stats",
                               "s.json",
                               "--heatmap",
                               "h.png"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.steps, 0u);
  // In hundredths: 23 * 360000 + 59 * 6000 + 59 * 100 + 99 = 8639999, the last reading before
  // midnight.
  EXPECT_EQ(r.options.clockStart, 8639999u);
  EXPECT_EQ(r.options.readsPerTick, 1000000000000u);
  EXPECT_EQ(r.options.tickCs, 8639999u);
  EXPECT_EQ(r.options.tracePath, "t");
  EXPECT_EQ(r.options.pngPath, "p.png");
  EXPECT_TRUE(r.options.scale4x3);
  EXPECT_EQ(r.options.gifPath, "g.gif");
  EXPECT_EQ(r.options.frameEvery, 1u);
  // 655350 ms is 65535 hundredths of a second, the longest delay a GIF frame's 16-bit field can
  // hold.
  EXPECT_EQ(r.options.frameMs, 655350u);
  EXPECT_EQ(r.options.statsPath, "s.json");
  EXPECT_EQ(r.options.heatmapPath, "h.png");

  EXPECT_EQ(Parse({"--clock", "00:00:00.00"}).options.clockStart, 0u);
  // 18 * 360000 + 12 * 6000 + 16 * 100 + 5 = 6553605; a different value in each field shows up a
  // swapped or misweighted one.
  EXPECT_EQ(Parse({"--clock", "18:12:16.05"}).options.clockStart, 6553605u);
  // Leading zeros are accepted and do not change the value.
  EXPECT_EQ(Parse({"--steps", "007"}).options.steps, 7u);
  EXPECT_TRUE(Parse({"--steps", "x", "--help"}).ok() == false);  // the error comes first
  // --help takes effect although an unknown flag follows it; the next line asks the same of
  // --version.
  EXPECT_TRUE(Parse({"--steps", "5", "--help", "--bogus"}).options.help);
  EXPECT_TRUE(Parse({"--steps", "5", "--version", "--bogus"}).options.version);
}

struct BadCase {
  std::vector<std::string> args;
  std::string message;  // the whole one-line message
};

TEST(RecordOptions, BadArgumentsNameTheFlag) {
  // A std::string rather than a literal, so that the rows can join it to literals with +. Each row
  // adds its own bounds.
  const std::string count = "is not a whole number from ";
  // 1000000000001 is one past the limit, while the 23-digit number exceeds 64 bits and must be
  // refused, not wrapped into range. Control characters come back as \x0A, \x0D or \x1B, which
  // keeps the message on one line and off the terminal's controls. Which of two clashing outputs
  // is named does not follow the order given: --png is named though it precedes --trace, and
  // --heatmap both before --png and after --stats.
  const BadCase cases[] = {
      {{"--steps"}, "--steps: needs a value"},
      {{"--steps", "abc"}, "--steps: 'abc' " + count + "0 to 1000000000000"},
      {{"--steps", "-1"}, "--steps: '-1' " + count + "0 to 1000000000000"},
      {{"--steps", "+1"}, "--steps: '+1' " + count + "0 to 1000000000000"},
      {{"--steps", ""}, "--steps: '' " + count + "0 to 1000000000000"},
      {{"--steps", "1e5"}, "--steps: '1e5' " + count + "0 to 1000000000000"},
      {{"--steps", " 5"}, "--steps: ' 5' " + count + "0 to 1000000000000"},
      {{"--steps", "1000000000001"}, "--steps: '1000000000001' " + count + "0 to 1000000000000"},
      {{"--steps", "99999999999999999999999"},
       "--steps: '99999999999999999999999' " + count + "0 to 1000000000000"},
      {{"--steps", "1", "--steps", "2"}, "--steps: given more than once"},
      {{"--reads-per-tick", "0"}, "--reads-per-tick: '0' " + count + "1 to 1000000000000"},
      {{"--tick-cs", "8640000"}, "--tick-cs: '8640000' " + count + "0 to 8639999"},
      {{"--clock", "12:00:00"},
       "--clock: '12:00:00' is not a time HH:MM:SS.CC from 00:00:00.00 to 23:59:59.99"},
      {{"--clock", "24:00:00.00"},
       "--clock: '24:00:00.00' is not a time HH:MM:SS.CC from 00:00:00.00 to 23:59:59.99"},
      {{"--clock", "12:60:00.00"},
       "--clock: '12:60:00.00' is not a time HH:MM:SS.CC from 00:00:00.00 to 23:59:59.99"},
      {{"--clock", "1:00:00.000"},
       "--clock: '1:00:00.000' is not a time HH:MM:SS.CC from 00:00:00.00 to 23:59:59.99"},
      {{"--trace", ""}, "--trace: needs a file name"},
      {{"--png", "--steps"}, "--png: needs a file name"},
      {{"--gif", "g.gif"}, "--gif: needs --frame-every N"},
      {{"--frame-every", "5"}, "--frame-every: needs --gif FILE"},
      {{"--gif", "g", "--frame-every", "0"}, "--frame-every: '0' " + count + "1 to 1000000000000"},
      {{"--gif", "g", "--frame-every", "1", "--frame-ms", "10"},
       "--frame-ms: '10' is not a multiple of 10 from 20 to 655350"},
      {{"--gif", "g", "--frame-every", "1", "--frame-ms", "25"},
       "--frame-ms: '25' is not a multiple of 10 from 20 to 655350"},
      {{"--frame-ms", "40"}, "--frame-ms: needs --gif FILE"},
      {{"--scale", "16:9", "--png", "p"}, "--scale: '16:9' is not 4:3"},
      {{"--scale", "4:3"}, "--scale: needs --png FILE"},
      {{"--png", "a.png", "--trace", "a.png"}, "--png: 'a.png' is already another output"},
      {{"--png", "a.png", "--scale", "4:3", "--gif", "a-4x3.png", "--frame-every", "1"},
       "--scale: 'a-4x3.png' is already another output"},
      {{"--stats", "s", "--heatmap", "s"}, "--heatmap: 's' is already another output"},
      {{"--heatmap", "a.png", "--png", "a.png"}, "--heatmap: 'a.png' is already another output"},
      {{"--stats", "a", "--stats", "b"}, "--stats: given more than once"},
      {{"--heatmap", ""}, "--heatmap: needs a file name"},
      {{"--bogus"}, "unknown flag '--bogus' (see --help)"},
      {{"-h"}, "unknown flag '-h' (see --help)"},
      {{"--steps=5"}, "unknown flag '--steps=5' (see --help)"},
      {{"stray"}, "unexpected argument 'stray' (see --help)"},
      {{"--steps", "5\n--clock\x1b[2J"},
       "--steps: '5\\x0A--clock\\x1B[2J' " + count + "0 to 1000000000000"},
      {{"stray\r"}, "unexpected argument 'stray\\x0D' (see --help)"},
      {{"--run"}, "--run: needs a value"},
      {{"--run", ""}, "--run: needs a file name"},
      {{"--run", "r", "--clock", "12:00:00.00"},
       "--clock: not with --run, whose log gives the readings"},
      {{"--tick-cs", "2", "--run", "r"}, "--tick-cs: not with --run, whose log gives the readings"},
      {{"--pace", "600"}, "--pace: needs --video FILE"},
      {{"--size", "640x350", "--fps", "30"}, "--fps: needs --video FILE"},
      {{"--plots", "5", "--heatmap", "h.png"},
       "--plots: not with --stats or --heatmap, which count whole lines"},
      {{"--plots", "0"}, "--plots: '0' " + count + "1 to 1000000000000"},
  };
  // Copied into a vector because the array's size is fixed and the video rows join only in some
  // builds.
  std::vector<BadCase> all(std::begin(cases), std::end(cases));
  // These rows need a build with video. The --pace and --fps rows above run in either build, since
  // they fail for want of --video.
  if (kVideoBuilt) {
    all.insert(
        all.end(),
        {
            {{"--video", "v.avi"}, "--video: 'v.avi' does not end in .mp4, .webm or .mkv"},
            {{"--video", "v.mkv", "--pace", "max"},
             "--pace: 'max' is unpaced, and a video needs points a second"},
            {{"--video", "v.mp4", "--size", "641x350"},
             "--size: '641x350' is odd, and .mp4 (4:2:0) needs an even width and height"},
            {{"--video", "v.mkv", "--size", "15x350"},
             "--size: '15x350' is not WIDTHxHEIGHT from 16x16 to 7680x4320"},
            {{"--video", "a.mkv", "--png", "a.mkv"}, "--video: 'a.mkv' is already another output"},
        });
  }
  for (const BadCase& c : all) {
    const ParseResult r = Parse(c.args);
    // The label reads args[0], so every row needs at least one argument.
    EXPECT_EQ(r.error, c.message) << c.args[0];
  }
}

// The x87 by default where the processor has one; software always; x87 without one is refused,
// naming the flag.
TEST(RecordOptions, Arithmetic) {
  using extended::ArithmeticKind;
  const struct {
    std::vector<std::string> args;
    // Passed to the parser in place of the real processor's answer, so both outcomes are tested on
    // any machine.
    bool processorHasX87;
    // Compared only when the parse succeeds; in rows with an error it is a filler.
    ArithmeticKind arithmetic;
    std::string error;
  } cases[] = {
      {{}, true, ArithmeticKind::kX87, ""},
      {{}, false, ArithmeticKind::kSoftware, ""},
      {{"--arithmetic", "x87"}, true, ArithmeticKind::kX87, ""},
      {{"--arithmetic", "software"}, true, ArithmeticKind::kSoftware, ""},
      {{"--arithmetic", "software"}, false, ArithmeticKind::kSoftware, ""},
      {{"--arithmetic", "x87"},
       false,
       ArithmeticKind::kSoftware,
       "--arithmetic: 'x87' needs a processor with an x87 unit, and this one has none (use "
       "software)"},
      {{"--arithmetic", "X87"},
       true,
       ArithmeticKind::kX87,
       "--arithmetic: 'X87' is not software or x87"},
      {{"--arithmetic", ""}, true, ArithmeticKind::kX87, "--arithmetic: '' is not software or x87"},
      {{"--arithmetic"}, true, ArithmeticKind::kX87, "--arithmetic: needs a value"},
      {{"--arithmetic", "software", "--arithmetic", "x87"},
       true,
       ArithmeticKind::kSoftware,
       "--arithmetic: given more than once"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"morvane-record"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    // Called directly because Parse has no way to pass the third argument.
    const ParseResult r =
        ParseArguments(static_cast<int>(argv.size()), argv.data(), c.processorHasX87);
    EXPECT_EQ(r.error, c.error) << c.args.size() << " " << c.processorHasX87;
    if (r.ok()) {
      EXPECT_EQ(r.options.arithmetic, c.arithmetic) << c.args.size();
    }
  }
  // This processor's answer is the default.
  EXPECT_EQ(Parse({}).options.arithmetic,
            host::ProcessorHasX87() ? ArithmeticKind::kX87 : ArithmeticKind::kSoftware);
}

TEST(RecordOptions, ScaledPathGoesBeforeTheExtension) {
  EXPECT_EQ(ScaledPath("out.png"), "out-4x3.png");
  // The dot belongs to a directory, so the name has no extension and the suffix goes at the end.
  EXPECT_EQ(ScaledPath("dir.d/out"), "dir.d/out-4x3");
  // Only the last dot starts the extension; the earlier one stays in the name.
  EXPECT_EQ(ScaledPath("a/b.c.png"), "a/b.c-4x3.png");
  // A dot that opens the name does not start an extension, or the result would be -4x3.hidden.
  EXPECT_EQ(ScaledPath(".hidden"), ".hidden-4x3");
}

}  // namespace
}  // namespace morvane::record
