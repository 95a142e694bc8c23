/*
 * Turns the command line into an Options value or a one-line error, and builds the help text. One
 * table, kFlags, drives both: each row holds a flag's help lines, the function that reads its
 * value and its rules about other flags. ParseArguments walks argv once, lets each row's parser
 * write its own field, and records the names it has seen. Rules that span several flags wait for
 * CheckTogether after the walk, so flags may come in any order. Parsers return an error string,
 * where empty means success, and the first error ends the parse.
 */
#include "app/record/options.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

#include "host/clock/run_file.h"
#include "host/clock/shown.h"
#include "host/posix/floating_point.h"
#include "host/video/video_format.h"

namespace morvane::record {
namespace {

// Digits only: no sign, no blanks, no base prefix.
bool ParseCount(std::string_view text, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
  // The result goes to `out` only after every test has passed, so a refused text leaves the
  // caller's variable as it was.
  if (text.empty()) return false;
  // std::from_chars would stop quietly at the first character that is not a digit. Testing them
  // all first refuses "12k" or "1 000" outright.
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  std::uint64_t value = 0;
  // With digits alone left, what can still fail is a value past 64 bits: twenty nines give a range
  // error here instead of wrapping round.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// Starts a message such as "--fps: 'abc'", which the caller completes with what was expected.
std::string Quoted(const std::string& flag, std::string_view value) {
  return flag + ": '" + host::Shown(value) + "'";
}

// A count from `low` to `high` into `out`; the error, or empty.
template <typename Count>
std::string CountInto(const std::string& flag, const std::string& value, std::uint64_t low,
                      std::uint64_t high, Count& out) {
  // Parsed at 64 bits first, so a value too large for a narrower Count is refused by the range
  // test and not cut down to a wrong number.
  std::uint64_t n = 0;
  if (!ParseCount(value, low, high, n)) {
    return Quoted(flag, value) + " is not a whole number from " + std::to_string(low) + " to " +
           std::to_string(high);
  }
  // The cast keeps the value as long as `high` fits Count. A new caller with a 32-bit field must
  // pass a bound that fits it, as --fps does with 240.
  out = static_cast<Count>(n);
  return "";
}

// An output's file name: not empty, and not the next flag.
std::string FileInto(const std::string& flag, const std::string& value, std::string& out) {
  // rfind with position 0 can match only at the start, so this is a prefix test. In "--png --gif
  // a.gif" the name is taken to be forgotten, while a name with a single leading dash is accepted.
  if (value.empty() || value.rfind("--", 0) == 0) return flag + ": needs a file name";
  out = value;
  return "";
}

// "WxH", each side digits only.
bool ParseSize(std::string_view text, int& width, int& height) {
  // The split is at the first 'x'. In "640x350x2" the second part is "350x2", which ParseCount
  // refuses for its letter.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  // Both sides are read into locals before either is stored, so a good width with a bad height
  // changes neither field of the options.
  if (!ParseCount(text.substr(0, x), kMinVideoSide, kMaxVideoWidth, w) ||
      !ParseCount(text.substr(x + 1), kMinVideoSide, kMaxVideoHeight, h)) {
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The format found here is dropped: this call only proves that the file's ending is a known one.
// CheckTogether looks it up again once the size is final.
std::string ParseVideo(const std::string& flag, const std::string& value, Options& o) {
  if (std::string error = FileInto(flag, value, o.videoPath); !error.empty()) return error;
  // Tested before the ending, so a build without video gives this reason whatever the file is
  // called. It is also what keeps VideoOutput from being asked for a video in such a build.
  if (!kVideoBuilt) return flag + ": this build has no video (it was built without FFmpeg)";
  host::VideoFormat format{};
  if (!host::VideoFormatFor(value, format)) {
    return Quoted(flag, value) + " does not end in .mp4, .webm or .mkv";
  }
  return "";
}

// An unknown name is reported before the processor is considered, so "x78" gets the spelling
// message even on a machine without the unit. "software" is accepted on every processor.
std::string ParseArithmetic(const std::string& flag, const std::string& value, Options& o,
                            bool x87) {
  if (value == "software") {
    o.arithmetic = extended::ArithmeticKind::kSoftware;
  } else if (value != "x87") {
    return Quoted(flag, value) + " is not software or x87";
  } else if (!x87) {
    return flag +
           ": 'x87' needs a processor with an x87 unit, and this one has none (use software)";
  } else {
    o.arithmetic = extended::ArithmeticKind::kX87;
  }
  return "";
}

// Reads a flag's value into the options: the error, or empty.
using Parser = std::string (*)(const std::string& flag, const std::string& value, Options& o,
                               bool x87);

// A row of the table; the trailing members default to null, so a row lists only what it uses. A
// null `parse` marks a flag that takes no value and ends the parse. A flag named in `needs` must
// have a row with a non-null `value`, because the error message prints it. A row with `notWith`
// must fill its first entry first and must set `why`.
struct Flag {
  const char* name;
  const char* value;  // its value as the help names it; null for --help and --version
  const char* help;   // its lines in the help, '\n' between them
  Parser parse = nullptr;
  const char* needs = nullptr;           // a flag it is given with
  const char* notWith[2] = {};           // flags it cannot be given with,
  const char* why = nullptr;             // and why
  std::string Options::*file = nullptr;  // the output file it names
};

using O = Options;

// Every flag, in the help's order.
const Flag kFlags[] = {
    {"--steps", "N", "run exactly N steps (default 100000, at most 10^12)",
     [](auto& f, auto& v, O& o, bool) { return CountInto(f, v, 0, kMaxCount, o.steps); }},
    {"--clock",
     "HH:MM:SS.CC",
     "the first clock reading (default 12:00:00.00)",
     [](auto& f, auto& v, O& o, bool) -> std::string {
       if (host::ParseReading(v, o.clockStart)) return "";
       return Quoted(f, v) + " is not a time HH:MM:SS.CC from 00:00:00.00 to 23:59:59.99";
     },
     nullptr,
     {"--run"},
     "whose log gives the readings"},
    {"--reads-per-tick",
     "K",
     "clock reads per tick of the clock, at least 1 (default 1)",
     [](auto& f, auto& v, O& o, bool) { return CountInto(f, v, 1, kMaxCount, o.readsPerTick); },
     nullptr,
     {"--run"},
     "whose log gives the readings"},
    {"--tick-cs",
     "C",
     "hundredths a tick adds, 0 to 8639999 (default 1)\n"
     "reading r is start + (r div K) * C hundredths, modulo a day",
     [](auto& f, auto& v, O& o, bool) {
       // Readings wrap at a day, so a tick of a whole day would leave the clock where it was, just
       // as 0 does. The largest useful tick is one hundredth less.
       return CountInto(f, v, 0, random::kHundredthsPerDay - 1, o.tickCs);
     },
     nullptr,
     {"--run"},
     "whose log gives the readings"},
    {"--trace",
     "FILE",
     "one line per plot: LINE XBITS YBITS COLOUR COLUMN ROW",
     [](auto& f, auto& v, O& o, bool) { return FileInto(f, v, o.tracePath); },
     nullptr,
     {},
     nullptr,
     &O::tracePath},
    {"--png",
     "FILE",
     "the raster as the run left it, a 16-colour palette PNG, 640 x 350",
     [](auto& f, auto& v, O& o, bool) { return FileInto(f, v, o.pngPath); },
     nullptr,
     {},
     nullptr,
     &O::pngPath},
    {"--scale", "4:3", "with --png, also FILE-4x3.png: 640 x 480, rows repeated nearest",
     [](auto& f, auto& v, O& o, bool) -> std::string {
       // Only the one ratio is known, so the option is stored as a bool. Whether --png was given
       // is not asked here, since it may still follow.
       if (v != "4:3") return Quoted(f, v) + " is not 4:3";
       o.scale4x3 = true;
       return "";
     },
     "--png"},
    {"--gif",
     "FILE",
     "an animated GIF of the run, looping; needs --frame-every",
     [](auto& f, auto& v, O& o, bool) { return FileInto(f, v, o.gifPath); },
     "--frame-every",
     {},
     nullptr,
     &O::gifPath},
    {"--frame-every", "N", "a GIF frame every N plots, and one at the end of the run",
     [](auto& f, auto& v, O& o, bool) { return CountInto(f, v, 1, kMaxCount, o.frameEvery); },
     "--gif"},
    {"--frame-ms", "MS", "each frame's delay, a multiple of 10 from 20 (default 20)",
     [](auto& f, auto& v, O& o, bool) -> std::string {
       std::uint64_t n = 0;
       // One message covers both failures: 25 is in range but not a multiple of 10, and 10 is a
       // multiple but too short. The multiple matters because GIF delays are whole hundredths of a
       // second, so GifOutput can divide by 10 without a remainder.
       if (!ParseCount(v, kMinFrameMs, kMaxFrameMs, n) || n % 10 != 0) {
         return Quoted(f, v) + " is not a multiple of 10 from " + std::to_string(kMinFrameMs) +
                " to " + std::to_string(kMaxFrameMs);
       }
       o.frameMs = static_cast<std::uint32_t>(n);
       return "";
     },
     "--gif"},
    {"--stats",
     "FILE",
     "what the run did, one JSON object (below)",
     [](auto& f, auto& v, O& o, bool) { return FileInto(f, v, o.statsPath); },
     nullptr,
     {},
     nullptr,
     &O::statsPath},
    {"--heatmap",
     "FILE",
     "where the walker's head stood: a PNG, 640 x 414, its top 640 x 350 the\n"
     "screen, each pixel coloured by the steps after which the head stood on it\n"
     "(line 183's walker, drawn), log scale through viridis, black for none;\n"
     "below, the scale with its counts",
     [](auto& f, auto& v, O& o, bool) { return FileInto(f, v, o.heatmapPath); },
     nullptr,
     {},
     nullptr,
     &O::heatmapPath},
    {"--run", "FILE",
     "replay a live run: a run file, or a screenshot that carries one; the\n"
     "clock replays its log, and the run stops after the plots its picture\n"
     "held (with --steps N: after N steps, the clock going on past the log);\n"
     "with --video, the video ends with that picture",
     [](auto& f, auto& v, O& o, bool) -> std::string {
       if (v.empty()) return f + ": needs a file name";
       o.runPath = v;
       return "";
     }},
    {"--arithmetic", "A",
     "software (the software extended number) or x87 (the processor's\n"
     "coprocessor, the default where there is one); both give the same run",
     ParseArithmetic},
    {"--video",
     "FILE",
     "a video of the run as the window shows it at --pace: frame k is the\n"
     "raster after the points due at k / F seconds, the sharp 4:3 picture;\n"
     "FILE.mp4 H.264, FILE.webm VP9, FILE.mkv FFV1 (lossless)",
     [](auto& f, auto& v, O& o, bool) { return ParseVideo(f, v, o); },
     nullptr,
     {},
     nullptr,
     &O::videoPath},
    {"--pace", "P",
     "with --video, points a second, 1 to 100000000 (default 6000; the\n"
     "window's presets are 60, 600, 2000, 6000, 20000, 60000, 600000)",
     [](auto& f, auto& v, O& o, bool) -> std::string {
       // Caught ahead of the count, which would only say that 'max' is not a whole number.
       if (v == "max") return f + ": 'max' is unpaced, and a video needs points a second";
       std::string error = CountInto(f, v, 1, kMaxVideoPace, o.pace);
       // An empty error must stay empty: adding the unit to it would turn success into failure.
       return error.empty() ? error : error + " (points a second)";
     },
     "--video"},
    {"--fps", "F", "with --video, frames a second, 1 to 240 (default 60)",
     [](auto& f, auto& v, O& o, bool) { return CountInto(f, v, 1, kMaxFps, o.fps); }, "--video"},
    {"--size", "WxH",
     "with --video, the picture's size (default 1440x1080); a multiple of\n"
     "640x350 is the raster itself, each pixel repeated, marked to be shown\n"
     "at 4:3 (at 1280x700 lit pixels keep their colours through 4:2:0);\n"
     ".mp4 and .webm need an even width and height",
     [](auto& f, auto& v, O& o, bool) -> std::string {
       // An odd size is accepted at this point, because whether it is allowed depends on the
       // --video file, which may come later on the line.
       if (ParseSize(v, o.videoWidth, o.videoHeight)) return "";
       return Quoted(f, v) + " is not WIDTHxHEIGHT from " + std::to_string(kMinVideoSide) + "x" +
              std::to_string(kMinVideoSide) + " to " + std::to_string(kMaxVideoWidth) + "x" +
              std::to_string(kMaxVideoHeight);
     },
     "--video"},
    // The statistics count a numbered line's plots as it ends; --plots can end the run inside one.
    {"--plots",
     "N",
     "end the run right after its Nth plot (counted from the seed point), in\n"
     "the middle of a step if there, without the break key's *Break*\n"
     "(with --run, the replay ends there if that comes before its picture)",
     [](auto& f, auto& v, O& o, bool) { return CountInto(f, v, 1, kMaxCount, o.plotLimit); },
     nullptr,
     {"--stats", "--heatmap"},
     "which count whole lines"},
    {"--help", nullptr, "this text"},
    {"--version", nullptr, "the version"},
};

// The match is exact and case-sensitive, so "--steps=5" is not found. The pointer is into the
// constant table and stays valid for the whole run.
const Flag* Find(const std::string& name) {
  for (const Flag& flag : kFlags) {
    if (name == flag.name) return &flag;
  }
  return nullptr;
}

// What the flags given need of each other; the error, or empty.
std::string CheckTogether(const std::set<std::string>& seen, const Options& o) {
  // Goes through the table and not the command line, so when several rules are broken the one
  // reported is the first in the help's order.
  for (const Flag& flag : kFlags) {
    if (seen.count(flag.name) == 0) continue;
    // --gif and --frame-every each need the other, so either one alone is refused, for example
    // with "--gif: needs --frame-every N". GifOutput relies on this: its frame interval is then at
    // least 1, and it divides by it.
    if (flag.needs != nullptr && seen.count(flag.needs) == 0) {
      return std::string(flag.name) + ": needs " + flag.needs + " " + Find(flag.needs)->value;
    }
    // The message names both excluded flags even when only one was given: --plots with --heatmap
    // yields "--plots: not with --stats or --heatmap, which count whole lines".
    for (const char* other : flag.notWith) {
      if (other == nullptr || seen.count(other) == 0) continue;
      std::string those = flag.notWith[0];
      if (flag.notWith[1] != nullptr) those += std::string(" or ") + flag.notWith[1];
      return std::string(flag.name) + ": not with " + those + ", " + flag.why;
    }
  }
  host::VideoFormat format{};
  // Only .mp4 and .webm are named in the message, so a further format that needs even sides must
  // be added to that choice too. An .mp4 at 641x350 is refused here; the default 1440x1080 passes.
  if (host::VideoFormatFor(o.videoPath, format) && host::NeedsEvenSize(format) &&
      (o.videoWidth % 2 != 0 || o.videoHeight % 2 != 0)) {
    return "--size: '" + std::to_string(o.videoWidth) + "x" + std::to_string(o.videoHeight) +
           "' is odd, and " + (format == host::VideoFormat::kMp4 ? ".mp4" : ".webm") +
           " (4:2:0) needs an even width and height";
  }
  // Two outputs to one file would leave only the last.
  std::set<std::string> files;
  // Finds the output flags by their `file` member, so a new output takes part once its row sets
  // it. Empty paths are skipped, or two outputs that were not asked for would count as a clash.
  for (const Flag& flag : kFlags) {
    const std::string path = flag.file != nullptr ? o.*flag.file : "";
    if (!path.empty() && !files.insert(path).second) {
      return Quoted(flag.name, path) + " is already another output";
    }
  }
  // The scaled picture has no flag of its own, so its derived name is tested after all the others
  // are in the set. With --png out.png and --scale 4:3, an output named out-4x3.png is refused.
  if (o.scale4x3 && !files.insert(ScaledPath(o.pngPath)).second) {
    return Quoted("--scale", ScaledPath(o.pngPath)) + " is already another output";
  }
  return "";
}

const char kHelpTrailer[] = R"(The --stats fields:
  steps              the steps run: each ends with line 183's walker or line 170's escape
  launches           runs of line 30, the first launch included
  escapes            walkers that left the circle (line 170's test true)
  moves              steps by their move, lines 60 to 130: "east", "north-east", "north",
                     "north-west", "west", "south-west", "south", "south-east"; they sum to steps
  walk_steps         of the escaped walkers, the steps from launch to escape, the escaping step
                     included: "mean" (null when none escaped), "max" (null when none), and
                     "histogram": the walkers by their steps in powers of two, {"1": N,
                     "2-3": N, "4-7": N, ...} up to the range of the longest
  mean_step          {"dx", "dy"}: the mean of the moves' units (+1, 0, -1) over all steps, null
                     for no steps; dx is about +0.05 (the drift east)
  clock_reads        every read of the clock: one per launch and one per step begun (a run of
                     N steps ends at the read that begins step N + 1)
  distinct_readings  how many different readings those reads gave
  plots              PlotPoint calls, from the seed point on
  plots_drawn        those of them that landed inside the viewport
Means are the binary64 nearest the exact quotient, written so that they read back exactly.

Each flag may be given once. A file is written whole or not at all.
Exit codes: 0 done, 1 a file could not be written, 2 bad arguments (a video file that cannot
be created among them, a bad run file, a run that does not match its log or its picture).
)";

}  // namespace

// Only a dot inside the last path component counts. "shots/run.png" becomes "shots/run-4x3.png",
// while in "dir.v2/run" the dot lies before the name and the result is "dir.v2/run-4x3". The clash
// test and OpenOutputs both call this, so the name tested is the name opened.
std::string ScaledPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string::npos || dot <= nameStart) return path + "-4x3";
  return path.substr(0, dot) + "-4x3" + path.substr(dot);
}

ParseResult ParseArguments(int argc, const char* const* argv) {
  return ParseArguments(argc, argv, host::ProcessorHasX87());
}

// On an error the options keep whatever was read before it, so a caller must look at ok() before
// using them.
ParseResult ParseArguments(int argc, const char* const* argv, bool processorHasX87) {
  ParseResult result;
  Options& o = result.options;
  // Replaces the struct's own default, which is the x87 regardless of the processor. It has to
  // come before the loop so that --arithmetic can override it.
  o.arithmetic =
      processorHasX87 ? extended::ArithmeticKind::kX87 : extended::ArithmeticKind::kSoftware;
  std::set<std::string> seen;
  // Returns a copy of the result with the message in it, which lets each failure below be a single
  // return.
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const Flag* flag = Find(name);
    if (flag == nullptr) {
      // The leading dash changes only the wording; both cases are refused.
      if (name.rfind("-", 0) == 0)
        return fail("unknown flag '" + host::Shown(name) + "' (see --help)");
      return fail("unexpected argument '" + host::Shown(name) + "' (see --help)");
    }
    // Returns at once: later arguments are not read and CheckTogether is not run, so "--gif a.gif
    // --help" gives the help and no complaint about --frame-every. An error earlier on the line
    // still wins.
    if (flag->parse == nullptr) {
      (name == "--help" ? o.help : o.version) = true;
      return result;
    }
    // insert reports false when the name is already in the set, so one call both records the flag
    // and catches a repeat.
    if (!seen.insert(name).second) return fail(name + ": given more than once");
    if (i + 1 >= argc) return fail(name + ": needs a value");
    // The next argument is always taken as the value, even if it looks like a flag; refusing it is
    // the parser's job. Moving `i` past it keeps the loop from reading it again as a flag.
    if (std::string error = flag->parse(name, argv[++i], o, processorHasX87); !error.empty()) {
      return fail(std::move(error));
    }
  }
  // The default of 100000 can also be typed, so the value alone cannot tell whether the flag was
  // there. Record uses this to choose between ending a replay at its picture and running N steps.
  o.stepsGiven = seen.count("--steps") != 0;
  if (std::string error = CheckTogether(seen, o); !error.empty()) return fail(std::move(error));
  return result;
}

std::string HelpText() {
  std::string text =
      "Usage: morvane-record [FLAG VALUE]...\n"
      "Runs the walk headless and unpaced against a scripted clock, then ends it as the break "
      "key does,\nand writes what happened.\n\n";
  for (const Flag& flag : kFlags) {
    std::string left = std::string("  ") + flag.name;
    if (flag.value != nullptr) left += std::string(" ") + flag.value;
    // The help lines start at column 23, with at least two blanks after the flag. "  --clock
    // HH:MM:SS.CC" is 21 characters and just fits; anything longer would push its own first line
    // to the right.
    left.resize(std::max<std::size_t>(left.size() + 2, 23), ' ');
    text += left;
    // Copied character by character so that each '\n' inside a row's help is followed by the same
    // indent of 23.
    for (const char* c = flag.help; *c != '\0'; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(23, ' ');
    }
    text += '\n';
  }
  return text + "\n" + kHelpTrailer;
}

}  // namespace morvane::record
