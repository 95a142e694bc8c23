#include "host/x11/window_target.h"

#include <charconv>

namespace morvane::host {

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  // from_chars takes no sign, no space and no second prefix, and stops at the first other
  // character: what it leaves is refused.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // X resource ids have 29 bits; 0 is no window.
  constexpr std::uint64_t kLargestId = (std::uint64_t{1} << 29) - 1;
  if (value == 0 || value > kLargestId) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<WindowTarget> RootTarget(const char* screensaverWindow) {
  if (screensaverWindow == nullptr || screensaverWindow[0] == '\0') {
    return WindowTarget{TargetKind::kRoot, 0};
  }
  const std::optional<std::uint32_t> id = ParseWindowId(screensaverWindow);
  if (!id) return std::nullopt;
  return WindowTarget{TargetKind::kWindowId, *id};
}

}  // namespace morvane::host
