#include "host/web/web_pace.h"

namespace morvane::host {

std::string PageTitle(const PacePreset& preset) {
  std::string title = kPageTitle;
  title += " - ";
  title += preset.name;
  if (preset.pointsPerSecond != 0) title += " points/s";
  return title;
}

WebPacer::Wait WebPacer::Spent(double nowMs) {
  const std::uint64_t rate = kPacePresets[index_].pointsPerSecond;
  plottedTotal_ += lastBatch_;
  if (index_ != pacedIndex_) {
    pacedIndex_ = index_;
    startMs_ = nowMs;
    plotted_ = 0;
  } else {
    plotted_ += lastBatch_;
  }
  lastBatch_ = BatchFor(rate);
  Wait wait{0.0, lastBatch_};
  if (rate == 0) {
    if (nowMs - lastYieldMs_ >= kSliceMs) {
      lastYieldMs_ = nowMs;
      wait.ms = -1.0;
    }
    return wait;
  }
  const double dueMs =
      startMs_ + 1000.0 * static_cast<double>(plotted_) / static_cast<double>(rate);
  if (nowMs > dueMs + kMaxLagMs) {
    startMs_ = nowMs;
    plotted_ = 0;
  } else if (dueMs > nowMs) {
    wait.ms = dueMs - nowMs;
  }
  if (wait.ms == 0.0 && nowMs - lastYieldMs_ >= kSliceMs) wait.ms = -1.0;
  if (wait.ms != 0.0) lastYieldMs_ = nowMs;
  return wait;
}

void WebPacer::Step(int delta) {
  const auto last = static_cast<int>(kPacePresets.size()) - 1;
  int next = static_cast<int>(index_) + delta;
  if (next < 0) next = 0;
  if (next > last) next = last;
  index_ = static_cast<std::size_t>(next);
}

}  // namespace morvane::host
