/*
 * Gives the schedule the current pace index and the milliseconds since construction, then waits
 * out its answer before returning the next budget.
 */
#include "host/sdl/pacer.h"

#include <thread>

namespace morvane::host {

std::uint64_t Pacer::Spent() {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  const auto now = std::chrono::steady_clock::now();
  const PaceSchedule::Due due =
      schedule_.Spent(index_.load(std::memory_order_relaxed), Milliseconds(now - epoch_).count());
  // Stored before the sleep, so other threads read the new total meanwhile.
  plottedTotal_.store(schedule_.plotted(), std::memory_order_relaxed);
  if (due.waitMs > 0.0) {
    // Measured from `now`, so time already used since then shortens the sleep.
    std::this_thread::sleep_until(
        now +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(Milliseconds(due.waitMs)));
  }
  return due.budget;
}

}  // namespace morvane::host
