#include "host/view/pacer.h"

namespace morvane::host {

Pacer::Due Pacer::Spent(Clock::time_point now, bool unpaced) {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  const PaceSchedule::Due due =
      schedule_.SpentAt(unpaced ? 0 : preset().pointsPerSecond, Milliseconds(now - epoch_).count());
  return Due{now + std::chrono::duration_cast<Clock::duration>(Milliseconds(due.waitMs)),
             due.budget};
}

}  // namespace morvane::host
