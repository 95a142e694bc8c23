// The host's own keyboard handling, as far as the keyboard watch reads it: the shift state built
// from the codes that reach the host, as they came (the watch passes a code on unchanged, and a
// swallowed code never arrives). As the PC kept it before keyboards had a right Ctrl and Alt: one
// Ctrl and one Alt, the two Shifts apart, a prefix byte aside (so the Pause key's E1 1D is Ctrl,
// and a prefix whose code the watch swallowed changes nothing).
#pragma once

#include <cstdint>

#include "frame/keyboard_watch.h"

namespace morvane::host {

class HostShiftState {
 public:
  void Receive(std::uint8_t code);
  frame::ShiftState shift() const;

 private:
  std::uint8_t held_ = 0;  // one bit a key
};

}  // namespace morvane::host
