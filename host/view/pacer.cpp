#include "host/view/pacer.h"

namespace morvane::host {

Pacer::Due Pacer::Spent(Clock::time_point now, bool unpaced) {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  const PaceSchedule::Due due =
      schedule_.SpentAt(unpaced ? 0 : preset().pointsPerSecond, Milliseconds(now - epoch_).count());
  return Due{now + std::chrono::duration_cast<Clock::duration>(Milliseconds(due.waitMs)),
             due.budget};
}

void Pacer::SetRate(std::uint64_t pointsPerSecond) {
  custom_.reset();
  for (std::size_t i = 0; i < kPacePresets.size(); ++i) {
    if (kPacePresets[i].pointsPerSecond == pointsPerSecond) {
      index_ = i;
      return;
    }
  }
  customName_ = std::to_string(pointsPerSecond);
  custom_ = PacePreset{customName_, pointsPerSecond};
}

// From a rate of the user's, to the nearest preset on that side ("max" is faster than all); below
// the slowest, slower stays.
void Pacer::Step(int delta) {
  if (!custom_) {
    index_ = SteppedPace(index_, delta);
    return;
  }
  const std::uint64_t rate = custom_->pointsPerSecond;
  const std::size_t paced = kPacePresets.size() - 1;  // the presets before "max"
  if (delta > 0) {
    index_ = paced;
    for (std::size_t i = 0; i < paced; ++i) {
      if (kPacePresets[i].pointsPerSecond > rate) {
        index_ = i;
        break;
      }
    }
    custom_.reset();
    return;
  }
  for (std::size_t i = paced; i-- > 0;) {
    if (kPacePresets[i].pointsPerSecond < rate) {
      index_ = i;
      custom_.reset();
      return;
    }
  }
}

}  // namespace morvane::host
