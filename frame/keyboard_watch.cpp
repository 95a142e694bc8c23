#include "frame/keyboard_watch.h"

namespace morvane::frame {
void KeyboardWatch::Record(std::atomic<std::uint8_t>& event) {
  event.store(1, std::memory_order_relaxed);
  keyboard_.eventsPending.store(1, std::memory_order_release);
}

KeyDisposition KeyboardWatch::OnScanCode(std::uint8_t code, ShiftState shift) {
  // 1. Prefix bytes go on; the code after one is handled like any other.
  if (code == scan::kPrefixE0 || code == scan::kPrefixE1) return KeyDisposition::kPass;
  // 2. Ctrl+PrtSc: echo toggle, and the key goes on through the steps below.
  if (shift.ctrl && code == scan::kPrintScreen) Record(keyboard_.echoToggleRequested);
  // 3. While paused a release counts as a press in the steps below.
  const bool paused = keyboard_.paused.load(std::memory_order_relaxed) != 0;
  if (paused) code = static_cast<std::uint8_t>(code & ~scan::kReleaseBit);
  // 4. Ctrl+Num Lock, the pause key.
  if (shift.ctrl && code == scan::kNumLock) {
    if (!shift.alt && !paused) Record(keyboard_.pauseToggleRequested);
    return KeyDisposition::kSwallow;
  }
  // 5. Ctrl+Scroll Lock, the break key; Ctrl+Alt+Break goes on untouched only with a redirector.
  if (shift.ctrl && code == scan::kScrollLock && !(shift.alt && networkRedirector_)) {
    if (!shift.alt) Record(paused ? keyboard_.pauseToggleRequested : keyboard_.breakRequested);
    return KeyDisposition::kSwallow;
  }
  // 6. and 7.
  if (paused) return WhilePaused(code);
  return KeyDisposition::kPass;
}

// Shift and Ctrl go on; the lock keys, Ins and Alt are swallowed; any other key ends the pause.
KeyDisposition KeyboardWatch::WhilePaused(std::uint8_t code) {
  switch (code) {
    case scan::kCtrl:
    case scan::kLeftShift:
    case scan::kRightShift:
      return KeyDisposition::kPass;
    case scan::kInsert:
    case scan::kCapsLock:
    case scan::kNumLock:
    case scan::kScrollLock:
    case scan::kAlt:
      return KeyDisposition::kSwallow;
    default:
      Record(keyboard_.pauseToggleRequested);
      return KeyDisposition::kSwallow;
  }
}

KeyboardEvent TakeKeyboardEvent(KeyboardState& keyboard) {
  if (keyboard.eventsPending.exchange(0, std::memory_order_acq_rel) == 0)
    return KeyboardEvent::kNone;
  struct Candidate {
    std::atomic<std::uint8_t>& flag;
    KeyboardEvent event;
  };
  const Candidate byPriority[] = {{keyboard.echoToggleRequested, KeyboardEvent::kEchoToggle},
                                  {keyboard.pauseToggleRequested, KeyboardEvent::kPauseToggle},
                                  {keyboard.breakRequested, KeyboardEvent::kBreak}};
  for (const Candidate& candidate : byPriority) {
    if (candidate.flag.exchange(0, std::memory_order_acquire) != 0) {
      keyboard.eventsPending.store(1, std::memory_order_relaxed);
      return candidate.event;
    }
  }
  return KeyboardEvent::kNone;
}

}  // namespace morvane::frame
