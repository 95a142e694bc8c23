#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/keys/host_shift_state.h"
#include "host/view/key_translation.h"

namespace morvane::host {
namespace {

std::vector<std::uint8_t> Codes(const ScanSequence& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The host's shift state as each code arrives (what the watch reads with it); the host receives
// every code.
std::vector<frame::ShiftState> StatesDuring(host::HostShiftState& host, const ScanSequence& s) {
  std::vector<frame::ShiftState> states;
  for (const std::uint8_t code : s) {
    states.push_back(host.shift());
    host.Receive(code);
  }
  return states;
}

constexpr frame::ShiftState kNone{};
constexpr frame::ShiftState kCtrl{true, false, false};

using Bytes = std::vector<std::uint8_t>;

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  std::uint16_t mod;
  Bytes press;
  Bytes release;
};

TEST(KeyTranslation, PressAndReleaseCodes) {
  const KeyCase cases[] = {
      {"letter a", SDL_SCANCODE_A, KMOD_NONE, {0x1E}, {0x9E}},
      {"Ctrl+C is an ordinary key", SDL_SCANCODE_C, KMOD_LCTRL, {0x2E}, {0xAE}},
      {"digit 0", SDL_SCANCODE_0, KMOD_NONE, {0x0B}, {0x8B}},
      {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, {0x01}, {0x81}},
      {"F12", SDL_SCANCODE_F12, KMOD_NONE, {0x58}, {0xD8}},
      {"Ctrl+Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_LCTRL, {0x46}, {0xC6}},
      {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, {0x45}, {0xC5}},
      {"Ctrl+Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_RCTRL, {0x45}, {0xC5}},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL, {0xE0, 0x37}, {0xE0, 0xB7}},
      {"Insert", SDL_SCANCODE_INSERT, KMOD_NONE, {0xE0, 0x52}, {0xE0, 0xD2}},
      {"keypad Ins", SDL_SCANCODE_KP_0, KMOD_NONE, {0x52}, {0xD2}},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, KMOD_NONE, {0x3A}, {0xBA}},
      {"left Ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL, {0x1D}, {0x9D}},
      {"right Ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"left Shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {0x2A}, {0xAA}},
      {"right Shift", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, {0x36}, {0xB6}},
      {"left Alt", SDL_SCANCODE_LALT, KMOD_LALT, {0x38}, {0xB8}},
      {"right Alt", SDL_SCANCODE_RALT, KMOD_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {"up arrow", SDL_SCANCODE_UP, KMOD_NONE, {0xE0, 0x48}, {0xE0, 0xC8}},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {"keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {"F9 without Ctrl", SDL_SCANCODE_F9, KMOD_NONE, {0x43}, {0xC3}},
      {"Ctrl+Alt+F10 is not the pause key",
       SDL_SCANCODE_F10,
       KMOD_LCTRL | KMOD_LALT,
       {0x44},
       {0xC4}},
      {"a key the PC lacks", SDL_SCANCODE_F20, KMOD_NONE, {}, {}},
  };
  for (const KeyCase& c : cases) {
    KeyTranslator t;
    EXPECT_EQ(Codes(t.Translate(c.scancode, true, c.mod)), c.press) << c.name;
    EXPECT_EQ(Codes(t.Translate(c.scancode, false, c.mod)), c.release) << c.name;
  }
}

// The codes sent for the modifier keys build, in the host, the state SDL reports after each event.
// (The host keeps one Ctrl and one Alt, so both sides held at once are left out.)
TEST(KeyTranslation, TheHostsShiftStateFollowsTheModifiersFromTheCodes) {
  struct Event {
    SDL_Scancode scancode;
    bool pressed;
    std::uint16_t mod;  // as SDL reports it with the event: the state after it
  };
  const Event events[] = {
      {SDL_SCANCODE_LCTRL, true, KMOD_LCTRL},
      {SDL_SCANCODE_RALT, true, KMOD_LCTRL | KMOD_RALT},
      {SDL_SCANCODE_X, true, KMOD_LCTRL | KMOD_RALT},
      {SDL_SCANCODE_LCTRL, false, KMOD_RALT},
      {SDL_SCANCODE_RCTRL, true, KMOD_RCTRL | KMOD_RALT},
      {SDL_SCANCODE_X, false, KMOD_RCTRL | KMOD_RALT},
      {SDL_SCANCODE_RALT, false, KMOD_RCTRL},
      {SDL_SCANCODE_LALT, true, KMOD_RCTRL | KMOD_LALT},
      {SDL_SCANCODE_RCTRL, false, KMOD_LALT},
      {SDL_SCANCODE_LALT, false, KMOD_NONE},
      {SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT},
      {SDL_SCANCODE_RSHIFT, true, KMOD_SHIFT},
      {SDL_SCANCODE_LSHIFT, false, KMOD_RSHIFT},
      {SDL_SCANCODE_CAPSLOCK, true, KMOD_RSHIFT | KMOD_CAPS},
      {SDL_SCANCODE_RSHIFT, false, KMOD_CAPS},
      {SDL_SCANCODE_LCTRL, true, KMOD_LCTRL | KMOD_CAPS},
      {SDL_SCANCODE_PAUSE, true, KMOD_LCTRL | KMOD_CAPS},   // the break key
      {SDL_SCANCODE_PAUSE, false, KMOD_LCTRL | KMOD_CAPS},  // silent
      {kAlternativePause, true, KMOD_LCTRL | KMOD_CAPS},
      {kAlternativePause, false, KMOD_LCTRL | KMOD_CAPS},
      {kAlternativeBreak, true, KMOD_LCTRL | KMOD_CAPS},
      {SDL_SCANCODE_LCTRL, false, KMOD_CAPS},
      {kAlternativeBreak, false, KMOD_CAPS},
      {SDL_SCANCODE_PAUSE, true, KMOD_CAPS},  // the pause key
      {SDL_SCANCODE_PAUSE, false, KMOD_CAPS},
  };
  KeyTranslator t;
  host::HostShiftState host;
  int n = 0;
  for (const Event& e : events) {
    for (const std::uint8_t code : t.Translate(e.scancode, e.pressed, e.mod)) host.Receive(code);
    const frame::ShiftState expected{(e.mod & KMOD_CTRL) != 0, (e.mod & KMOD_ALT) != 0,
                                     (e.mod & KMOD_SHIFT) != 0};
    EXPECT_EQ(host.shift(), expected) << "event " << n;
    ++n;
  }
}

TEST(KeyTranslation, CtrlPauseIsTheBreakKeyAndSendsNothingOnRelease) {
  KeyTranslator t;
  host::HostShiftState host;
  StatesDuring(host, t.Translate(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL));
  const ScanSequence press = t.Translate(SDL_SCANCODE_PAUSE, true, KMOD_LCTRL);
  EXPECT_EQ(Codes(press), (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
  EXPECT_EQ(StatesDuring(host, press), (std::vector{kCtrl, kCtrl, kCtrl, kCtrl}));
  EXPECT_EQ(t.Translate(SDL_SCANCODE_PAUSE, false, KMOD_LCTRL).size, 0u);
  EXPECT_EQ(Codes(t.Translate(SDL_SCANCODE_PAUSE, true, KMOD_RCTRL | KMOD_LALT)),
            (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
}

TEST(KeyTranslation, PauseAloneIsCtrlNumLockWithCtrlHeldBetweenItsCodes) {
  KeyTranslator t;
  host::HostShiftState host;
  const ScanSequence press = t.Translate(SDL_SCANCODE_PAUSE, true, KMOD_NONE);
  EXPECT_EQ(Codes(press), (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
  EXPECT_EQ(StatesDuring(host, press), (std::vector{kNone, kNone, kCtrl, kCtrl, kCtrl, kNone}));
  EXPECT_EQ(t.Translate(SDL_SCANCODE_PAUSE, false, KMOD_NONE).size, 0u);
}

TEST(KeyTranslation, AutoRepeatDeliversRepeatedPresses) {
  KeyTranslator t;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Codes(t.Translate(SDL_SCANCODE_B, true, 0)), Bytes{0x30});
  EXPECT_EQ(Codes(t.Translate(SDL_SCANCODE_B, false, 0)), Bytes{0xB0});
}

TEST(KeyTranslation, LaptopAlternativesSendTheKeysCodesAndSilentReleases) {
  KeyTranslator t;
  host::HostShiftState host;
  StatesDuring(host, t.Translate(SDL_SCANCODE_RCTRL, true, KMOD_RCTRL));
  const ScanSequence breakKey = t.Translate(kAlternativeBreak, true, KMOD_RCTRL);
  EXPECT_EQ(Codes(breakKey), (Bytes{0x1D, 0xE0, 0x46, 0xE0, 0xC6}));
  EXPECT_EQ(StatesDuring(host, breakKey), (std::vector{kCtrl, kCtrl, kCtrl, kCtrl, kCtrl}));
  // Ctrl+F10 is Ctrl+Num Lock, and Ctrl stays held.
  const ScanSequence pause = t.Translate(kAlternativePause, true, KMOD_RCTRL);
  EXPECT_EQ(Codes(pause), (Bytes{0x1D, 0x45, 0xC5}));
  EXPECT_EQ(StatesDuring(host, pause), (std::vector{kCtrl, kCtrl, kCtrl}));
  EXPECT_EQ(host.shift(), kCtrl);
  // Ctrl held since before the host could see it: the stand-ins still carry Ctrl.
  host::HostShiftState fresh;
  EXPECT_EQ(StatesDuring(fresh, t.Translate(kAlternativePause, true, KMOD_LCTRL)),
            (std::vector{kNone, kCtrl, kCtrl}));
  // Released after Ctrl: still silent, so the release cannot end the pause it started.
  EXPECT_EQ(t.Translate(kAlternativePause, false, KMOD_NONE).size, 0u);
  EXPECT_EQ(t.Translate(kAlternativeBreak, false, KMOD_RCTRL).size, 0u);
  // The next plain press and release are ordinary again.
  EXPECT_EQ(Codes(t.Translate(kAlternativePause, true, KMOD_NONE)), Bytes{0x44});
  EXPECT_EQ(Codes(t.Translate(kAlternativePause, false, KMOD_NONE)), Bytes{0xC4});
}

TEST(KeyTranslation, ScancodesReadTheUsageTable) {
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    EXPECT_EQ(Set1KeyFor(static_cast<SDL_Scancode>(sc)),
              Set1KeyForUsage(static_cast<std::uint16_t>(sc)))
        << "scancode " << sc;
  }
  EXPECT_EQ(Set1KeyFor(SDL_SCANCODE_PAUSE).code, 0);  // sent only as a sequence
}

}  // namespace
}  // namespace morvane::host
