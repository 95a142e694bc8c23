#include <gtest/gtest.h>

#include <cstdint>

#include "host/sdl/sdl_keys.h"
#include "host/view/host_keyboard.h"
#include "host/view/key_translation.h"

namespace morvane::host {
namespace {

// SDL's scancodes and modifier bits through the translator, as the window's driver hands them.
class SdlTranslator {
 public:
  ScanSequence Translate(std::uint16_t scancode, bool pressed, std::uint16_t mod) {
    return translator_.Translate(scancode, pressed, NeutralModifiers(mod));
  }

 private:
  KeyTranslator translator_;
};

int Keystrokes(HostKeyboard& keyboard) {
  int n = 0;
  while (keyboard.typeAhead().Take()) ++n;
  return n;
}

void Press(HostKeyboard& keyboard, SdlTranslator& t, std::uint16_t sc, bool pressed,
           std::uint16_t mod) {
  for (const std::uint8_t code : t.Translate(sc, pressed, mod)) keyboard.OnScanCode(code);
}

void Feed(HostKeyboard& keyboard, SdlTranslator& t, std::uint16_t sc, std::uint16_t mod) {
  Press(keyboard, t, sc, true, mod);
  Press(keyboard, t, sc, false, mod);
}

// What the statement check does with the events: a pause toggle flips paused, a break counts.
int TakeEvents(frame::KeyboardState& state) {
  int breaks = 0;
  for (frame::KeyboardEvent e = frame::TakeKeyboardEvent(state); e != frame::KeyboardEvent::kNone;
       e = frame::TakeKeyboardEvent(state)) {
    if (e == frame::KeyboardEvent::kPauseToggle) state.paused.store(state.paused.load() ^ 1);
    if (e == frame::KeyboardEvent::kBreak) {
      ++breaks;
      state.paused.store(0);
    }
  }
  return breaks;
}

// With no watch installed every code reaches the host: only make codes of ordinary keys become
// keystrokes.
TEST(HostKeyboard, KeystrokesWithoutAWatch) {
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    std::uint16_t mod;
    int keystrokes;
  };
  const Case cases[] = {
      {"letter", SDL_SCANCODE_A, KMOD_NONE, 1},
      {"Ctrl+C", SDL_SCANCODE_C, KMOD_LCTRL, 1},
      {"Insert", SDL_SCANCODE_INSERT, KMOD_NONE, 1},
      {"arrow", SDL_SCANCODE_LEFT, KMOD_NONE, 1},
      {"Ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL, 0},
      {"right Alt", SDL_SCANCODE_RALT, KMOD_RALT, 0},
      {"Shift", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, 0},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, KMOD_NONE, 0},
      {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, 0},
      {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, 0},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, 0},
      {"keypad *", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, 1},
      {"the break key", SDL_SCANCODE_PAUSE, KMOD_LCTRL, 0},
      {"the pause key", SDL_SCANCODE_PAUSE, KMOD_NONE, 0},
  };
  for (const Case& c : cases) {
    HostKeyboard keyboard;
    SdlTranslator t;
    Feed(keyboard, t, c.scancode, c.mod);
    EXPECT_EQ(Keystrokes(keyboard), c.keystrokes) << c.name;
  }
}

// SDL's modifiers say Alt during the last Ctrl+Scroll Lock, but Alt was pressed during the pause
// and swallowed: the host's state has no Alt, and the break key ends the pause.
TEST(HostKeyboard, TheWatchReadsTheHostsShiftStateNotSdlsModifiers) {
  frame::KeyboardState state;
  frame::KeyboardWatch watch(state, false);
  HostKeyboard keyboard;
  keyboard.SetWatch(&watch);
  SdlTranslator t;
  Press(keyboard, t, SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  Press(keyboard, t, SDL_SCANCODE_NUMLOCKCLEAR, true, KMOD_LCTRL | KMOD_NUM);
  EXPECT_EQ(TakeEvents(state), 0);
  ASSERT_EQ(state.paused.load(), 1);
  Press(keyboard, t, SDL_SCANCODE_NUMLOCKCLEAR, false, KMOD_LCTRL | KMOD_NUM);
  Press(keyboard, t, SDL_SCANCODE_LCTRL, false, KMOD_NUM);
  Press(keyboard, t, SDL_SCANCODE_LALT, true, KMOD_LALT | KMOD_NUM);
  Press(keyboard, t, SDL_SCANCODE_LCTRL, true, KMOD_LCTRL | KMOD_LALT | KMOD_NUM);
  EXPECT_EQ(state.paused.load(), 1);
  Press(keyboard, t, SDL_SCANCODE_SCROLLLOCK, true, KMOD_LCTRL | KMOD_LALT | KMOD_NUM);
  EXPECT_EQ(TakeEvents(state), 0);
  EXPECT_EQ(state.paused.load(), 0) << "the break key ended the pause";
  // Running again: Alt's release reaches the host; Ctrl is held, so the break key breaks.
  Press(keyboard, t, SDL_SCANCODE_SCROLLLOCK, false, KMOD_LCTRL | KMOD_LALT | KMOD_NUM);
  Press(keyboard, t, SDL_SCANCODE_LALT, false, KMOD_LCTRL | KMOD_NUM);
  Press(keyboard, t, SDL_SCANCODE_PAUSE, true, KMOD_LCTRL | KMOD_NUM);
  EXPECT_EQ(TakeEvents(state), 1);
  EXPECT_EQ(keyboard.hostShiftState().shift(), (frame::ShiftState{true, false, false}));
  EXPECT_EQ(Keystrokes(keyboard), 0);
}

// The window's close button: the break key whatever the host holds, Alt included.
TEST(HostKeyboard, CloseButtonsBreakIgnoresTheHostsShiftState) {
  frame::KeyboardState state;
  frame::KeyboardWatch watch(state, false);
  HostKeyboard keyboard;
  keyboard.SetWatch(&watch);
  SdlTranslator t;
  Press(keyboard, t, SDL_SCANCODE_LALT, true, KMOD_LALT);
  keyboard.BreakKey();
  EXPECT_EQ(TakeEvents(state), 1);
}

TEST(HostKeyboard, TypeAheadHoldsFifteenAndDiscards) {
  HostKeyboard keyboard;
  SdlTranslator t;
  for (int i = 0; i < 20; ++i) Feed(keyboard, t, SDL_SCANCODE_Q, KMOD_NONE);
  EXPECT_EQ(Keystrokes(keyboard), 15);
  Feed(keyboard, t, SDL_SCANCODE_Q, KMOD_NONE);
  keyboard.typeAhead().Discard();
  EXPECT_FALSE(keyboard.typeAhead().Take());
}

}  // namespace
}  // namespace morvane::host
