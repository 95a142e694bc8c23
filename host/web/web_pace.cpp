/*
 * Turns the schedule's answer to a spent budget into the page's wait, forcing an event-loop turn
 * once kSliceMs passes without one.
 */
#include "host/web/web_pace.h"

namespace morvane::host {

WebPacer::Wait WebPacer::Spent(double nowMs) {
  const PaceSchedule::Due due = schedule_.Spent(index_, nowMs);
  Wait wait{due.waitMs, due.budget};
  if (wait.ms == 0.0 && nowMs - lastYieldMs_ >= kSliceMs) wait.ms = -1.0;
  if (wait.ms != 0.0) lastYieldMs_ = nowMs;
  return wait;
}

void WebPacer::Step(int delta) {
  index_ = SteppedPace(index_, delta);
}

}  // namespace morvane::host
