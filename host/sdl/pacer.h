// The window's pace: the presets' schedule on the steady clock; the walk thread sleeps when the
// plot budget is spent ahead of time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "host/view/pace.h"

namespace morvane::host {

class Pacer {
 public:
  // The walk thread, when the surface's plot budget is spent: sleeps as needed, returns the next
  // budget.
  std::uint64_t Spent();
  // Before the walk starts: its first budget.
  std::uint64_t FirstBudget() { return schedule_.FirstBudget(kDefaultPace); }

  // Any thread.
  void Step(int delta) {
    index_.store(SteppedPace(index_.load(std::memory_order_relaxed), delta),
                 std::memory_order_relaxed);
  }
  const PacePreset& preset() const { return kPacePresets[index_.load(std::memory_order_relaxed)]; }
  // Points plotted so far, to within the budget being spent now.
  std::uint64_t plotted() const { return plottedTotal_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> index_{kDefaultPace};
  // The walk thread only.
  PaceSchedule schedule_;
  const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> plottedTotal_{0};  // written by the walk thread only
};

}  // namespace morvane::host
