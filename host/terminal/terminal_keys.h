// The bytes a terminal sends for its keys, as key presses by USB usage ID (the key table's
// numbers) with the modifiers held: ASCII characters, control characters, and the escape sequences
// of xterm and its kin (CSI and SS3, with xterm's modifier parameter). A terminal sends no releases
// and nothing for the lock keys, Pause or Scroll Lock; Ctrl+C stands for the break key
// (Ctrl+Pause). The answers to the terminal's queries, and sequences this table does not know, are
// skipped whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::host {

namespace usage {
inline constexpr std::uint16_t kA = 0x04;
inline constexpr std::uint16_t kEnter = 0x28;
inline constexpr std::uint16_t kEscape = 0x29;
inline constexpr std::uint16_t kBackspace = 0x2A;
inline constexpr std::uint16_t kTab = 0x2B;
inline constexpr std::uint16_t kSpace = 0x2C;
inline constexpr std::uint16_t kF1 = 0x3A;
inline constexpr std::uint16_t kF5 = 0x3E;
inline constexpr std::uint16_t kF9 = 0x42;
inline constexpr std::uint16_t kF10 = 0x43;
inline constexpr std::uint16_t kF11 = 0x44;
inline constexpr std::uint16_t kF12 = 0x45;
inline constexpr std::uint16_t kPause = 0x48;
inline constexpr std::uint16_t kInsert = 0x49;
inline constexpr std::uint16_t kHome = 0x4A;
inline constexpr std::uint16_t kPageUp = 0x4B;
inline constexpr std::uint16_t kDelete = 0x4C;
inline constexpr std::uint16_t kEnd = 0x4D;
inline constexpr std::uint16_t kPageDown = 0x4E;
inline constexpr std::uint16_t kRight = 0x4F;
inline constexpr std::uint16_t kLeft = 0x50;
inline constexpr std::uint16_t kDown = 0x51;
inline constexpr std::uint16_t kUp = 0x52;
}  // namespace usage

struct TerminalKey {
  std::uint16_t usage = 0;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  friend bool operator==(const TerminalKey&, const TerminalKey&) = default;
};

class TerminalKeyReader {
 public:
  // The keys in `bytes`, which follow the bytes given before. A sequence cut off at the end waits
  // for the next bytes; `burstEnds` says that nothing follows at once, so that an escape byte left
  // alone is the Escape key.
  std::vector<TerminalKey> Read(std::string_view bytes, bool burstEnds);

 private:
  // Whether `text` holds a whole key or sequence at its start; its length then.
  std::size_t Take(std::string_view text, bool burstEnds, std::vector<TerminalKey>& keys) const;

  std::string pending_;
};

}  // namespace morvane::host
