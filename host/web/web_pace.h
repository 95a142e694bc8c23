// The page's pace: the window's presets, kept by the page's clock. The walk is suspended when its
// budget is spent ahead of time, and at least every few milliseconds when unpaced, so that the
// page never stops answering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/view/pace.h"

namespace morvane::host {

class WebPacer {
 public:
  // Unpaced, the walk gives the page its turn after this long.
  static constexpr double kSliceMs = 8.0;
  // Paced, a budget for each picture the page shows (page.js shows at most as many a second): in
  // a browser without a GPU each picture costs a few milliseconds of the renderer's and the
  // compositor's time, whatever changed.
  static constexpr std::uint64_t kPicturesPerSecond = 12;

  // The budget is spent at `nowMs`: how long to suspend the walk (0: not at all, negative: only
  // for a turn of the event loop), and the next budget.
  struct Wait {
    double ms = 0.0;
    std::uint64_t budget = 0;
  };
  Wait Spent(double nowMs);
  std::uint64_t FirstBudget() { return schedule_.FirstBudget(index_); }

  void Step(int delta);
  // Preset `index` (the last one beyond the end).
  void Select(std::size_t index) {
    index_ = index < kPacePresets.size() ? index : kPacePresets.size() - 1;
  }
  std::size_t index() const { return index_; }
  const PacePreset& preset() const { return kPacePresets[index_]; }
  std::uint64_t plotted() const { return schedule_.plotted(); }

 private:
  std::size_t index_ = kDefaultPace;
  PaceSchedule schedule_{kPicturesPerSecond};
  double lastYieldMs_ = 0.0;
};

}  // namespace morvane::host
