// The record tool's command line: arbitrary argument lists (the input split at NUL bytes). Every
// list gives either options within their ranges or one line of message; nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/record/options.h"
#include "host/video/video_format.h"

namespace {

using morvane::record::Options;

void Expect(bool holds, const char* what) {
  if (!holds) {
    __builtin_fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// rfind with position 0 matches only at the start, so these are prefix tests: a flag named later
// in the message is not enough.
bool MentionsAFlagOrTheArgument(const std::string& error) {
  return error.rfind("--", 0) == 0 || error.rfind("unknown flag '", 0) == 0 ||
         error.rfind("unexpected argument '", 0) == 0;
}

void ExpectInRange(const Options& o) {
  Expect(o.steps <= morvane::record::kMaxCount, "--steps out of range");
  Expect(o.readsPerTick >= 1 && o.readsPerTick <= morvane::record::kMaxCount,
         "--reads-per-tick out of range");
  Expect(o.tickCs < morvane::random::kHundredthsPerDay, "--tick-cs out of range");
  Expect(o.clockStart < morvane::random::kHundredthsPerDay, "--clock out of range");
  Expect(o.frameMs >= morvane::record::kMinFrameMs && o.frameMs <= morvane::record::kMaxFrameMs &&
             o.frameMs % 10 == 0,
         "--frame-ms out of range");
  // Comparing the two tests makes the options come as a pair: a path with frameEvery 0 fails, and
  // so does frameEvery 5 without a path.
  Expect(o.gifPath.empty() == (o.frameEvery == 0), "--gif without --frame-every, or the reverse");
  Expect(!o.scale4x3 || !o.pngPath.empty(), "--scale without --png");
  Expect(o.pace >= 1 && o.pace <= morvane::record::kMaxVideoPace, "--pace out of range");
  Expect(o.fps >= 1 && o.fps <= morvane::record::kMaxFps, "--fps out of range");
  Expect(o.videoWidth >= morvane::record::kMinVideoSide &&
             o.videoWidth <= morvane::record::kMaxVideoWidth &&
             o.videoHeight >= morvane::record::kMinVideoSide &&
             o.videoHeight <= morvane::record::kMaxVideoHeight,
         "--size out of range");
  // VideoFormatFor has to fill this in before NeedsEvenSize reads it. Without a video path both
  // checks stop at their first operand and the format is not used.
  morvane::host::VideoFormat format{};
  Expect(o.videoPath.empty() || morvane::host::VideoFormatFor(o.videoPath, format),
         "--video without a video's extension");
  Expect(o.videoPath.empty() || !morvane::host::NeedsEvenSize(format) ||
             (o.videoWidth % 2 == 0 && o.videoHeight % 2 == 0),
         "an odd size for 4:2:0");
  Expect(o.plotLimit != 0, "--plots 0");
  // A real plot limit excludes both output paths, while kNoPlotLimit allows either or both.
  Expect(o.plotLimit == morvane::record::kNoPlotLimit ||
             (o.statsPath.empty() && o.heatmapPath.empty()),
         "--plots beside --stats or --heatmap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // As in main, the first word is the program's name, not an argument.
  std::vector<std::string> words{"morvane-record"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      // Adjacent NULs give empty arguments: a, NUL, NUL, b becomes "a", "" and "b".
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  // A trailing NUL also yields a last empty word; only empty input gives no arguments.
  if (size > 0) words.push_back(word);
  std::vector<const char*> argv;
  // The pointers are taken once the list is complete, because a growing vector moves its strings
  // and would leave earlier pointers dangling.
  for (const std::string& w : words) argv.push_back(w.c_str());
  // The closing null follows main's convention and is not part of the count passed below.
  argv.push_back(nullptr);

  const auto result = morvane::record::ParseArguments(static_cast<int>(words.size()), argv.data());
  if (!result.ok()) {
    Expect(result.error.find('\n') == std::string::npos, "a message of more than one line");
    Expect(MentionsAFlagOrTheArgument(result.error), "a message that names no flag");
  } else if (!result.options.help && !result.options.version) {
    // A request for help or the version is exempt from the range rules.
    ExpectInRange(result.options);
  }
  return 0;
}
