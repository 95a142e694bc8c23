// The host's own keys, taken before the key translation: the keyboard watch never sees them. One
// table for the window and the page. The recording is Ctrl+Alt+F5 or Ctrl+Shift+F5 (X servers
// keep Ctrl+Alt+F5, which their default keymap makes a switch to another virtual terminal, from
// every window). The first entry whose modifiers are held and whose key it is acts.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace morvane::host {

enum class HostAction : std::uint8_t {
  kFullScreen,
  kAspect,
  kSlower,
  kFaster,
  kScreenshot,
  kRecording
};
// The actions' names, in the order of HostAction (for the page).
inline constexpr std::array<std::string_view, 6> kHostActionNames = {
    "fullScreen", "aspect", "slower", "faster", "screenshot", "recording"};

enum class HostModifiers : std::uint8_t {
  kAlt,        // Alt without Ctrl
  kCtrl,       // Ctrl without Alt
  kCtrlAlone,  // Ctrl without Alt or Shift
  kCtrlWithAltOrShift,
};

struct HostKeyBinding {
  HostModifiers modifiers;
  SDL_Scancode key;  // a USB usage ID
  HostAction action;
  bool repeats;  // auto-repeat acts again
};

inline constexpr std::array<HostKeyBinding, 7> kHostKeys = {{
    {HostModifiers::kAlt, SDL_SCANCODE_RETURN, HostAction::kFullScreen, false},
    {HostModifiers::kAlt, SDL_SCANCODE_KP_ENTER, HostAction::kFullScreen, false},
    {HostModifiers::kCtrl, SDL_SCANCODE_F7, HostAction::kAspect, false},
    {HostModifiers::kCtrl, SDL_SCANCODE_F11, HostAction::kSlower, true},
    {HostModifiers::kCtrl, SDL_SCANCODE_F12, HostAction::kFaster, true},
    {HostModifiers::kCtrlAlone, SDL_SCANCODE_F5, HostAction::kScreenshot, false},
    {HostModifiers::kCtrlWithAltOrShift, SDL_SCANCODE_F5, HostAction::kRecording, false},
}};

constexpr bool HostModifiersHeld(HostModifiers modifiers, std::uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  switch (modifiers) {
    case HostModifiers::kAlt:
      return alt && !ctrl;
    case HostModifiers::kCtrl:
      return ctrl && !alt;
    case HostModifiers::kCtrlAlone:
      return ctrl && !alt && !shift;
    case HostModifiers::kCtrlWithAltOrShift:
      return ctrl && (alt || shift);
  }
  return false;
}

// The host key pressed with the modifiers `mod` (SDL's bits), or null.
constexpr const HostKeyBinding* FindHostKey(std::uint16_t mod, SDL_Scancode key) {
  for (const HostKeyBinding& entry : kHostKeys) {
    if (entry.key == key && HostModifiersHeld(entry.modifiers, mod)) return &entry;
  }
  return nullptr;
}

}  // namespace morvane::host
