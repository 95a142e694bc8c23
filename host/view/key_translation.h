// Key events (USB usage IDs with neutral modifier bits) to the set-1 scan codes a PC keyboard
// sends, prefixes included. The keyboard itself picks a sequence by the keys held (Ctrl with Pause
// sends the break key's codes); the shift state the watch reads is the host's, kept from the codes
// (HostShiftState).
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "frame/keyboard_watch.h"
#include "host/keys/set1_keys.h"
#include "host/view/key_event.h"

namespace morvane::host {

// At most six codes: the Pause key's E1 1D 45 E1 9D C5.
struct ScanSequence {
  std::array<std::uint8_t, 6> codes{};
  std::size_t size = 0;

  void Push(std::uint8_t code) { codes[size++] = code; }
  const std::uint8_t* begin() const { return codes.data(); }
  const std::uint8_t* end() const { return codes.data() + size; }
};

// Keeps which keys were pressed as the break or pause key, so that their releases send nothing.
class KeyTranslator {
 public:
  // One key event: pressed (auto-repeat included) or released, with the keys held as the event's
  // modifiers tell.
  ScanSequence Translate(std::uint16_t usage, bool pressed, std::uint8_t modifiers);
  ScanSequence Translate(const KeyEvent& key) {
    return Translate(key.usage, key.pressed, key.modifiers);
  }

 private:
  std::bitset<0x100> silentRelease_{};  // the keyboard page's usages
};

// The keys that stand in for Pause and Ctrl+Pause on keyboards without them.
inline constexpr std::uint16_t kAlternativeBreak = 0x42;  // F9; with Ctrl: Ctrl+Break
inline constexpr std::uint16_t kAlternativePause = 0x43;  // F10; with Ctrl: Ctrl+Num Lock
inline constexpr std::uint16_t kPauseUsage = 0x48;

}  // namespace morvane::host
