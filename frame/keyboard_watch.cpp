#include "frame/keyboard_watch.h"

namespace morvane::frame {
namespace {

// The keys HostShiftState keeps, one bit each.
enum HeldKey : std::uint8_t {
  kCtrlKey = 1 << 0,
  kAltKey = 1 << 1,
  kLeftShiftKey = 1 << 2,
  kRightShiftKey = 1 << 3,
  kCapsLockKey = 1 << 4,
  kNumLockKey = 1 << 5,
  kScrollLockKey = 1 << 6,
};

// The key a code after `prefix` stands for, or 0 when the host keeps nothing of it. Ctrl, Alt and
// Shift count whatever the prefix; a lock key only without one (E0 46 is the break key).
std::uint8_t HeldKeyOf(std::uint8_t prefix, std::uint8_t make) {
  switch (make) {
    case scan::kCtrl:
      return kCtrlKey;
    case scan::kAlt:
      return kAltKey;
    case scan::kLeftShift:
      return kLeftShiftKey;
    case scan::kRightShift:
      return kRightShiftKey;
    case scan::kCapsLock:
      return prefix == 0 ? kCapsLockKey : 0;
    case scan::kNumLock:
      return prefix == 0 ? kNumLockKey : 0;
    case scan::kScrollLock:
      return prefix == 0 ? kScrollLockKey : 0;
    default:
      return 0;
  }
}

}  // namespace

void HostShiftState::Receive(std::uint8_t code) {
  if (code == scan::kPrefixE0 || code == scan::kPrefixE1) {
    prefix_ = code;
    return;
  }
  const std::uint8_t key = HeldKeyOf(prefix_, static_cast<std::uint8_t>(code & ~scan::kReleaseBit));
  prefix_ = 0;
  if ((code & scan::kReleaseBit) != 0) {
    held_ = static_cast<std::uint8_t>(held_ & ~key);
    return;
  }
  // A lock key flips its toggle once until released; with Ctrl, Num Lock and Scroll Lock are the
  // pause and break keys instead.
  const bool ctrl = (held_ & kCtrlKey) != 0;
  if ((held_ & key) == 0) {
    if (key == kCapsLockKey) locks_.capsLock = !locks_.capsLock;
    if (key == kNumLockKey && !ctrl) locks_.numLock = !locks_.numLock;
    if (key == kScrollLockKey && !ctrl) locks_.scrollLock = !locks_.scrollLock;
  }
  held_ = static_cast<std::uint8_t>(held_ | key);
}

ShiftState HostShiftState::shift() const {
  return ShiftState{(held_ & kCtrlKey) != 0, (held_ & kAltKey) != 0,
                    (held_ & (kLeftShiftKey | kRightShiftKey)) != 0};
}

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
