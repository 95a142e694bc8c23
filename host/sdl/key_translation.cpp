#include "host/sdl/key_translation.h"

#include "frame/keyboard_watch.h"

namespace morvane::host {
namespace {

namespace scan = frame::scan;

// Ctrl+Pause, the break key: E0 46 E0 C6 on the press, nothing on the release.
void PushBreak(ScanSequence& out, frame::ShiftState shift) {
  out.Push(scan::kPrefixE0, shift);
  out.Push(scan::kScrollLock, shift);
  out.Push(scan::kPrefixE0, shift);
  out.Push(scan::kScrollLock | scan::kReleaseBit, shift);
}

// Pause: Ctrl and Num Lock after E1 prefixes, E1 1D 45 E1 9D C5, with Ctrl held from its make code
// to its break code; nothing on the release.
void PushPause(ScanSequence& out, frame::ShiftState shift) {
  frame::ShiftState held = shift;
  held.ctrl = true;
  out.Push(scan::kPrefixE1, shift);
  out.Push(scan::kCtrl, held);
  out.Push(scan::kNumLock, held);
  out.Push(scan::kPrefixE1, held);
  out.Push(scan::kCtrl | scan::kReleaseBit, shift);
  out.Push(scan::kNumLock | scan::kReleaseBit, shift);
}

bool CtrlOnly(std::uint16_t mod) {
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0;
}

}  // namespace

frame::ShiftState ShiftFromModifiers(std::uint16_t mod) {
  return frame::ShiftState{(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0};
}

Set1Key Set1KeyFor(SDL_Scancode scancode) {
  static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RGUI == 0xE7, "SDL scancodes are usage IDs");
  return Set1KeyForUsage(static_cast<std::uint16_t>(scancode));
}

ScanSequence KeyTranslator::Translate(SDL_Scancode scancode, bool pressed, std::uint16_t mod) {
  ScanSequence out;
  const auto index = static_cast<std::size_t>(scancode);
  if (index >= silentRelease_.size()) return out;
  const frame::ShiftState shift = ShiftFromModifiers(mod);

  if (!pressed && silentRelease_[index]) {
    silentRelease_[index] = false;
    return out;
  }
  // The Pause key sends nothing when released; a key taken as break or pause stays silent until
  // its release.
  if (scancode == SDL_SCANCODE_PAUSE) {
    if (pressed) {
      if (shift.ctrl) {
        PushBreak(out, shift);
      } else {
        PushPause(out, shift);
      }
    }
    return out;
  }
  if (pressed && CtrlOnly(mod) &&
      (scancode == kAlternativeBreak || scancode == kAlternativePause)) {
    silentRelease_[index] = true;
    if (scancode == kAlternativeBreak) {
      PushBreak(out, shift);
    } else {
      PushPause(out, shift);  // Ctrl is held throughout
    }
    return out;
  }

  const Set1Key key = Set1KeyFor(scancode);
  if (key.code == 0) return out;
  if (key.extended) out.Push(scan::kPrefixE0, shift);
  out.Push(pressed ? key.code : static_cast<std::uint8_t>(key.code | scan::kReleaseBit), shift);
  return out;
}

}  // namespace morvane::host
