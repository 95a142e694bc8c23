/*
 * Holds the pace rules: titles, parsing, stepping between presets and the schedule that says how
 * long to wait. The schedule counts a batch as plotted only when the next call reports it spent.
 */
#include "host/view/pace.h"

namespace morvane::host {

std::string PaceTitle(const PacePreset& preset) {
  std::string title = "Morvane - ";
  title += preset.name;
  if (preset.pointsPerSecond != 0) title += " points/s";
  return title;
}

std::optional<std::uint64_t> ParsePace(std::string_view text) {
  constexpr std::uint64_t kFastest = 100'000'000;
  if (text == "max") return 0;
  // Nine digits are enough for kFastest and cannot overflow the sum.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint64_t rate = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    rate = rate * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (rate == 0 || rate > kFastest) return std::nullopt;
  return rate;
}

std::size_t SteppedPace(std::size_t index, int delta) {
  const auto last = static_cast<int>(kPacePresets.size()) - 1;
  int next = static_cast<int>(index) + delta;
  if (next < 0) next = 0;
  if (next > last) next = last;
  return static_cast<std::size_t>(next);
}

PaceSchedule::Due PaceSchedule::SpentAt(std::uint64_t rate, double nowMs) {
  plottedTotal_ += lastBatch_;
  if (!paced_ || rate != pacedRate_) {
    paced_ = true;
    pacedRate_ = rate;
    startMs_ = nowMs;
    plotted_ = 0;
  } else {
    plotted_ += lastBatch_;
  }
  lastBatch_ = BatchFor(rate, refreshes_);
  Due due{0.0, lastBatch_};
  if (rate == 0) return due;
  // Measured from the start, so rounding does not build up: at 6000 points/s, 100 points are due
  // 16.7 ms after startMs_, and a call at 10 ms waits 6.7.
  const double dueMs =
      startMs_ + 1000.0 * static_cast<double>(plotted_) / static_cast<double>(rate);
  if (nowMs > dueMs + kMaxLagMs) {
    startMs_ = nowMs;
    plotted_ = 0;
  } else if (dueMs > nowMs) {
    due.waitMs = dueMs - nowMs;
  }
  return due;
}

}  // namespace morvane::host
