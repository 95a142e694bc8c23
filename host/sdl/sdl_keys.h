// SDL's key events as the view host's: SDL scancodes are USB usage IDs; its modifier bits become
// the neutral ones. Nothing beyond the SDL driver sees an SDL key type.
#pragma once

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <cstdint>

#include "host/view/key_event.h"

namespace morvane::host {

static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RGUI == 0xE7, "SDL scancodes are usage IDs");

constexpr std::uint8_t NeutralModifiers(std::uint16_t mod) {
  std::uint8_t neutral = 0;
  if ((mod & KMOD_CTRL) != 0) neutral |= modifier::kCtrl;
  if ((mod & KMOD_SHIFT) != 0) neutral |= modifier::kShift;
  if ((mod & KMOD_ALT) != 0) neutral |= modifier::kAlt;
  if ((mod & KMOD_GUI) != 0) neutral |= modifier::kGui;
  return neutral;
}

inline KeyEvent KeyEventOf(const SDL_KeyboardEvent& key) {
  return KeyEvent{static_cast<std::uint16_t>(key.keysym.scancode), key.state == SDL_PRESSED,
                  key.repeat != 0, NeutralModifiers(key.keysym.mod)};
}

}  // namespace morvane::host
