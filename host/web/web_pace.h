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
  // Paced, a budget for each picture the page shows (page.js shows at most as many a second). The
  // page chooses the rate from how the browser renders: with a GPU as many as the window shows;
  // without one each picture costs a few milliseconds of the renderer's and the compositor's
  // time, whatever changed, so fewer.
  static constexpr std::uint64_t kSoftwarePicturesPerSecond = 12;
  static constexpr std::uint64_t kGpuPicturesPerSecond = 60;
  static constexpr std::uint64_t kMaxPicturesPerSecond = 240;

  // `picturesPerSecond` from 1 to kMaxPicturesPerSecond; any other gives the software rate.
  explicit WebPacer(std::uint64_t picturesPerSecond = kSoftwarePicturesPerSecond)
      : picturesPerSecond_(ValidRate(picturesPerSecond)), schedule_{picturesPerSecond_} {}

  // The budget is spent at `nowMs`: how long to suspend the walk (0: not at all, negative: only
  // for a turn of the event loop), and the next budget. `unpaced`: as fast as the page allows,
  // whatever the preset (a replay on its way to its picture); the pace then starts afresh.
  struct Wait {
    double ms = 0.0;
    std::uint64_t budget = 0;
  };
  Wait Spent(double nowMs, bool unpaced = false);
  std::uint64_t FirstBudget(bool unpaced = false) {
    return unpaced ? schedule_.FirstBudgetAt(0) : schedule_.FirstBudget(index_);
  }

  void Step(int delta);
  // Preset `index` (the last one beyond the end).
  void Select(std::size_t index) {
    index_ = index < kPacePresets.size() ? index : kPacePresets.size() - 1;
  }
  std::size_t index() const { return index_; }
  const PacePreset& preset() const { return kPacePresets[index_]; }
  std::uint64_t plotted() const { return schedule_.plotted(); }
  std::uint64_t picturesPerSecond() const { return picturesPerSecond_; }

 private:
  static constexpr std::uint64_t ValidRate(std::uint64_t rate) {
    return rate >= 1 && rate <= kMaxPicturesPerSecond ? rate : kSoftwarePicturesPerSecond;
  }

  std::size_t index_ = kDefaultPace;
  std::uint64_t picturesPerSecond_;
  PaceSchedule schedule_;
  double lastYieldMs_ = 0.0;
};

}  // namespace morvane::host
