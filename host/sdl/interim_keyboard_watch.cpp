// Until the frame's keyboard watch is built: every code goes on to the host.
#include "frame/keyboard_watch.h"

namespace morvane::frame {

WatchResult KeyboardWatch::OnScanCode(std::uint8_t code, ShiftState shift) {
  (void)shift;
  (void)keyboard_;
  (void)networkRedirector_;
  return WatchResult{KeyDisposition::kPass, code};
}

}  // namespace morvane::frame
