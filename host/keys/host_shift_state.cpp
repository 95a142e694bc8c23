#include "host/keys/host_shift_state.h"

namespace morvane::host {
namespace {

namespace scan = frame::scan;

// The keys HostShiftState keeps, one bit each.
enum HeldKey : std::uint8_t {
  kCtrlKey = 1 << 0,
  kAltKey = 1 << 1,
  kLeftShiftKey = 1 << 2,
  kRightShiftKey = 1 << 3,
};

// The key a make code stands for, whatever the prefix, or 0 when the host keeps nothing of it.
std::uint8_t HeldKeyOf(std::uint8_t make) {
  switch (make) {
    case scan::kCtrl:
      return kCtrlKey;
    case scan::kAlt:
      return kAltKey;
    case scan::kLeftShift:
      return kLeftShiftKey;
    case scan::kRightShift:
      return kRightShiftKey;
    default:
      return 0;
  }
}

}  // namespace

// A prefix byte is no key, and the code after one counts as it would without it.
void HostShiftState::Receive(std::uint8_t code) {
  if (code == scan::kPrefixE0 || code == scan::kPrefixE1) return;
  const std::uint8_t key = HeldKeyOf(static_cast<std::uint8_t>(code & ~scan::kReleaseBit));
  if ((code & scan::kReleaseBit) != 0) {
    held_ = static_cast<std::uint8_t>(held_ & ~key);
  } else {
    held_ = static_cast<std::uint8_t>(held_ | key);
  }
}

frame::ShiftState HostShiftState::shift() const {
  return frame::ShiftState{(held_ & kCtrlKey) != 0, (held_ & kAltKey) != 0,
                           (held_ & (kLeftShiftKey | kRightShiftKey)) != 0};
}

}  // namespace morvane::host
