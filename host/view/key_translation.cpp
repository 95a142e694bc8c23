#include "host/view/key_translation.h"

#include "frame/keyboard_watch.h"

namespace morvane::host {
namespace {

namespace scan = frame::scan;

// Ctrl+Pause, the break key: E0 46 E0 C6 on the press, nothing on the release.
void PushBreak(ScanSequence& out) {
  for (const std::uint8_t code : kBreakKeyCodes) out.Push(code);
}

// Pause: Ctrl and Num Lock after E1 prefixes, E1 1D 45 E1 9D C5; nothing on the release.
void PushPause(ScanSequence& out) {
  for (const std::uint8_t code : kPauseKeyCodes) out.Push(code);
}

// The stand-ins for the break and pause keys, pressed with Ctrl: Ctrl's make code first, as the
// held Ctrl's auto-repeat sends it, so that the host holds Ctrl whatever it saw before; then the
// break key's codes, or Num Lock pressed and released.
void PushStandIn(ScanSequence& out, SDL_Scancode scancode) {
  out.Push(scan::kCtrl);
  if (scancode == kAlternativeBreak) {
    PushBreak(out);
  } else {
    out.Push(scan::kNumLock);
    out.Push(scan::kNumLock | scan::kReleaseBit);
  }
}

bool CtrlOnly(std::uint16_t mod) {
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0;
}

}  // namespace

Set1Key Set1KeyFor(SDL_Scancode scancode) {
  static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RGUI == 0xE7, "SDL scancodes are usage IDs");
  return Set1KeyForUsage(static_cast<std::uint16_t>(scancode));
}

ScanSequence KeyTranslator::Translate(SDL_Scancode scancode, bool pressed, std::uint16_t mod) {
  ScanSequence out;
  const auto index = static_cast<std::size_t>(scancode);
  if (index >= silentRelease_.size()) return out;

  if (!pressed && silentRelease_[index]) {
    silentRelease_[index] = false;
    return out;
  }
  // The Pause key sends nothing when released; a key taken as break or pause stays silent until
  // its release.
  if (scancode == SDL_SCANCODE_PAUSE) {
    if (pressed) {
      if ((mod & KMOD_CTRL) != 0) {
        PushBreak(out);
      } else {
        PushPause(out);
      }
    }
    return out;
  }
  if (pressed && CtrlOnly(mod) &&
      (scancode == kAlternativeBreak || scancode == kAlternativePause)) {
    silentRelease_[index] = true;
    PushStandIn(out, scancode);
    return out;
  }

  const Set1Key key = Set1KeyFor(scancode);
  if (key.code == 0) return out;
  if (key.extended) out.Push(scan::kPrefixE0);
  out.Push(pressed ? key.code : static_cast<std::uint8_t>(key.code | scan::kReleaseBit));
  return out;
}

}  // namespace morvane::host
