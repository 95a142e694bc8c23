// The host's side of the window's keyboard: each scan code goes to the keyboard watch first, and
// what it passes on reaches the host's own handling, which keeps the shift state and the
// type-ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "frame/keyboard_watch.h"
#include "host/keys/host_shift_state.h"
#include "host/keys/set1_keys.h"

namespace morvane::host {

// Keystrokes waiting to be read, as the PC's keyboard buffer holds them.
class TypeAhead {
 public:
  static constexpr std::size_t kCapacity = 15;  // a full buffer drops the keystroke

  void Push(std::uint8_t code) {
    if (codes_.size() < kCapacity) codes_.push_back(code);
  }
  bool Take() {
    if (codes_.empty()) return false;
    codes_.pop_front();
    return true;
  }
  void Discard() { codes_.clear(); }

 private:
  std::deque<std::uint8_t> codes_;
};

// The PC's keyboard handling: every code goes to the watch first, with the shift state the host
// keeps; what the watch passes on reaches the host, which keeps the shift state and the type-ahead.
// The window's (or the page's) thread only.
class HostKeyboard {
 public:
  void SetWatch(frame::KeyboardWatch* watch);
  // One scan code from the keyboard.
  void OnScanCode(std::uint8_t code);
  // The break key's codes with Ctrl held, whatever the host's shift state (the window's close
  // button).
  void BreakKey();
  TypeAhead& typeAhead() { return typeAhead_; }
  HostShiftState hostShiftState() const { return hostShift_; }

  // Whether the host makes a keystroke of a make code: modifiers and lock keys make none.
  static bool MakesKeystroke(std::uint8_t prefix, std::uint8_t code);

 private:
  void Watch(std::uint8_t code, frame::ShiftState shift);
  void HostHandles(std::uint8_t code);

  frame::KeyboardWatch* watch_ = nullptr;
  std::uint8_t prefix_ = 0;
  HostShiftState hostShift_;
  TypeAhead typeAhead_;
};

}  // namespace morvane::host
