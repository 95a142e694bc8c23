#include "app/record/options.h"

#include <charconv>
#include <set>
#include <string_view>

#include "host/clock/run_file.h"
#include "host/clock/shown.h"
#include "host/posix/floating_point.h"
#include "host/video/video_format.h"

namespace morvane::record {
namespace {

using namespace std::string_literals;

// Digits only: no sign, no blanks, no base prefix.
bool ParseCount(std::string_view text, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

std::string RangeError(const std::string& flag, std::string_view value, std::uint64_t low,
                       std::uint64_t high) {
  return flag + ": '" + host::Shown(value) + "' is not a whole number from " + std::to_string(low) +
         " to " + std::to_string(high);
}

// The flags of --video, and --plots.
const std::set<std::string> kVideoFlags = {"--video", "--pace", "--fps", "--size", "--plots"};

// "WxH", each side digits only.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  if (!ParseCount(text.substr(0, x), kMinVideoSide, kMaxVideoWidth, w) ||
      !ParseCount(text.substr(x + 1), kMinVideoSide, kMaxVideoHeight, h)) {
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// One of kVideoFlags; the error, or empty.
std::string ParseVideoFlag(const std::string& flag, const std::string& value, Options& o) {
  if (flag == "--video") {
    if (value.empty() || value.rfind("--", 0) == 0) return flag + ": needs a file name";
    if (!kVideoBuilt) return flag + ": this build has no video (it was built without FFmpeg)";
    host::VideoFormat format{};
    if (!host::VideoFormatFor(value, format)) {
      return flag + ": '" + host::Shown(value) + "' does not end in .mp4, .webm or .mkv";
    }
    o.videoPath = value;
  } else if (flag == "--pace") {
    if (value == "max") return flag + ": 'max' is unpaced, and a video needs points a second";
    if (!ParseCount(value, 1, kMaxVideoPace, o.pace)) {
      return RangeError(flag, value, 1, kMaxVideoPace) + " (points a second)";
    }
  } else if (flag == "--fps") {
    std::uint64_t n = 0;
    if (!ParseCount(value, 1, kMaxFps, n)) return RangeError(flag, value, 1, kMaxFps);
    o.fps = static_cast<std::uint32_t>(n);
  } else if (flag == "--size") {
    if (!ParseSize(value, o.videoWidth, o.videoHeight)) {
      return flag + ": '" + host::Shown(value) + "' is not WIDTHxHEIGHT from " +
             std::to_string(kMinVideoSide) + "x" + std::to_string(kMinVideoSide) + " to " +
             std::to_string(kMaxVideoWidth) + "x" + std::to_string(kMaxVideoHeight);
    }
  } else {
    if (!ParseCount(value, 1, kMaxCount, o.plotLimit)) return RangeError(flag, value, 1, kMaxCount);
  }
  return "";
}

// What the video flags need of each other.
std::string CheckVideoFlags(const std::set<std::string>& seen, const Options& o) {
  // The statistics count each numbered line's plots as the line ends; --plots can end the run
  // inside one.
  if (o.plotLimit != kNoPlotLimit && (!o.statsPath.empty() || !o.heatmapPath.empty())) {
    return "--plots: cannot be given with --stats or --heatmap, which count whole lines";
  }
  if (o.videoPath.empty()) {
    for (const char* flag : {"--pace", "--fps", "--size"}) {
      if (seen.count(flag) != 0) return std::string(flag) + ": needs --video FILE";
    }
    return "";
  }
  host::VideoFormat format{};
  host::VideoFormatFor(o.videoPath, format);
  if (host::NeedsEvenSize(format) && (o.videoWidth % 2 != 0 || o.videoHeight % 2 != 0)) {
    return "--size: '" + std::to_string(o.videoWidth) + "x" + std::to_string(o.videoHeight) +
           "' is odd, and " + (format == host::VideoFormat::kMp4 ? ".mp4" : ".webm") +
           " (4:2:0) needs an even width and height";
  }
  return "";
}

}  // namespace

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

ParseResult ParseArguments(int argc, const char* const* argv, bool processorHasX87) {
  ParseResult result;
  Options& o = result.options;
  o.arithmetic =
      processorHasX87 ? extended::ArithmeticKind::kX87 : extended::ArithmeticKind::kSoftware;
  std::set<std::string> seen;
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help") {
      o.help = true;
      return result;
    }
    if (flag == "--version") {
      o.version = true;
      return result;
    }
    static const std::set<std::string> kFlags = {
        "--steps", "--clock",   "--reads-per-tick", "--tick-cs",  "--trace",
        "--png",   "--gif",     "--frame-every",    "--frame-ms", "--scale",
        "--stats", "--heatmap", "--arithmetic",     "--run"};
    if (kFlags.count(flag) == 0 && kVideoFlags.count(flag) == 0) {
      if (flag.rfind("-", 0) == 0)
        return fail("unknown flag '" + host::Shown(flag) + "' (see --help)");
      return fail("unexpected argument '" + host::Shown(flag) + "' (see --help)");
    }
    if (!seen.insert(flag).second) return fail(flag + ": given more than once");
    if (i + 1 >= argc) return fail(flag + ": needs a value");
    const std::string value = argv[++i];

