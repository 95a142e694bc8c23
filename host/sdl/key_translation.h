// SDL key events to the set-1 scan codes a PC keyboard sends, prefixes included, each with the
// Ctrl, Alt and Shift state the host keeps. Nothing beyond this file sees an SDL key type.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "frame/keyboard_watch.h"
#include "host/keys/set1_keys.h"

namespace morvane::host {

struct ScanByte {
  std::uint8_t code = 0;
  frame::ShiftState shift{};
  friend bool operator==(const ScanByte& a, const ScanByte& b) {
    return a.code == b.code && a.shift.ctrl == b.shift.ctrl && a.shift.alt == b.shift.alt &&
           a.shift.shift == b.shift.shift;
  }
};

// At most six bytes: the Pause key's E1 1D 45 E1 9D C5.
struct ScanSequence {
  std::array<ScanByte, 6> bytes{};
  std::size_t size = 0;

  void Push(std::uint8_t code, frame::ShiftState shift) { bytes[size++] = ScanByte{code, shift}; }
  const ScanByte* begin() const { return bytes.data(); }
  const ScanByte* end() const { return bytes.data() + size; }
};

frame::ShiftState ShiftFromModifiers(std::uint16_t mod);

// The key's entry in the usage table: SDL scancodes are USB usage IDs.
Set1Key Set1KeyFor(SDL_Scancode scancode);

// Keeps which keys were pressed as the break or pause key, so that their releases send nothing.
class KeyTranslator {
 public:
  // One key event: pressed (auto-repeat included) or released, with the event's modifiers.
  ScanSequence Translate(SDL_Scancode scancode, bool pressed, std::uint16_t mod);

 private:
  std::bitset<SDL_NUM_SCANCODES> silentRelease_{};
};

// The keys that stand in for Pause and Ctrl+Pause on keyboards without them.
inline constexpr SDL_Scancode kAlternativeBreak = SDL_SCANCODE_F9;   // with Ctrl: Ctrl+Break
inline constexpr SDL_Scancode kAlternativePause = SDL_SCANCODE_F10;  // with Ctrl: Pause

}  // namespace morvane::host
