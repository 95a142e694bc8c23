#include "host/sdl/key_translation.h"

#include "frame/keyboard_watch.h"

namespace morvane::host {
namespace {

namespace scan = frame::scan;

struct Entry {
  SDL_Scancode scancode;
  Set1Key key;
};

constexpr Set1Key Plain(std::uint8_t code) {
  return Set1Key{code, false};
}
constexpr Set1Key Extended(std::uint8_t code) {
  return Set1Key{code, true};
}

// The PC keyboard's keys by SDL scancode (the USB usage), set-1 make codes.
constexpr Entry kEntries[] = {
    {SDL_SCANCODE_A, Plain(0x1E)},
    {SDL_SCANCODE_B, Plain(0x30)},
    {SDL_SCANCODE_C, Plain(0x2E)},
    {SDL_SCANCODE_D, Plain(0x20)},
    {SDL_SCANCODE_E, Plain(0x12)},
    {SDL_SCANCODE_F, Plain(0x21)},
    {SDL_SCANCODE_G, Plain(0x22)},
    {SDL_SCANCODE_H, Plain(0x23)},
    {SDL_SCANCODE_I, Plain(0x17)},
    {SDL_SCANCODE_J, Plain(0x24)},
    {SDL_SCANCODE_K, Plain(0x25)},
    {SDL_SCANCODE_L, Plain(0x26)},
    {SDL_SCANCODE_M, Plain(0x32)},
    {SDL_SCANCODE_N, Plain(0x31)},
    {SDL_SCANCODE_O, Plain(0x18)},
    {SDL_SCANCODE_P, Plain(0x19)},
    {SDL_SCANCODE_Q, Plain(0x10)},
    {SDL_SCANCODE_R, Plain(0x13)},
    {SDL_SCANCODE_S, Plain(0x1F)},
    {SDL_SCANCODE_T, Plain(0x14)},
    {SDL_SCANCODE_U, Plain(0x16)},
    {SDL_SCANCODE_V, Plain(0x2F)},
    {SDL_SCANCODE_W, Plain(0x11)},
    {SDL_SCANCODE_X, Plain(0x2D)},
    {SDL_SCANCODE_Y, Plain(0x15)},
    {SDL_SCANCODE_Z, Plain(0x2C)},
    {SDL_SCANCODE_1, Plain(0x02)},
    {SDL_SCANCODE_2, Plain(0x03)},
    {SDL_SCANCODE_3, Plain(0x04)},
    {SDL_SCANCODE_4, Plain(0x05)},
    {SDL_SCANCODE_5, Plain(0x06)},
    {SDL_SCANCODE_6, Plain(0x07)},
    {SDL_SCANCODE_7, Plain(0x08)},
    {SDL_SCANCODE_8, Plain(0x09)},
    {SDL_SCANCODE_9, Plain(0x0A)},
    {SDL_SCANCODE_0, Plain(0x0B)},
    {SDL_SCANCODE_RETURN, Plain(0x1C)},
    {SDL_SCANCODE_ESCAPE, Plain(0x01)},
    {SDL_SCANCODE_BACKSPACE, Plain(0x0E)},
    {SDL_SCANCODE_TAB, Plain(0x0F)},
    {SDL_SCANCODE_SPACE, Plain(0x39)},
    {SDL_SCANCODE_MINUS, Plain(0x0C)},
    {SDL_SCANCODE_EQUALS, Plain(0x0D)},
    {SDL_SCANCODE_LEFTBRACKET, Plain(0x1A)},
    {SDL_SCANCODE_RIGHTBRACKET, Plain(0x1B)},
    {SDL_SCANCODE_BACKSLASH, Plain(0x2B)},
    {SDL_SCANCODE_NONUSHASH, Plain(0x2B)},
    {SDL_SCANCODE_SEMICOLON, Plain(0x27)},
    {SDL_SCANCODE_APOSTROPHE, Plain(0x28)},
    {SDL_SCANCODE_GRAVE, Plain(0x29)},
    {SDL_SCANCODE_COMMA, Plain(0x33)},
    {SDL_SCANCODE_PERIOD, Plain(0x34)},
    {SDL_SCANCODE_SLASH, Plain(0x35)},
    {SDL_SCANCODE_CAPSLOCK, Plain(scan::kCapsLock)},
    {SDL_SCANCODE_F1, Plain(0x3B)},
    {SDL_SCANCODE_F2, Plain(0x3C)},
    {SDL_SCANCODE_F3, Plain(0x3D)},
    {SDL_SCANCODE_F4, Plain(0x3E)},
    {SDL_SCANCODE_F5, Plain(0x3F)},
    {SDL_SCANCODE_F6, Plain(0x40)},
    {SDL_SCANCODE_F7, Plain(0x41)},
    {SDL_SCANCODE_F8, Plain(0x42)},
    {SDL_SCANCODE_F9, Plain(0x43)},
    {SDL_SCANCODE_F10, Plain(0x44)},
    {SDL_SCANCODE_F11, Plain(0x57)},
    {SDL_SCANCODE_F12, Plain(0x58)},
    {SDL_SCANCODE_PRINTSCREEN, Extended(scan::kPrintScreen)},
    {SDL_SCANCODE_SYSREQ, Plain(0x54)},
    {SDL_SCANCODE_SCROLLLOCK, Plain(scan::kScrollLock)},
    {SDL_SCANCODE_INSERT, Extended(scan::kInsert)},
    {SDL_SCANCODE_HOME, Extended(0x47)},
    {SDL_SCANCODE_PAGEUP, Extended(0x49)},
    {SDL_SCANCODE_DELETE, Extended(0x53)},
    {SDL_SCANCODE_END, Extended(0x4F)},
    {SDL_SCANCODE_PAGEDOWN, Extended(0x51)},
    {SDL_SCANCODE_RIGHT, Extended(0x4D)},
    {SDL_SCANCODE_LEFT, Extended(0x4B)},
    {SDL_SCANCODE_DOWN, Extended(0x50)},
    {SDL_SCANCODE_UP, Extended(0x48)},
    {SDL_SCANCODE_NUMLOCKCLEAR, Plain(scan::kNumLock)},
    {SDL_SCANCODE_KP_DIVIDE, Extended(0x35)},
    {SDL_SCANCODE_KP_MULTIPLY, Plain(0x37)},
    {SDL_SCANCODE_KP_MINUS, Plain(0x4A)},
    {SDL_SCANCODE_KP_PLUS, Plain(0x4E)},
    {SDL_SCANCODE_KP_ENTER, Extended(0x1C)},
    {SDL_SCANCODE_KP_1, Plain(0x4F)},
    {SDL_SCANCODE_KP_2, Plain(0x50)},
    {SDL_SCANCODE_KP_3, Plain(0x51)},
    {SDL_SCANCODE_KP_4, Plain(0x4B)},
    {SDL_SCANCODE_KP_5, Plain(0x4C)},
    {SDL_SCANCODE_KP_6, Plain(0x4D)},
    {SDL_SCANCODE_KP_7, Plain(0x47)},
    {SDL_SCANCODE_KP_8, Plain(0x48)},
    {SDL_SCANCODE_KP_9, Plain(0x49)},
    {SDL_SCANCODE_KP_0, Plain(0x52)},
    {SDL_SCANCODE_KP_PERIOD, Plain(0x53)},
    {SDL_SCANCODE_NONUSBACKSLASH, Plain(0x56)},
    {SDL_SCANCODE_APPLICATION, Extended(0x5D)},
    {SDL_SCANCODE_LCTRL, Plain(scan::kCtrl)},
    {SDL_SCANCODE_LSHIFT, Plain(scan::kLeftShift)},
    {SDL_SCANCODE_LALT, Plain(scan::kAlt)},
    {SDL_SCANCODE_LGUI, Extended(0x5B)},
    {SDL_SCANCODE_RCTRL, Extended(scan::kCtrl)},
    {SDL_SCANCODE_RSHIFT, Plain(scan::kRightShift)},
    {SDL_SCANCODE_RALT, Extended(scan::kAlt)},
    {SDL_SCANCODE_RGUI, Extended(0x5C)},
};

struct Table {
  std::array<Set1Key, SDL_NUM_SCANCODES> keys{};
};

constexpr Table BuildTable() {
  Table table;
  for (const Entry& e : kEntries) table.keys[static_cast<std::size_t>(e.scancode)] = e.key;
  return table;
}

constexpr Table kTable = BuildTable();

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
  const auto index = static_cast<std::size_t>(scancode);
  return index < kTable.keys.size() ? kTable.keys[index] : Set1Key{};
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

  const Set1Key key = kTable.keys[index];
  if (key.code == 0) return out;
  if (key.extended) out.Push(scan::kPrefixE0, shift);
  out.Push(pressed ? key.code : static_cast<std::uint8_t>(key.code | scan::kReleaseBit), shift);
  return out;
}

}  // namespace morvane::host
