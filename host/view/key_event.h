// One key event as every driver hands it to the view host: the key's USB usage ID (keyboard page
// 0x07: SDL's scancodes, the web's KeyboardEvent.code, the terminal's key reader), pressed or
// released, auto-repeat, and the modifiers held, as neutral bits.
#pragma once

#include <cstdint>

namespace morvane::host {

namespace modifier {
inline constexpr std::uint8_t kCtrl = 1;
inline constexpr std::uint8_t kShift = 2;
inline constexpr std::uint8_t kAlt = 4;
inline constexpr std::uint8_t kGui = 8;
}  // namespace modifier

struct KeyEvent {
  std::uint16_t usage = 0;
  bool pressed = true;
  bool repeat = false;  // an auto-repeated press
  std::uint8_t modifiers = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Left Ctrl to right GUI: the modifier keys themselves.
constexpr bool IsModifierKey(std::uint16_t usage) {
  return usage >= 0xE0 && usage <= 0xE7;
}

}  // namespace morvane::host
