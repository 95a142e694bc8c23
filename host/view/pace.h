// How fast the window and the page show the walk: the walker never waits, the host sleeps when the
// plot budget is spent so that the points appear at the chosen rate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::host {

struct PacePreset {
  std::string_view name;
  std::uint64_t pointsPerSecond = 0;  // 0: unpaced
};

inline constexpr std::array<PacePreset, 8> kPacePresets = {{
    {"60", 60},
    {"600", 600},
    {"2000", 2000},
    {"6000", 6000},  // a period machine
    {"20000", 20000},
    {"60000", 60000},
    {"600000", 600000},
    {"max", 0},
}};
inline constexpr std::size_t kDefaultPace = 3;

// Plots between two budget calls: about one refresh's worth, so the walk moves smoothly.
constexpr std::uint64_t BatchFor(std::uint64_t pointsPerSecond, std::uint64_t refreshes = 60) {
  if (pointsPerSecond == 0) return 1 << 16;  // unpaced: still look at the preset now and then
  const std::uint64_t batch = pointsPerSecond / refreshes;
  return batch == 0 ? 1 : batch;
}

// The title of the window and of the page: "Morvane - 6000 points/s", "Morvane - max".
std::string PaceTitle(const PacePreset& preset);

// A pace as the user writes it: a preset's name ("6000", "max"), or points a second from 1 to
// 100,000,000; 0 for max. Nothing when it is neither.
std::optional<std::uint64_t> ParsePace(std::string_view text);

// The preset `delta` places from `index`, within the presets.
std::size_t SteppedPace(std::size_t index, int delta);

// When the points plotted so far are due, at each preset's rate: the schedule the window's and the
// page's pacers keep, on a clock in milliseconds of their own. A change of preset starts it afresh,
// and so does falling further behind than kMaxLagMs (a pause, a stall): it does not catch up.
class PaceSchedule {
 public:
  static constexpr double kMaxLagMs = 100.0;

  // A budget for each of `refreshes` a second.
  explicit PaceSchedule(std::uint64_t refreshes = 60) : refreshes_(refreshes) {}

  // The budget is spent at `nowMs` with preset `index` in force: how long until the points plotted
  // so far are due (0 when they are, or unpaced), and the next budget.
  struct Due {
    double waitMs = 0.0;
    std::uint64_t budget = 0;
  };
  Due Spent(std::size_t index, double nowMs) {
    return SpentAt(kPacePresets[index].pointsPerSecond, nowMs);
  }
  std::uint64_t FirstBudget(std::size_t index) {
    return FirstBudgetAt(kPacePresets[index].pointsPerSecond);
  }
  // The same at any rate in points a second (0: unpaced); a change of rate starts afresh.
  Due SpentAt(std::uint64_t pointsPerSecond, double nowMs);
  std::uint64_t FirstBudgetAt(std::uint64_t pointsPerSecond) {
    lastBatch_ = BatchFor(pointsPerSecond, refreshes_);
    return lastBatch_;
  }
  // Points plotted so far, to within the budget being spent now.
  std::uint64_t plotted() const { return plottedTotal_; }

 private:
  std::uint64_t refreshes_;
  bool paced_ = false;  // a rate is in force
  std::uint64_t pacedRate_ = 0;
  double startMs_ = 0.0;
  std::uint64_t plotted_ = 0;
  std::uint64_t lastBatch_ = 0;
  std::uint64_t plottedTotal_ = 0;
};

}  // namespace morvane::host
