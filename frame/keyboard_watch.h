// The keyboard watch: runs beside the program for every scan code, recognises the break, pause and
// echo keys and records them for the next statement check. It only reads the shift state and paused
// and sets event flags, so it may run in another thread or in a signal handler.
#pragma once

#include <cstdint>

#include "frame/statement_check.h"

namespace morvane::frame {

// PC set-1 scan codes the watch knows.
namespace scan {
inline constexpr std::uint8_t kPrefixE0 = 0xE0;
inline constexpr std::uint8_t kPrefixE1 = 0xE1;
inline constexpr std::uint8_t kReleaseBit = 0x80;
inline constexpr std::uint8_t kCtrl = 0x1D;
inline constexpr std::uint8_t kLeftShift = 0x2A;
inline constexpr std::uint8_t kRightShift = 0x36;
inline constexpr std::uint8_t kPrintScreen = 0x37;
inline constexpr std::uint8_t kAlt = 0x38;
inline constexpr std::uint8_t kCapsLock = 0x3A;
inline constexpr std::uint8_t kNumLock = 0x45;
inline constexpr std::uint8_t kScrollLock = 0x46;
inline constexpr std::uint8_t kInsert = 0x52;
}  // namespace scan

// The Ctrl, Alt and Shift state as the host keeps it.
struct ShiftState {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

enum class KeyDisposition : std::uint8_t {
  kPass,     // goes on to the host's own keyboard handling (and so to its type-ahead)
  kSwallow,  // never reaches the host
};

// A code handed on: the code the host receives (the watch may have cleared its release bit) and
// whether it receives it at all.
struct WatchResult {
  KeyDisposition disposition = KeyDisposition::kPass;
  std::uint8_t code = 0;
};

class KeyboardWatch {
 public:
  KeyboardWatch(KeyboardState& keyboard, bool networkRedirector)
      : keyboard_(keyboard), networkRedirector_(networkRedirector) {}
  // One scan code as it arrives.
  WatchResult OnScanCode(std::uint8_t code, ShiftState shift);

 private:
  KeyboardState& keyboard_;
  bool networkRedirector_;
};

}  // namespace morvane::frame
