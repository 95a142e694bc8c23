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
  friend bool operator==(const ShiftState&, const ShiftState&) = default;
};

enum class KeyDisposition : std::uint8_t {
  kPass,     // goes on to the host's own keyboard handling (and so to its type-ahead)
  kSwallow,  // never reaches the host
};

// Touches only the atomic byte flags of KeyboardState, so it is safe in a signal handler and in
// any thread. Every event is recorded flag first, events pending after.
class KeyboardWatch {
 public:
  KeyboardWatch(KeyboardState& keyboard, bool networkRedirector)
      : keyboard_(keyboard), networkRedirector_(networkRedirector) {}
  // One scan code as it arrives, with the shift state as the host keeps it. A code passed on
  // reaches the host as it came, release bit and all.
  KeyDisposition OnScanCode(std::uint8_t code, ShiftState shift);

 private:
  void Record(std::atomic<std::uint8_t>& event);
  KeyDisposition WhilePaused(std::uint8_t code);

  KeyboardState& keyboard_;
  bool networkRedirector_;
};

// The statement check's side: one event taken from the flags, in the order of priority echo toggle,
// pause toggle, break. Reads and clears events pending in one atomic exchange; after taking an
// event it sets events pending again, since others may be waiting.
enum class KeyboardEvent : std::uint8_t { kNone, kEchoToggle, kPauseToggle, kBreak };
KeyboardEvent TakeKeyboardEvent(KeyboardState& keyboard);

}  // namespace morvane::frame
