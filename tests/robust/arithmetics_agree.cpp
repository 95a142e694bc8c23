// Runs the record tool's walk for STEPS steps on the x87 and on the software arithmetic and
// compares them: every plot (its line, world position's bits, colour, pixel and whether it was
// drawn) folded into a digest, with a checkpoint every 2^20 plots to name where they part; the
// raster; and the clock's reads. The same runs without watching the plots (the quiet steps) must
// leave the same raster too. With DIGEST (16 hexadecimal digits), the plots' digest must be it:
// on a processor without an x87 that is all the software run is compared with, and without
// DIGEST there the comparison is skipped (exit 77). Exits 0 when all agree, 1 otherwise, 2 on
// bad arguments.
//   arithmetics_agree STEPS [READS_PER_TICK [TICK_CS [DIGEST]]]
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/record/walk_run.h"
#include "display/surface.h"
#include "extended/arithmetic.h"
#include "host/image/indexed_image.h"

namespace {

using morvane::extended::ArithmeticKind;

// FNV-1a over each plot's fields.
class PlotDigest : public morvane::display::PlotObserver {
 public:
  explicit PlotDigest(const morvane::frame::StatementChecker& checker) : checker_(checker) {}

  void Plotted(const morvane::display::PlotRecord& record) override {
    Fold(checker_.line());
    Fold(std::bit_cast<std::uint32_t>(record.world.x));
    Fold(std::bit_cast<std::uint32_t>(record.world.y));
    Fold(static_cast<std::uint16_t>(record.colour));
    Fold(static_cast<std::uint16_t>(record.column));
    Fold(static_cast<std::uint16_t>(record.row));
    Fold(record.drawn ? 1u : 0u);
    if ((++plots_ & kCheckpointMask) == 0) checkpoints_.push_back(digest_);
  }

  std::uint64_t digest() const { return digest_; }
  std::uint64_t plots() const { return plots_; }
  const std::vector<std::uint64_t>& checkpoints() const { return checkpoints_; }

 private:
  static constexpr std::uint64_t kCheckpointMask = (1u << 20) - 1;

  void Fold(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      digest_ = (digest_ ^ ((value >> (8 * i)) & 0xFFu)) * 0x100000001B3u;
    }
  }

  const morvane::frame::StatementChecker& checker_;
  std::uint64_t digest_ = 0xCBF29CE484222325u;
  std::uint64_t plots_ = 0;
  std::vector<std::uint64_t> checkpoints_;
};

struct Run {
  std::uint64_t digest = 0;
  std::uint64_t plots = 0;
  std::vector<std::uint64_t> checkpoints;
  std::uint64_t reads = 0;
  std::vector<std::uint8_t> raster;
  int exitCode = -1;
};

Run RunOn(const morvane::record::RunSettings& settings, bool watched) {
  morvane::record::OffScreen screen;
  morvane::record::WalkRun walk(settings, screen);
  PlotDigest digest(walk.checker());
  if (watched) walk.surface().set_observer(&digest);
  Run run;
  run.exitCode = walk.Run();
  walk.surface().set_observer(nullptr);
  run.digest = digest.digest();
  run.plots = digest.plots();
  run.checkpoints = digest.checkpoints();
  run.reads = walk.clock().reads();
  run.raster = morvane::host::RasterImage(walk.surface().raster()).pixels;
  return run;
}

bool ParseNumber(const char* text, int base, std::uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, base);
  return std::isxdigit(static_cast<unsigned char>(*text)) != 0 && *end == '\0' && errno == 0;
}

bool ParseCount(const char* text, std::uint64_t& value) {
  return *text >= '0' && *text <= '9' && ParseNumber(text, 10, value);
}

bool ParseDigest(const char* text, std::uint64_t& value) {
  return std::strlen(text) == 16 && ParseNumber(text, 16, value);
}

// The exit code that tells CTest a test was skipped.
constexpr int kSkipped = 77;

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t steps = 0;
  std::uint64_t readsPerTick = 1;
  std::uint64_t tickCs = 1;
  std::uint64_t expected = 0;
  if (argc < 2 || argc > 5 || !ParseCount(argv[1], steps) ||
      (argc > 2 && (!ParseCount(argv[2], readsPerTick) || readsPerTick == 0)) ||
      (argc > 3 && (!ParseCount(argv[3], tickCs) || tickCs >= 8640000)) ||
      (argc > 4 && !ParseDigest(argv[4], expected))) {
    std::fputs("usage: arithmetics_agree STEPS [READS_PER_TICK [TICK_CS [DIGEST]]]\n", stderr);
    return 2;
  }
  const bool haveDigest = argc > 4;
  // Where the x87 cannot run, asking for it runs the software arithmetic again.
  const bool haveX87 = morvane::extended::Usable(ArithmeticKind::kX87) == ArithmeticKind::kX87;
  if (!haveX87 && !haveDigest) {
    std::puts("no x87 on this processor and no digest given: the comparison is skipped");
    return kSkipped;
  }
  morvane::record::RunSettings settings{steps, 12 * 360000, readsPerTick,
                                        static_cast<std::uint32_t>(tickCs),
                                        ArithmeticKind::kSoftware};
  const Run software = RunOn(settings, true);
  const Run quiet = RunOn(settings, false);
  Run x87 = software;
  if (haveX87) {
    settings.arithmetic = ArithmeticKind::kX87;
    x87 = RunOn(settings, true);
  } else {
    std::puts("no x87 on this processor: the software run is compared with the digest given");
  }

  bool agree = true;
  auto expect = [&agree](bool holds, const std::string& what) {
    if (!holds) {
      std::fprintf(stderr, "arithmetics_agree: %s\n", what.c_str());
      agree = false;
    }
  };
  expect(x87.exitCode == 0 && software.exitCode == 0 && quiet.exitCode == 0,
         "a run did not end with exit code 0");
  expect(x87.plots == software.plots, "plot counts differ: " + std::to_string(x87.plots) +
                                          " on the x87, " + std::to_string(software.plots) +
                                          " on the software arithmetic");
  for (std::size_t i = 0; i < x87.checkpoints.size() && i < software.checkpoints.size(); ++i) {
    if (x87.checkpoints[i] != software.checkpoints[i]) {
      expect(false, "the plots part between plot " + std::to_string(i << 20) + " and " +
                        std::to_string((i + 1) << 20));
      break;
    }
  }
  expect(x87.digest == software.digest, "the plots' digests differ");
  expect(x87.reads == software.reads && software.reads == quiet.reads, "clock reads differ");
  expect(x87.raster == software.raster, "the rasters differ between the arithmetics");
  expect(software.raster == quiet.raster, "the quiet steps' raster differs");
  if (haveDigest) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(software.digest));
    expect(software.digest == expected,
           std::string("the plots' digest is ") + digits + ", not " + argv[4]);
  }
  std::printf("%llu steps, %llu plots, %llu clock reads: %s (digest %016llx)\n",
              static_cast<unsigned long long>(steps), static_cast<unsigned long long>(x87.plots),
              static_cast<unsigned long long>(x87.reads),
              !agree    ? "DIFFERENT"
              : haveX87 ? "the same on both"
                        : "the software run as expected",
              static_cast<unsigned long long>(x87.digest));
  return agree ? 0 : 1;
}
