// The view host's own keys, which the program never sees: one table, keyed by the key's USB usage
// and the modifiers held, for every surface (a driver without full screen leaves that one out).
// The first entry whose key it is and whose modifiers are held acts. The recording is Ctrl+Alt+F5
// or Ctrl+Shift+F5 (X servers keep Ctrl+Alt+F5, which their default keymap makes a switch to
// another virtual terminal, from every window).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/view/key_event.h"

namespace morvane::host {

enum class HostAction : std::uint8_t {
  kFullScreen,
  kAspect,  // 4:3 picture or square pixels
  kSlower,
  kFaster,
  kScreenshot,
  kRecording,
};
// The actions' names, in the order of HostAction (for the page).
inline constexpr std::array<std::string_view, 6> kHostActionNames = {
    "fullScreen", "aspect", "slower", "faster", "screenshot", "recording"};

// Which modifiers an entry needs held.
enum class HostModifiers : std::uint8_t {
  kAlt,        // Alt without Ctrl
  kCtrl,       // Ctrl without Alt
  kCtrlAlone,  // Ctrl without Alt or Shift
  kCtrlWithAltOrShift,
};

struct HostKeyBinding {
  HostModifiers modifiers;
  std::uint16_t usage;
  HostAction action;
  bool repeats;  // auto-repeat acts again
};

inline constexpr std::array<HostKeyBinding, 7> kHostKeys = {{
    {HostModifiers::kAlt, 0x28, HostAction::kFullScreen, false},                // Enter
    {HostModifiers::kAlt, 0x58, HostAction::kFullScreen, false},                // keypad Enter
    {HostModifiers::kCtrl, 0x40, HostAction::kAspect, false},                   // F7
    {HostModifiers::kCtrl, 0x44, HostAction::kSlower, true},                    // F11
    {HostModifiers::kCtrl, 0x45, HostAction::kFaster, true},                    // F12
    {HostModifiers::kCtrlAlone, 0x3E, HostAction::kScreenshot, false},          // F5
    {HostModifiers::kCtrlWithAltOrShift, 0x3E, HostAction::kRecording, false},  // F5
}};

constexpr bool HostModifiersHeld(HostModifiers needed, std::uint8_t modifiers) {
  const bool ctrl = (modifiers & modifier::kCtrl) != 0;
  const bool alt = (modifiers & modifier::kAlt) != 0;
  const bool shift = (modifiers & modifier::kShift) != 0;
  switch (needed) {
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

// The entry a key press acts on, or null.
constexpr const HostKeyBinding* FindHostKey(std::uint16_t usage, std::uint8_t modifiers) {
  for (const HostKeyBinding& entry : kHostKeys) {
    if (entry.usage == usage && HostModifiersHeld(entry.modifiers, modifiers)) return &entry;
  }
  return nullptr;
}

// What ends a hold (a replay held at its picture): a key other than a modifier pressed and
// reaching the program, that is, not one of the host's own keys.
constexpr bool EndsHold(const KeyEvent& key) {
  return key.pressed && !IsModifierKey(key.usage);
}

}  // namespace morvane::host
