/*
 * Offers each scan code to the watch and handles what the watch passes on, or every code when no
 * watch is set. Codes from OnScanCode and BreakKey take the same path through Watch to
 * HostHandles.
 */
#include "host/view/host_keyboard.h"

namespace morvane::host {

namespace scan = frame::scan;

void HostKeyboard::SetWatch(frame::KeyboardWatch* watch) {
  watch_ = watch;
}

void HostKeyboard::OnScanCode(std::uint8_t code) {
  // The watch gets the shift state from before this code; HostHandles updates it afterwards, and
  // only for a code passed on.
  Watch(code, hostShift_.shift());
}

void HostKeyboard::BreakKey() {
  FeedBreakKey([this](std::uint8_t code, frame::ShiftState shift) { Watch(code, shift); });
}

void HostKeyboard::Watch(std::uint8_t code, frame::ShiftState shift) {
  const frame::KeyDisposition disposition =
      watch_ != nullptr ? watch_->OnScanCode(code, shift) : frame::KeyDisposition::kPass;
  if (disposition == frame::KeyDisposition::kPass) HostHandles(code);
}

bool HostKeyboard::MakesKeystroke(std::uint8_t prefix, std::uint8_t code) {
  if ((code & scan::kReleaseBit) != 0) return false;
  if (prefix == scan::kPrefixE1) return false;  // the Pause key's Ctrl
  if (prefix == scan::kPrefixE0 && code == scan::kPrintScreen) return false;
  switch (code) {
    case scan::kCtrl:
    case scan::kLeftShift:
    case scan::kRightShift:
    case scan::kAlt:
    case scan::kCapsLock:
    case scan::kNumLock:
    case scan::kScrollLock:
      return false;
    default:
      return true;
  }
}

void HostKeyboard::HostHandles(std::uint8_t code) {
  hostShift_.Receive(code);
  if (code == scan::kPrefixE0 || code == scan::kPrefixE1) {
    prefix_ = code;
    return;
  }
  const std::uint8_t prefix = prefix_;
  // A prefix counts for one code: in E1 1D 45, 1D is dropped for its E1 and 45 as Num Lock.
  prefix_ = 0;
  if (MakesKeystroke(prefix, code)) typeAhead_.Push(code);
}

}  // namespace morvane::host
