/*
 * Turns a spent plot budget into the next budget and the wait before it, with the schedule
 * deciding both from the clock.
 */
#include "host/web/web_pace.h"

namespace morvane::host {

WebPacer::Wait WebPacer::Spent(double nowMs, bool unpaced) {
  const PaceSchedule::Due due = schedule_.SpentAt(unpaced ? 0 : preset().pointsPerSecond, nowMs);
  Wait wait{due.waitMs, due.budget};
  // With no wait due, a turn is still given 8 ms after the last suspension: last at 92, a call at
  // 99 runs on, one at 100 yields.
  if (wait.ms == 0.0 && nowMs - lastYieldMs_ >= kSliceMs) wait.ms = -1.0;
  if (wait.ms != 0.0) lastYieldMs_ = nowMs;
  return wait;
}

void WebPacer::Step(int delta) {
  index_ = SteppedPace(index_, delta);
}

}  // namespace morvane::host
