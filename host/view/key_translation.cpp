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
void PushStandIn(ScanSequence& out, std::uint16_t usage) {
  out.Push(scan::kCtrl);
  if (usage == kAlternativeBreak) {
    PushBreak(out);
  } else {
    out.Push(scan::kNumLock);
    out.Push(scan::kNumLock | scan::kReleaseBit);
  }
}

bool CtrlOnly(std::uint8_t mod) {
  return (mod & modifier::kCtrl) != 0 &&
         (mod & (modifier::kAlt | modifier::kShift | modifier::kGui)) == 0;
}

}  // namespace

ScanSequence KeyTranslator::Translate(std::uint16_t usage, bool pressed, std::uint8_t mod) {
  ScanSequence out;
  const auto index = static_cast<std::size_t>(usage);
  if (index >= silentRelease_.size()) return out;

  if (!pressed && silentRelease_[index]) {
    silentRelease_[index] = false;
    return out;
  }
  // The Pause key sends nothing when released; a key taken as break or pause stays silent until
  // its release.
  if (usage == kPauseUsage) {
    if (pressed) {
      if ((mod & modifier::kCtrl) != 0) {
        PushBreak(out);
      } else {
        PushPause(out);
      }
    }
    return out;
  }
  if (pressed && CtrlOnly(mod) && (usage == kAlternativeBreak || usage == kAlternativePause)) {
    silentRelease_[index] = true;
    PushStandIn(out, usage);
    return out;
  }

  const Set1Key key = Set1KeyForUsage(usage);
  if (key.code == 0) return out;
  if (key.extended) out.Push(scan::kPrefixE0);
  out.Push(pressed ? key.code : static_cast<std::uint8_t>(key.code | scan::kReleaseBit));
  return out;
}

}  // namespace morvane::host
