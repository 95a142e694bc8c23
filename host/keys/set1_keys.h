// The PC keyboard's keys by USB HID usage ID (keyboard page 0x07, the numbers SDL_Scancode and
// the web's KeyboardEvent.code stand for): their set-1 make codes.
#pragma once

#include <array>
#include <cstdint>

#include "frame/keyboard_watch.h"

namespace morvane::host {

// The set-1 make code of a key and whether it is sent after the E0 prefix; code 0 when the PC
// keyboard has no such key.
struct Set1Key {
  std::uint8_t code = 0;
  bool extended = false;
  friend bool operator==(const Set1Key&, const Set1Key&) = default;
};

// Pause has no entry: it sends a sequence of its own (E1 1D 45 E1 9D C5, or E0 46 E0 C6 with Ctrl).
Set1Key Set1KeyForUsage(std::uint16_t usage);
// The other way, for window systems that give the set-1 code (Windows): the usage of the key that
// sends `key`, or 0. Of the two keys that share 2B, backslash (0x31).
std::uint16_t UsageForSet1Key(Set1Key key);

// The break key (Ctrl+Pause): E0 46 E0 C6, sent while Ctrl is held.
inline constexpr std::array<std::uint8_t, 4> kBreakKeyCodes{
    frame::scan::kPrefixE0, frame::scan::kScrollLock, frame::scan::kPrefixE0,
    frame::scan::kScrollLock | frame::scan::kReleaseBit};
// The break key's codes, each with Ctrl held whatever the keys held: `feed(code, shift)` for each,
// in order. How a host presses the break for the user (SIGINT, the window's close, the record
// tool's end of run); async-signal-safe when `feed` is.
template <typename Feed>
void FeedBreakKey(Feed&& feed) {
  const frame::ShiftState ctrl{true, false, false};
  for (const std::uint8_t code : kBreakKeyCodes) feed(code, ctrl);
}

// Pause: Ctrl and Num Lock after E1 prefixes, E1 1D 45 E1 9D C5.
inline constexpr std::array<std::uint8_t, 6> kPauseKeyCodes{
    frame::scan::kPrefixE1,
    frame::scan::kCtrl,
    frame::scan::kNumLock,
    frame::scan::kPrefixE1,
    frame::scan::kCtrl | frame::scan::kReleaseBit,
    frame::scan::kNumLock | frame::scan::kReleaseBit};

}  // namespace morvane::host
