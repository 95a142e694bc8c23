#include "host/view/host_keyboard.h"

#include <chrono>

namespace morvane::host {

namespace scan = frame::scan;

void TypeAhead::Push(std::uint8_t code) {
  {
    const std::lock_guard lock(mutex_);
    if (codes_.size() >= kCapacity) return;
    codes_.push_back(code);
  }
  cv_.notify_all();
}

bool TypeAhead::Take() {
  const std::lock_guard lock(mutex_);
  if (codes_.empty()) return false;
  codes_.pop_front();
  return true;
}

void TypeAhead::Discard() {
  const std::lock_guard lock(mutex_);
  codes_.clear();
}

bool TypeAhead::Wait(int timeout_ms) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [this] { return woken_ || !codes_.empty(); });
}

void TypeAhead::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
}

void HostKeyboard::SetWatch(frame::KeyboardWatch* watch) {
  const std::lock_guard lock(watchMutex_);
  watch_ = watch;
}

void HostKeyboard::OnScanCode(std::uint8_t code) {
  Watch(code, hostShift_.shift());
}

void HostKeyboard::BreakKey() {
  for (const std::uint8_t code : kBreakKeyCodes) Watch(code, frame::ShiftState{true, false, false});
}

void HostKeyboard::Watch(std::uint8_t code, frame::ShiftState shift) {
  frame::KeyDisposition disposition = frame::KeyDisposition::kPass;
  {
    const std::lock_guard lock(watchMutex_);
    if (watch_ != nullptr) disposition = watch_->OnScanCode(code, shift);
  }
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
  prefix_ = 0;
  if (MakesKeystroke(prefix, code)) typeAhead_.Push(code);
}

}  // namespace morvane::host
