// morvane-icon: the program's icon, drawn from a recorded run. Of the walkers of a run of two
// million steps, the one that lived longest is drawn inside the circle the walkers are launched
// from: its head's path in the colours of the walker's own trail, oldest blue to newest yellow,
// around the white seed point.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/record/walk_run.h"
#include "display/palette.h"
#include "host/image/output_file.h"
#include "host/image/png_file.h"

namespace {

using namespace morvane;

constexpr int kExitCannotWrite = 1;
constexpr int kExitBadArguments = 2;
constexpr int kMinSize = 16;
constexpr int kMaxSize = 1024;
constexpr std::uint64_t kSteps = 2'000'000;
constexpr std::uint16_t kLaunchLine = 30;
constexpr std::int16_t kHeadColour = 14;

// The seed point's pixel and the circle's half extent in pixels: radius 100 in the world window
// of 318 x 199 units across 640 x 350 pixels.
constexpr double kCentreColumn = 199.0;
constexpr double kCentreRow = 175.0;
constexpr double kRadiusColumns = 100.0 * 640.0 / 318.0;
constexpr double kRadiusRows = 100.0 * 350.0 / 199.0;

// Oldest to newest: the trail's colours from its tail to the head.
constexpr std::array<display::ColourIndex, 5> kRamp = {
    display::ColourIndex{1}, display::ColourIndex{9}, display::ColourIndex{10},
    display::ColourIndex{12}, display::ColourIndex{14}};

struct Pixel {
  std::int16_t column;
  std::int16_t row;
};

// The head's pixels of each walker; keeps those of the walker with the most steps.
class LongestWalker : public display::PlotObserver {
 public:
  explicit LongestWalker(const frame::StatementChecker& checker) : checker_(checker) {}
  void Plotted(const display::PlotRecord& record) override {
    if (record.colour != kHeadColour || !record.drawn) return;
    if (checker_.line() == kLaunchLine) {
      if (current_.size() > longest_.size()) longest_.swap(current_);
      current_.clear();
    }
    current_.push_back({record.column, record.row});
  }
  const std::vector<Pixel>& longest() {
    if (current_.size() > longest_.size()) longest_.swap(current_);
    return longest_;
  }

 private:
  const frame::StatementChecker& checker_;
  std::vector<Pixel> current_;
  std::vector<Pixel> longest_;
};

host::RgbImage DrawIcon(const std::vector<Pixel>& path, int size) {
  host::RgbImage image(size, size);  // black
  const double half = size / 2.0;
  if (size >= 32) {
    // The launch circle, faint.
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const double r = std::hypot(x + 0.5 - half, y + 0.5 - half);
        if (std::abs(r - (half - 1.0)) < 0.5)
          image.Set(x, y, display::PaletteRgb(display::ColourIndex{1}));
      }
    }
  }
  // Each step a line from the head's last pixel, a pen of about a hundredth of the icon.
  const int pen = std::max(1, size / 100);
  const auto at = [&](const Pixel& pixel) {
    const double x = (pixel.column - kCentreColumn + kRadiusColumns) / (2.0 * kRadiusColumns);
    const double y = (pixel.row - kCentreRow + kRadiusRows) / (2.0 * kRadiusRows);
    return std::array<double, 2>{x * size, y * size};
  };
  for (std::size_t k = 0; k < path.size(); ++k) {
    const display::Rgb colour = display::PaletteRgb(kRamp[k * kRamp.size() / path.size()]);
    const std::array<double, 2> to = at(path[k]);
    const std::array<double, 2> from = at(path[k == 0 ? 0 : k - 1]);
    for (int t = 0; t <= 8; ++t) {
      const double x = from[0] + (to[0] - from[0]) * t / 8.0;
      const double y = from[1] + (to[1] - from[1]) * t / 8.0;
      for (int dy = 0; dy < pen; ++dy) {
        for (int dx = 0; dx < pen; ++dx) {
          image.Set(std::clamp(static_cast<int>(x) + dx - pen / 2, 0, size - 1),
                    std::clamp(static_cast<int>(y) + dy - pen / 2, 0, size - 1), colour);
        }
      }
    }
  }
  // The seed point: a dot of about a twentieth of the icon, at least one pixel.
  const int dot = std::max(1, size / 20);
  const int from = (size - dot) / 2;
  for (int y = from; y < from + dot; ++y) {
    for (int x = from; x < from + dot; ++x)
      image.Set(x, y, display::PaletteRgb(display::ColourIndex{15}));
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf(
        "Usage: morvane-icon SIZE FILE\n"
        "Writes the program's icon, SIZE x SIZE pixels (%d to %d), as an RGB PNG to FILE: the\n"
        "longest-lived walker of a recorded run of %llu steps, its path in the trail's colours\n"
        "from oldest to newest, inside its launch circle around the white seed point.\n",
        kMinSize, kMaxSize, static_cast<unsigned long long>(kSteps));
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "morvane-icon: expected SIZE FILE (see morvane-icon --help)\n");
    return kExitBadArguments;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || size < kMinSize || size > kMaxSize) {
    std::fprintf(stderr, "morvane-icon: SIZE '%s' is not a whole number from %d to %d\n", argv[1],
                 kMinSize, kMaxSize);
    return kExitBadArguments;
  }

  record::RunSettings settings;
  settings.steps = kSteps;
  record::OffScreen screen;
  record::WalkRun run(settings, screen);
  LongestWalker walker(run.checker());
  run.surface().set_observer(&walker);
  run.Run();
  run.surface().set_observer(nullptr);

  const host::RgbImage icon = DrawIcon(walker.longest(), static_cast<int>(size));
  std::vector<unsigned char> png;
  std::string error;
  host::OutputFile file;
  if (!host::EncodePng(icon, png, error) || !file.Open(argv[2]) ||
      !file.Write(png.data(), png.size()) || !file.Finish() || !file.Commit()) {
    std::fprintf(stderr, "morvane-icon: %s\n",
                 error.empty() ? file.error().c_str() : error.c_str());
    return kExitCannotWrite;
  }
  return 0;
}
