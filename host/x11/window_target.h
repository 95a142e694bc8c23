// Which X window the screensaver draws on: one of its own, the one a screensaver daemon names in
// XSCREENSAVER_WINDOW (else the root window) for --root, or one given by its id.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane::host {

enum class TargetKind : std::uint8_t { kOwnWindow, kRoot, kWindowId };

struct WindowTarget {
  TargetKind kind = TargetKind::kOwnWindow;
  std::uint32_t id = 0;  // for kWindowId
  friend bool operator==(const WindowTarget&, const WindowTarget&) = default;
};

// "12345" or "0x3a00007": a window id, decimal or hexadecimal, not 0 and within X's 29 bits.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// --root: the window `screensaverWindow` (XSCREENSAVER_WINDOW, null or empty when unset) names,
// else the root window. Nothing when the variable is set to something that is no window id.
std::optional<WindowTarget> RootTarget(const char* screensaverWindow);

}  // namespace morvane::host
