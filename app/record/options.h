// The record tool's command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extended/arithmetic.h"
#include "random/clock.h"

namespace morvane::record {

inline constexpr std::uint64_t kMaxCount = 1000000000000;  // 10^12, for steps, reads and plots
inline constexpr std::uint32_t kMinFrameMs = 20;
inline constexpr std::uint32_t kMaxFrameMs = 655350;  // GIF delays are 16-bit hundredths

inline constexpr std::uint64_t kDefaultVideoPace = 6000;
inline constexpr std::uint64_t kMaxVideoPace = 100000000;
inline constexpr std::uint32_t kDefaultFps = 60;
inline constexpr std::uint32_t kMaxFps = 240;
inline constexpr int kDefaultVideoWidth = 1440;
inline constexpr int kDefaultVideoHeight = 1080;
inline constexpr int kMinVideoSide = 16;
inline constexpr int kMaxVideoWidth = 7680;
inline constexpr int kMaxVideoHeight = 4320;
inline constexpr std::uint64_t kNoPlotLimit = ~std::uint64_t{0};

// Whether this build writes videos (FFmpeg's libraries).
#if defined(MORVANE_VIDEO) && MORVANE_VIDEO
inline constexpr bool kVideoBuilt = true;
#else
inline constexpr bool kVideoBuilt = false;
#endif

struct Options {
  std::uint64_t steps = 100000;
  std::uint32_t clockStart = 12 * 360000;  // hundredths since midnight: 12:00:00.00
  std::uint64_t readsPerTick = 1;
  std::uint32_t tickCs = 1;
  std::string tracePath;
  std::string pngPath;
  std::string gifPath;
  std::string statsPath;
  std::string heatmapPath;
  std::uint64_t frameEvery = 0;  // plots per GIF frame; 0 without --gif
  std::uint32_t frameMs = kMinFrameMs;
  bool scale4x3 = false;
  // The x87 where the processor has one, else the software arithmetic.
  extended::ArithmeticKind arithmetic = extended::ArithmeticKind::kX87;
  bool help = false;
  bool version = false;
  // --run: the run file or screenshot whose run is replayed; --steps given or not.
  std::string runPath;
  bool stepsGiven = false;

  // --video: frame k is the raster after the points that the window's pace has due at k / fps s.
  std::string videoPath;
  std::uint64_t pace = kDefaultVideoPace;  // points a second
  std::uint32_t fps = kDefaultFps;
  int videoWidth = kDefaultVideoWidth;
  int videoHeight = kDefaultVideoHeight;
  std::uint64_t plotLimit = kNoPlotLimit;  // --plots: the run ends after this many plots
};

struct ParseResult {
  Options options;
  std::string error;  // one line naming the flag, empty when the arguments are good
  bool ok() const { return error.empty(); }
};

// argv[0] is the program name and is skipped. A flag may be given once. `processorHasX87` is
// whether `--arithmetic x87` can run (and is the default); the two-argument form asks the host.
ParseResult ParseArguments(int argc, const char* const* argv, bool processorHasX87);
ParseResult ParseArguments(int argc, const char* const* argv);

// FILE with "-4x3" before its extension.
std::string ScaledPath(const std::string& path);

// --help's text.
std::string HelpText();

}  // namespace morvane::record
