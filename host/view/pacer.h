// The window's pace: the presets' schedule on the steady clock. The walk runs on the window's
// thread: when the plot budget is spent ahead of time, the window waits (taking its events) until
// the points plotted so far are due.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/view/pace.h"

namespace morvane::host {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // A budget for each of `budgetsPerSecond` a second (at least 1).
  explicit Pacer(std::uint64_t budgetsPerSecond = 60)
      : schedule_(budgetsPerSecond > 0 ? budgetsPerSecond : 1) {}

  // The budget is spent at `now`: until when the points plotted so far are due (`now` when they
  // are, or unpaced), and the next budget. `unpaced`: as fast as it goes, whatever the preset (a
  // replay on its way to its picture); the pace then starts afresh.
  struct Due {
    Clock::time_point until;
    std::uint64_t budget = 0;
  };
  Due Spent(Clock::time_point now, bool unpaced = false);
  // Before the walk starts: its first budget.
  std::uint64_t FirstBudget(bool unpaced = false) {
    return schedule_.FirstBudgetAt(unpaced ? 0 : preset().pointsPerSecond);
  }

  // A rate of the user's in points a second (0: max): a preset's when it is one; the keys step
  // from it to the presets on either side.
  void SetRate(std::uint64_t pointsPerSecond);
  void Step(int delta);
  // Preset `index` (the last one beyond the end).
  void Select(std::size_t index) {
    custom_.reset();
    index_ = index < kPacePresets.size() ? index : kPacePresets.size() - 1;
  }
  std::size_t index() const { return index_; }
  const PacePreset& preset() const { return custom_ ? custom_.value() : kPacePresets[index_]; }
  // Points plotted so far, to within the budget being spent now.
  std::uint64_t plotted() const { return schedule_.plotted(); }

 private:
  std::size_t index_ = kDefaultPace;
  std::optional<PacePreset> custom_;
  std::string customName_;
  PaceSchedule schedule_;
  const Clock::time_point epoch_ = Clock::now();
};

}  // namespace morvane::host