    if (kVideoFlags.count(flag) != 0) {
      std::string error = ParseVideoFlag(flag, value, o);
      if (!error.empty()) return fail(std::move(error));
    } else if (flag == "--steps" || flag == "--reads-per-tick" || flag == "--frame-every") {
      const std::uint64_t low = flag == "--steps" ? 0 : 1;
      std::uint64_t n = 0;
      if (!ParseCount(value, low, kMaxCount, n))
        return fail(RangeError(flag, value, low, kMaxCount));
      (flag == "--steps"            ? o.steps
       : flag == "--reads-per-tick" ? o.readsPerTick
                                    : o.frameEvery) = n;
    } else if (flag == "--tick-cs") {
      std::uint64_t n = 0;
      if (!ParseCount(value, 0, random::kHundredthsPerDay - 1, n)) {
        return fail(RangeError(flag, value, 0, random::kHundredthsPerDay - 1));
      }
      o.tickCs = static_cast<std::uint32_t>(n);
    } else if (flag == "--frame-ms") {
      std::uint64_t n = 0;
      if (!ParseCount(value, kMinFrameMs, kMaxFrameMs, n) || n % 10 != 0) {
        return fail(flag + ": '" + host::Shown(value) + "' is not a multiple of 10 from " +
                    std::to_string(kMinFrameMs) + " to " + std::to_string(kMaxFrameMs));
      }
      o.frameMs = static_cast<std::uint32_t>(n);
    } else if (flag == "--clock") {
      if (!host::ParseReading(value, o.clockStart)) {
        return fail(flag + ": '" + host::Shown(value) +
                    "' is not a time HH:MM:SS.CC from 00:00:00.00 to " + "23:59:59.99");
      }
    } else if (flag == "--arithmetic") {
      if (value == "software") {
        o.arithmetic = extended::ArithmeticKind::kSoftware;
      } else if (value != "x87") {
        return fail(flag + ": '" + host::Shown(value) + "' is not software or x87");
      } else if (!processorHasX87) {
        return fail(flag +
                    ": 'x87' needs a processor with an x87 unit, and this one has none "
                    "(use software)");
      } else {
        o.arithmetic = extended::ArithmeticKind::kX87;
      }
    } else if (flag == "--scale") {
      if (value != "4:3") return fail(flag + ": '" + host::Shown(value) + "' is not 4:3");
      o.scale4x3 = true;
    } else if (flag == "--run") {
      if (value.empty()) return fail(flag + ": needs a file name");
      o.runPath = value;
    } else {
      if (value.empty() || value.rfind("--", 0) == 0) return fail(flag + ": needs a file name");
      (flag == "--trace"   ? o.tracePath
       : flag == "--png"   ? o.pngPath
       : flag == "--gif"   ? o.gifPath
       : flag == "--stats" ? o.statsPath
                           : o.heatmapPath) = value;
    }
  }

