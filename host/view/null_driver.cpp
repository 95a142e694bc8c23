#include "host/view/null_driver.h"

#include <chrono>
#include <thread>

namespace morvane::host {

// A queued event comes at once; with none, a timed wait passes and a wait for ever is a wake-up.
bool NullDriver::TakeEvents(DriverEvents& events, int timeoutMs, int) {
  if (!events_.empty()) {
    const Event event = events_.front();
    events_.pop_front();
    switch (event.kind) {
      case Kind::kKey:
        events.OnKey(event.key);
        break;
      case Kind::kHidden:
        events.OnHidden(event.hidden);
        break;
      case Kind::kBreak:
        events.OnBreak();
        break;
    }
    return true;
  }
  if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  return timeoutMs < 0;
}

}  // namespace morvane::host
