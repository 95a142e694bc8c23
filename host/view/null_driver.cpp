#include "host/view/null_driver.h"

#include <chrono>
#include <thread>

namespace morvane::host {

// A queued key comes at once; with none, a timed wait passes and a wait for ever is a wake-up.
bool NullDriver::TakeEvents(DriverEvents& events, int timeoutMs, int) {
  if (!keys_.empty()) {
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    events.OnKey(key);
    return true;
  }
  if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  return timeoutMs < 0;
}

}  // namespace morvane::host
