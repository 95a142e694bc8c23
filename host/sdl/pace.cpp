/*
 * Holds the plotting to the chosen preset's points per second. Each call of Spent counts the batch
 * handed out by the call before, sleeps until the points since start_ are due, and returns the
 * next batch. Step only stores a preset index; the next Spent sees the change and starts the count
 * afresh.
 */
#include "host/sdl/pace.h"

#include <thread>

namespace morvane::host {

std::uint64_t Pacer::Spent() {
  using std::chrono::steady_clock;
  // Further behind than this (a pause, a stall), the pace starts afresh instead of catching up.
  constexpr auto kMaxLag = std::chrono::milliseconds(100);

  const std::size_t index = index_.load(std::memory_order_relaxed);
  const std::uint64_t rate = kPacePresets[index].pointsPerSecond;
  const auto now = steady_clock::now();
  plottedTotal_.store(plottedTotal_.load(std::memory_order_relaxed) + lastBatch_,
                      std::memory_order_relaxed);
  if (index != pacedIndex_) {
    pacedIndex_ = index;
    start_ = now;
    plotted_ = 0;
  } else {
    plotted_ += lastBatch_;
  }
  lastBatch_ = BatchFor(rate);
  // Rate 0 is never waited for, and must leave before the division below.
  if (rate == 0) return lastBatch_;

  // At a rate of 10,000, 5,000 points are due half a second after start_.
  const auto due =
      start_ + std::chrono::duration_cast<steady_clock::duration>(std::chrono::duration<double>(
                   static_cast<double>(plotted_) / static_cast<double>(rate)));
  if (now > due + kMaxLag) {
    start_ = now;
    plotted_ = 0;
  } else if (due > now) {
    std::this_thread::sleep_until(due);
  }
  return lastBatch_;
}

void Pacer::Step(int delta) {
  const auto last = static_cast<int>(kPacePresets.size()) - 1;
  int next = static_cast<int>(index_.load(std::memory_order_relaxed)) + delta;
  if (next < 0) next = 0;
  if (next > last) next = last;
  index_.store(static_cast<std::size_t>(next), std::memory_order_relaxed);
}

}  // namespace morvane::host
