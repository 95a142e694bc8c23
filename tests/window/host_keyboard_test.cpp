#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "host/sdl/host_keyboard.h"

namespace morvane::host {
namespace {

int Keystrokes(HostKeyboard& keyboard) {
  int n = 0;
  while (keyboard.typeAhead().Take()) ++n;
  return n;
}

void Feed(HostKeyboard& keyboard, KeyTranslator& t, SDL_Scancode sc, std::uint16_t mod) {
  for (const ScanByte& b : t.Translate(sc, true, mod)) keyboard.OnScanByte(b);
  for (const ScanByte& b : t.Translate(sc, false, mod)) keyboard.OnScanByte(b);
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
    KeyTranslator t;
    Feed(keyboard, t, c.scancode, c.mod);
    EXPECT_EQ(Keystrokes(keyboard), c.keystrokes) << c.name;
  }
}

TEST(HostKeyboard, TypeAheadHoldsFifteenAndDiscards) {
  HostKeyboard keyboard;
  KeyTranslator t;
  for (int i = 0; i < 20; ++i) Feed(keyboard, t, SDL_SCANCODE_Q, KMOD_NONE);
  EXPECT_EQ(Keystrokes(keyboard), 15);
  Feed(keyboard, t, SDL_SCANCODE_Q, KMOD_NONE);
  keyboard.typeAhead().Discard();
  EXPECT_FALSE(keyboard.typeAhead().Take());
}

TEST(HostKeyboard, WaitEndsWithAKeystrokeFromAnotherThreadOrAWake) {
  HostKeyboard keyboard;
  EXPECT_FALSE(keyboard.typeAhead().Wait(1));
  std::thread typist([&] {
    KeyTranslator t;
    Feed(keyboard, t, SDL_SCANCODE_SPACE, KMOD_NONE);
  });
  EXPECT_TRUE(keyboard.typeAhead().Wait(60000));
  typist.join();
  EXPECT_TRUE(keyboard.typeAhead().Take());
  keyboard.typeAhead().Wake();
  EXPECT_TRUE(keyboard.typeAhead().Wait(60000));
}

}  // namespace
}  // namespace morvane::host