  if (!o.gifPath.empty() && o.frameEvery == 0) return fail("--gif: needs --frame-every N");
  if (o.gifPath.empty() && seen.count("--frame-every") != 0) {
    return fail("--frame-every: needs --gif FILE");
  }
  if (o.gifPath.empty() && seen.count("--frame-ms") != 0)
    return fail("--frame-ms: needs --gif FILE");
  if (o.scale4x3 && o.pngPath.empty()) return fail("--scale: needs --png FILE");
  o.stepsGiven = seen.count("--steps") != 0;
  // A replayed run's log gives every reading.
  for (const char* script : {"--clock", "--reads-per-tick", "--tick-cs"}) {
    if (!o.runPath.empty() && seen.count(script) != 0)
      return fail(std::string(script) + ": not with --run, whose log gives the readings");
  }
  if (std::string error = CheckVideoFlags(seen, o); !error.empty()) return fail(std::move(error));

  // Two outputs to one file would leave only the last.
  std::set<std::string> files;
  for (const auto& [flag, path] :
       {std::pair{"--trace"s, o.tracePath}, std::pair{"--png"s, o.pngPath},
        std::pair{"--gif"s, o.gifPath}, std::pair{"--stats"s, o.statsPath},
        std::pair{"--heatmap"s, o.heatmapPath}, std::pair{"--video"s, o.videoPath},
        std::pair{"--scale"s, o.scale4x3 ? ScaledPath(o.pngPath) : ""s}}) {
    if (!path.empty() && !files.insert(path).second) {
      return fail(flag + ": '" + host::Shown(path) + "' is already another output");
    }
  }
  return result;
}

const char kHelpText[] =
    R"(Usage: morvane-record [FLAG VALUE]...
Runs the walk headless and unpaced against a scripted clock, then ends it as the break key does,
and writes what happened.

  --steps N            run exactly N steps (default 100000, at most 10^12)
  --clock HH:MM:SS.CC  the first clock reading (default 12:00:00.00)
  --reads-per-tick K   clock reads per tick of the clock, at least 1 (default 1)
  --tick-cs C          hundredths a tick adds, 0 to 8639999 (default 1)
                       reading r is start + (r div K) * C hundredths, modulo a day
  --trace FILE         one line per plot: LINE XBITS YBITS COLOUR COLUMN ROW
  --png FILE           the raster as the run left it, a 16-colour palette PNG, 640 x 350
  --scale 4:3          with --png, also FILE-4x3.png: 640 x 480, rows repeated nearest
  --gif FILE           an animated GIF of the run, looping; needs --frame-every
  --frame-every N      a GIF frame every N plots, and one at the end of the run
  --frame-ms MS        each frame's delay, a multiple of 10 from 20 (default 20)
  --stats FILE         what the run did, one JSON object (below)
  --heatmap FILE       where the walker's head stood: a PNG, 640 x 414, its top 640 x 350 the
                       screen, each pixel coloured by the steps after which the head stood on it
                       (line 183's walker, drawn), log scale through viridis, black for none;
                       below, the scale with its counts
  --run FILE           replay a live run: a run file, or a screenshot that carries one; the
                       clock replays its log, and the run stops after the plots its picture
                       held (with --steps N: after N steps, the clock going on past the log);
                       with --video, the video ends with that picture
  --arithmetic A       software (the software extended number) or x87 (the processor's
                       coprocessor, the default where there is one); both give the same run
  --video FILE         a video of the run as the window shows it at --pace: frame k is the
                       raster after the points due at k / F seconds, the sharp 4:3 picture;
                       FILE.mp4 H.264, FILE.webm VP9, FILE.mkv FFV1 (lossless)
  --pace P             with --video, points a second, 1 to 100000000 (default 6000; the
                       window's presets are 60, 600, 2000, 6000, 20000, 60000, 600000)
  --fps F              with --video, frames a second, 1 to 240 (default 60)
  --size WxH           with --video, the picture's size (default 1440x1080); a multiple of
                       640x350 is the raster itself, each pixel repeated, marked to be shown
                       at 4:3 (at 1280x700 lit pixels keep their colours through 4:2:0);
                       .mp4 and .webm need an even width and height
  --plots N            end the run right after its Nth plot (counted from the seed point), in
                       the middle of a step if there, without the break key's *Break*
                       (with --run, the replay ends there if that comes before its picture)
  --help               this text
  --version            the version

The --stats fields:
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

}  // namespace morvane::record
