/*
 * Checks how SDL key events become the scan codes of a PC keyboard, and what those codes do to a
 * modifier state kept at the receiving end. An event's scancode, direction and modifier bits go
 * through a translator that remembers earlier presses, so a press and its release must use one
 * instance, in order. The resulting codes are compared as bytes, or fed one at a time to a
 * HostShiftState whose Ctrl, Alt and Shift are then compared. The last test bypasses the
 * translator and holds the key table itself against a list written out by hand.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/keys/host_shift_state.h"
#include "host/sdl/sdl_keys.h"
#include "host/view/key_translation.h"

namespace morvane::host {
namespace {

// SDL's scancodes and modifier bits through the translator, as the window's driver hands them.
class SdlTranslator {
 public:
  // NeutralModifiers turns SDL's modifier bits into the translator's own form, so the tests can
  // pass KMOD_ values straight from an event.
  ScanSequence Translate(std::uint16_t scancode, bool pressed, std::uint16_t mod) {
    return translator_.Translate(scancode, pressed, NeutralModifiers(mod));
  }

 private:
  // Carries state from a press to later calls: a release is silent or not depending on how its
  // press was translated, whatever modifiers come with the release. A new instance knows of no
  // keys held.
  KeyTranslator translator_;
};

// Copies the sequence into a vector so that it compares with a literal byte list, length included,
// and gtest can print both on a mismatch.
std::vector<std::uint8_t> Codes(const ScanSequence& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The host's shift state as each code arrives (what the watch reads with it); the host receives
// every code.
std::vector<frame::ShiftState> StatesDuring(host::HostShiftState& host, const ScanSequence& s) {
  // Holds one state per code, so its size equals the sequence's. The state after the last code is
  // not in it; a test that needs that one asks host.shift() afterwards.
  std::vector<frame::ShiftState> states;
  for (const std::uint8_t code : s) {
    // The state is taken before the code is received, so entry i shows the effect of codes 0 to
    // i-1 only. With the two lines swapped, a Ctrl code would already count as held at its own
    // entry.
    states.push_back(host.shift());
    host.Receive(code);
  }
  return states;
}

// The fields run Ctrl, Alt, Shift, the order in which the expected state is built from SDL's bits
// further down.
constexpr frame::ShiftState kNone{};
constexpr frame::ShiftState kCtrl{true, false, false};

using Bytes = std::vector<std::uint8_t>;

struct KeyCase {
  const char* name;
  std::uint16_t scancode;
  // The same modifiers go with the press and the release, as if they were held throughout.
  std::uint16_t mod;
  Bytes press;
  Bytes release;
};

TEST(KeyTranslation, PressAndReleaseCodes) {
  // A release repeats its press with 0x80 added to the last byte, while an 0xE0 prefix stays as it
  // is: Insert is E0 52, then E0 D2. The keypad's Ins has the same 52 without the prefix, so the
  // prefix alone tells the two apart.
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
    // A fresh translator for each case keeps a key pressed in one row from affecting the next.
    SdlTranslator t;
    EXPECT_EQ(Codes(t.Translate(c.scancode, true, c.mod)), c.press) << c.name;
    EXPECT_EQ(Codes(t.Translate(c.scancode, false, c.mod)), c.release) << c.name;
  }
}

// The codes sent for the modifier keys build, in the host, the state SDL reports after each event.
// (The host keeps one Ctrl and one Alt, so both sides held at once are left out.)
TEST(KeyTranslation, TheHostsShiftStateFollowsTheModifiersFromTheCodes) {
  struct Event {
    std::uint16_t scancode;
    bool pressed;
    std::uint16_t mod;  // as SDL reports it with the event: the state after it
  };
  // One continuous run of typing: each row's modifiers follow from the rows before it, and the
  // translator and host keep their state throughout. A row added or moved means adjusting the
  // modifiers of those after it.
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
  SdlTranslator t;
  host::HostShiftState host;
  int n = 0;
  for (const Event& e : events) {
    // The state is compared only once all codes of an event have arrived, so the Ctrl that the
    // pause key presses and lets go within its own sequence does not show here.
    for (const std::uint8_t code : t.Translate(e.scancode, e.pressed, e.mod)) host.Receive(code);
    // KMOD_CTRL, KMOD_ALT and KMOD_SHIFT each cover the left and right bits, so KMOD_RCTRL |
    // KMOD_RALT expects {true, true, false}. Caps Lock has no part in the state.
    const frame::ShiftState expected{(e.mod & KMOD_CTRL) != 0, (e.mod & KMOD_ALT) != 0,
                                     (e.mod & KMOD_SHIFT) != 0};
    // The number counts from 0, so it is the index of the failing row in events.
    EXPECT_EQ(host.shift(), expected) << "event " << n;
    ++n;
  }
}

TEST(KeyTranslation, CtrlPauseIsTheBreakKeyAndSendsNothingOnRelease) {
  SdlTranslator t;
  host::HostShiftState host;
  // Called for its effect on the host, which now holds Ctrl; the returned states are not needed.
  StatesDuring(host, t.Translate(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL));
  const ScanSequence press = t.Translate(SDL_SCANCODE_PAUSE, true, KMOD_LCTRL);
  // Both the make code 46 and its release C6 (46 + 80 hex) are sent at the press, each behind E0,
  // which is why the later release has nothing left to send.
  EXPECT_EQ(Codes(press), (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
  EXPECT_EQ(StatesDuring(host, press), (std::vector{kCtrl, kCtrl, kCtrl, kCtrl}));
  EXPECT_EQ(t.Translate(SDL_SCANCODE_PAUSE, false, KMOD_LCTRL).size, 0u);
  // Either Ctrl will do, and Alt held with it does not change the codes.
  EXPECT_EQ(Codes(t.Translate(SDL_SCANCODE_PAUSE, true, KMOD_RCTRL | KMOD_LALT)),
            (Bytes{0xE0, 0x46, 0xE0, 0xC6}));
}

TEST(KeyTranslation, PauseAloneIsCtrlNumLockWithCtrlHeldBetweenItsCodes) {
  SdlTranslator t;
  host::HostShiftState host;
  const ScanSequence press = t.Translate(SDL_SCANCODE_PAUSE, true, KMOD_NONE);
  // E1 leads each half: Ctrl and Num Lock go down (1D, 45), then both come up (9D, C5).
  EXPECT_EQ(Codes(press), (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
  // Ctrl shows from the third entry, after 1D has been received, so 45 arrives with Ctrl held. It
  // is gone at the last entry because 9D came just before C5.
  EXPECT_EQ(StatesDuring(host, press), (std::vector{kNone, kNone, kCtrl, kCtrl, kCtrl, kNone}));
  EXPECT_EQ(t.Translate(SDL_SCANCODE_PAUSE, false, KMOD_NONE).size, 0u);
}

TEST(KeyTranslation, AutoRepeatDeliversRepeatedPresses) {
  SdlTranslator t;
  // No release comes between the three presses, and each still sends the full make code; the
  // translator does not filter out a key that is already down.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Codes(t.Translate(SDL_SCANCODE_B, true, 0)), Bytes{0x30});
  EXPECT_EQ(Codes(t.Translate(SDL_SCANCODE_B, false, 0)), Bytes{0xB0});
}

TEST(KeyTranslation, LaptopAlternativesSendTheKeysCodesAndSilentReleases) {
  SdlTranslator t;
  host::HostShiftState host;
  StatesDuring(host, t.Translate(SDL_SCANCODE_RCTRL, true, KMOD_RCTRL));
  const ScanSequence breakKey = t.Translate(kAlternativeBreak, true, KMOD_RCTRL);
  // The leading 1D is a Ctrl press of the sequence's own. It is sent even though the host already
  // holds Ctrl from the right key, and no 9D follows it.
  EXPECT_EQ(Codes(breakKey), (Bytes{0x1D, 0xE0, 0x46, 0xE0, 0xC6}));
  EXPECT_EQ(StatesDuring(host, breakKey), (std::vector{kCtrl, kCtrl, kCtrl, kCtrl, kCtrl}));
  // Ctrl+F10 is Ctrl+Num Lock, and Ctrl stays held.
  const ScanSequence pause = t.Translate(kAlternativePause, true, KMOD_RCTRL);
  EXPECT_EQ(Codes(pause), (Bytes{0x1D, 0x45, 0xC5}));
  // These are the states before each code; the check of host.shift() below covers the state after
  // the last one, where a 9D in the sequence would have dropped the Ctrl still held by the user.
  EXPECT_EQ(StatesDuring(host, pause), (std::vector{kCtrl, kCtrl, kCtrl}));
  EXPECT_EQ(host.shift(), kCtrl);
  // Ctrl held since before the host could see it: the stand-ins still carry Ctrl.
  host::HostShiftState fresh;
  // The first entry is kNone because this host never received a Ctrl code. The sequence's own 1D
  // sets it in time for 45, the code that needs it.
  EXPECT_EQ(StatesDuring(fresh, t.Translate(kAlternativePause, true, KMOD_LCTRL)),
            (std::vector{kNone, kCtrl, kCtrl}));
  // Released after Ctrl: still silent, so the release cannot end the pause it started.
  EXPECT_EQ(t.Translate(kAlternativePause, false, KMOD_NONE).size, 0u);
  // The press this release belongs to is the one made at the start of the test; the pause key used
  // in between has not made the translator forget it.
  EXPECT_EQ(t.Translate(kAlternativeBreak, false, KMOD_RCTRL).size, 0u);
  // The next plain press and release are ordinary again.
  EXPECT_EQ(Codes(t.Translate(kAlternativePause, true, KMOD_NONE)), Bytes{0x44});
  // The silent release above applied to one press only. Without Ctrl the key sends its plain code
  // 44, and its release is C4 again.
  EXPECT_EQ(Codes(t.Translate(kAlternativePause, false, KMOD_NONE)), Bytes{0xC4});
}

// Every key of the PC keyboard by SDL's name for it, its codes written out as the keyboard's rows
// give them, and nothing for any other scancode (Pause: a sequence of its own).
TEST(KeyTranslation, EveryScancodeSendsThePcKeysCode) {
  // A stretch of keys with consecutive codes and the same prefix. A gap in the codes, or a change
  // between plain and extended, needs a new run.
  struct Run {
    std::uint8_t first;  // the codes of `keys` follow each other from here
    bool extended;
    std::vector<SDL_Scancode> keys;
  };
  const Run runs[] = {
      {0x01, false, {SDL_SCANCODE_ESCAPE}},
      {0x02,
       false,
       {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
        SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0,
        SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_BACKSPACE}},
      {0x0F,
       false,
       {SDL_SCANCODE_TAB,
        SDL_SCANCODE_Q,
        SDL_SCANCODE_W,
        SDL_SCANCODE_E,
        SDL_SCANCODE_R,
        SDL_SCANCODE_T,
        SDL_SCANCODE_Y,
        SDL_SCANCODE_U,
        SDL_SCANCODE_I,
        SDL_SCANCODE_O,
        SDL_SCANCODE_P,
        SDL_SCANCODE_LEFTBRACKET,
        SDL_SCANCODE_RIGHTBRACKET,
        SDL_SCANCODE_RETURN,
        SDL_SCANCODE_LCTRL,
        SDL_SCANCODE_A,
        SDL_SCANCODE_S,
        SDL_SCANCODE_D,
        SDL_SCANCODE_F,
        SDL_SCANCODE_G,
        SDL_SCANCODE_H,
        SDL_SCANCODE_J,
        SDL_SCANCODE_K,
        SDL_SCANCODE_L,
        SDL_SCANCODE_SEMICOLON,
        SDL_SCANCODE_APOSTROPHE,
        SDL_SCANCODE_GRAVE,
        SDL_SCANCODE_LSHIFT,
        SDL_SCANCODE_BACKSLASH,
        SDL_SCANCODE_Z,
        SDL_SCANCODE_X,
        SDL_SCANCODE_C,
        SDL_SCANCODE_V,
        SDL_SCANCODE_B,
        SDL_SCANCODE_N,
        SDL_SCANCODE_M,
        SDL_SCANCODE_COMMA,
        SDL_SCANCODE_PERIOD,
        SDL_SCANCODE_SLASH,
        SDL_SCANCODE_RSHIFT,
        SDL_SCANCODE_KP_MULTIPLY,
        SDL_SCANCODE_LALT,
        SDL_SCANCODE_SPACE,
        SDL_SCANCODE_CAPSLOCK,
        SDL_SCANCODE_F1,
        SDL_SCANCODE_F2,
        SDL_SCANCODE_F3,
        SDL_SCANCODE_F4,
        SDL_SCANCODE_F5,
        SDL_SCANCODE_F6,
        SDL_SCANCODE_F7,
        SDL_SCANCODE_F8,
        SDL_SCANCODE_F9,
        SDL_SCANCODE_F10,
        SDL_SCANCODE_NUMLOCKCLEAR,
        SDL_SCANCODE_SCROLLLOCK,
        SDL_SCANCODE_KP_7,
        SDL_SCANCODE_KP_8,
        SDL_SCANCODE_KP_9,
        SDL_SCANCODE_KP_MINUS,
        SDL_SCANCODE_KP_4,
        SDL_SCANCODE_KP_5,
        SDL_SCANCODE_KP_6,
        SDL_SCANCODE_KP_PLUS,
        SDL_SCANCODE_KP_1,
        SDL_SCANCODE_KP_2,
        SDL_SCANCODE_KP_3,
        SDL_SCANCODE_KP_0,
        SDL_SCANCODE_KP_PERIOD,
        SDL_SCANCODE_SYSREQ}},
      {0x2B, false, {SDL_SCANCODE_NONUSHASH}},  // where the US layout has backslash
      {0x56, false, {SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_F11, SDL_SCANCODE_F12}},
      {0x1C, true, {SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_RCTRL}},
      {0x35, true, {SDL_SCANCODE_KP_DIVIDE}},
      {0x37, true, {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_RALT}},
      {0x47, true, {SDL_SCANCODE_HOME, SDL_SCANCODE_UP, SDL_SCANCODE_PAGEUP}},
      {0x4B, true, {SDL_SCANCODE_LEFT}},
      {0x4D, true, {SDL_SCANCODE_RIGHT}},
      {0x4F,
       true,
       {SDL_SCANCODE_END, SDL_SCANCODE_DOWN, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_INSERT,
        SDL_SCANCODE_DELETE}},
      {0x5B, true, {SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI, SDL_SCANCODE_APPLICATION}},
  };
  // Indexed by scancode. An entry left at its default stands for a key that sends nothing, so
  // unlisted scancodes are checked as well.
  std::vector<Set1Key> expected(SDL_NUM_SCANCODES);
  std::size_t keys = 0;
  for (const Run& run : runs) {
    // A copy that counts up through the run: the one from 0x02 gives key 1 the code 02 and
    // Backspace, its thirteenth key, 0E, just before Tab's run begins at 0F.
    auto code = run.first;
    for (const SDL_Scancode key : run.keys) {
      // An entry that is no longer the default was filled by an earlier run. Stopping here
      // prevents a second listing from silently replacing the first.
      ASSERT_EQ(expected[key], Set1Key{}) << "scancode " << key << " listed twice";
      expected[key] = Set1Key{code++, run.extended};
      ++keys;
    }
  }
  // Catches a key dropped from the list by mistake. The runs add up to 1 + 13 + 70 + 1 + 3 for the
  // plain codes and 18 for the extended ones; adding a key means changing this number too.
  EXPECT_EQ(keys, 106u);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    // Asks the table directly, with no modifiers or earlier presses involved. Pause is absent from
    // the runs, so the table must have no code for it.
    const Set1Key key = Set1KeyForUsage(static_cast<std::uint16_t>(sc));
    const Set1Key& want = expected[static_cast<std::size_t>(sc)];
    // The codes are converted to int because a std::uint8_t would print as a character. std::hex
    // comes after the scancode, which therefore appears in decimal and the codes in hexadecimal.
    EXPECT_TRUE(key == want) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)) << " (" << sc
                             << "): " << std::hex << int{key.code} << " extended " << key.extended
                             << ", not " << int{want.code} << " extended " << want.extended;
  }
}

}  // namespace
}  // namespace morvane::host
