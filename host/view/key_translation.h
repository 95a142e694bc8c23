// SDL key events to the set-1 scan codes a PC keyboard sends, prefixes included. The keyboard
// itself picks a sequence by the keys held (Ctrl with Pause sends the break key's codes); the
// shift state the watch reads is the host's, kept from the codes (HostShiftState). Nothing beyond
// this file sees an SDL key type.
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

// At most six codes: the Pause key's E1 1D 45 E1 9D C5.
struct ScanSequence {
  std::array<std::uint8_t, 6> codes{};
  std::size_t size = 0;

  void Push(std::uint8_t code) { codes[size++] = code; }
  const std::uint8_t* begin() const { return codes.data(); }
  const std::uint8_t* end() const { return codes.data() + size; }
};

// The key's entry in the usage table: SDL scancodes are USB usage IDs.
Set1Key Set1KeyFor(SDL_Scancode scancode);

// Keeps which keys were pressed as the break or pause key, so that their releases send nothing.
class KeyTranslator {
 public:
  // One key event: pressed (auto-repeat included) or released, with the keys held as the event's
  // modifiers tell.
  ScanSequence Translate(SDL_Scancode scancode, bool pressed, std::uint16_t mod);

 private:
  std::bitset<SDL_NUM_SCANCODES> silentRelease_{};
};

// The keys that stand in for Pause and Ctrl+Pause on keyboards without them.
inline constexpr SDL_Scancode kAlternativeBreak = SDL_SCANCODE_F9;   // with Ctrl: Ctrl+Break
inline constexpr SDL_Scancode kAlternativePause = SDL_SCANCODE_F10;  // with Ctrl: Ctrl+Num Lock

}  // namespace morvane::host
