/*
 * Drives the keyboard watch at three levels: alone against a table, in front of a host that tracks
 * Ctrl, Alt and Shift, and inside a whole frame on a fake host. Scan codes go into OnScanCode,
 * which answers pass or swallow and records requests in the shared KeyboardState.
 * TakeKeyboardEvent takes those requests one at a time, and in the frame tests a statement check
 * acts on them. The watch only asks for a pause; whoever takes the event changes paused, so the
 * tests with no frame do that themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "frame/keyboard_watch.h"
#include "host/keys/host_shift_state.h"

namespace morvane::frame::testing {
namespace {

using Calls = std::vector<std::string>;

// The members stand in the order Ctrl, Alt, Shift, so {true, true, false} is Ctrl+Alt.
constexpr ShiftState kNone{};
constexpr ShiftState kCtrl{true, false, false};
constexpr ShiftState kCtrlAlt{true, true, false};
constexpr ShiftState kShift{false, false, true};
constexpr KeyDisposition P = KeyDisposition::kPass;
constexpr KeyDisposition S = KeyDisposition::kSwallow;

// The shift state is given by hand with each code and is not worked out from earlier codes, so
// {0x46, kCtrl} needs no 0x1D before it.
struct Key {
  std::uint8_t code;
  ShiftState shift;
};

// The recorded fields describe the state after the last key. They are flags and not counts: two
// breaks in a row leave the same single request as one.
struct WatchCase {
  const char* name;
  bool paused;
  bool redirector;
  std::vector<Key> keys;
  // One entry for each key, in the same order.
  std::vector<KeyDisposition> dispositions;
  bool breakRecorded;
  bool pauseRecorded;
  bool echoRecorded;
};

// Scan codes and shift states in; pass or swallow and the recorded events out.
TEST(KeyboardWatch, Table) {
  // A release is the press code with the high bit set: 0x46 goes down, 0xC6 comes up. The
  // redirector matters only for Ctrl+Alt+Break, which it lets through while running; during a
  // pause the same key is swallowed again and does not end the pause.
  const WatchCase cases[] = {
      {"break key",
       false,
       false,
       {{0xE0, kCtrl}, {0x46, kCtrl}, {0xE0, kCtrl}, {0xC6, kCtrl}},
       {P, S, P, P},
       true,
       false,
       false},
      {"two breaks", false, false, {{0x46, kCtrl}, {0x46, kCtrl}}, {S, S}, true, false, false},
      {"scroll lock alone",
       false,
       false,
       {{0x46, kNone}, {0xC6, kNone}},
       {P, P},
       false,
       false,
       false},
      {"pause key", false, false, {{0x45, kCtrl}, {0xC5, kCtrl}}, {S, P}, false, true, false},
      {"pause key with E1 prefix",
       false,
       false,
       {{0xE1, kCtrl}, {0x45, kCtrl}},
       {P, S},
       false,
       true,
       false},
      {"num lock alone", false, false, {{0x45, kNone}}, {P}, false, false, false},
      {"ctrl+alt+num lock", false, false, {{0x45, kCtrlAlt}}, {S}, false, false, false},
      {"ctrl+alt+break", false, false, {{0x46, kCtrlAlt}}, {S}, false, false, false},
      {"ctrl+alt+break, redirector", false, true, {{0x46, kCtrlAlt}}, {P}, false, false, false},
      {"ctrl+alt+break, redirector, paused",
       true,
       true,
       {{0x46, kCtrlAlt}},
       {S},
       false,
       false,
       false},
      {"ctrl+prtsc", false, false, {{0xE0, kCtrl}, {0x37, kCtrl}}, {P, P}, false, false, true},
      {"ctrl+c", false, false, {{0x2E, kCtrl}, {0xAE, kCtrl}}, {P, P}, false, false, false},
      {"ordinary key", false, false, {{0x1E, kNone}, {0x9E, kNone}}, {P, P}, false, false, false},
      {"paused: break ends the pause",
       true,
       false,
       {{0xE0, kCtrl}, {0x46, kCtrl}},
       {P, S},
       false,
       true,
       false},
      {"paused: pause key does not end it", true, false, {{0x45, kCtrl}}, {S}, false, false, false},
      {"paused: shift and ctrl pass",
       true,
       false,
       {{0x2A, kShift}, {0xAA, kNone}, {0x36, kShift}, {0x1D, kCtrl}, {0x9D, kNone}},
       {P, P, P, P, P},
       false,
       false,
       false},
      {"paused: lock keys, ins and alt swallowed",
       true,
       false,
       {{0x52, kNone}, {0x3A, kNone}, {0x45, kNone}, {0x46, kNone}, {0x38, kNone}, {0xB8, kNone}},
       {S, S, S, S, S, S},
       false,
       false,
       false},
      {"paused: a key ends it", true, false, {{0x1E, kNone}}, {S}, false, true, false},
      {"paused: a release ends it", true, false, {{0x9E, kNone}}, {S}, false, true, false},
      {"paused: prefix passes, the code after ends it",
       true,
       false,
       {{0xE0, kNone}, {0x48, kNone}},
       {P, S},
       false,
       true,
       false},
      {"paused: ctrl+prtsc echoes and ends it",
       true,
       false,
       {{0x37, kCtrl}},
       {S},
       false,
       true,
       true},
  };
  for (const WatchCase& c : cases) {
    KeyboardState state;
    // Set directly, because a recorded pause toggle is only a request and nothing in this test
    // takes it.
    state.paused.store(c.paused ? 1 : 0);
    KeyboardWatch watch(state, c.redirector);
    // ASSERT rather than EXPECT: the loop below indexes both vectors with one counter and would
    // read past the end of a shorter dispositions list.
    ASSERT_EQ(c.keys.size(), c.dispositions.size()) << c.name;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(watch.OnScanCode(c.keys[i].code, c.keys[i].shift), c.dispositions[i])
          << c.name << " key " << i;
    }
    EXPECT_EQ(state.breakRequested.load() != 0, c.breakRecorded) << c.name;
    EXPECT_EQ(state.pauseToggleRequested.load() != 0, c.pauseRecorded) << c.name;
    EXPECT_EQ(state.echoToggleRequested.load() != 0, c.echoRecorded) << c.name;
    // Checked in both directions: pending without a flag fails as well as a flag without pending.
    // Ctrl+C, for example, must leave all four at zero.
    EXPECT_EQ(state.eventsPending.load() != 0, c.breakRecorded || c.pauseRecorded || c.echoRecorded)
        << c.name;
    EXPECT_EQ(state.paused.load() != 0, c.paused) << c.name << ": the watch never writes paused";
  }
}

// The watch in front of the host, the host keeping the shift state from what reaches it. kTake is
// a statement check taking every event: a pause toggle flips paused, a break counts and ends the
// pause.
constexpr int kTake = -1;

struct HostStateCase {
  const char* name;
  // int rather than a byte, so that kTake, -1, can stand among codes from 0 to 0xFF.
  std::vector<int> steps;  // scan codes and kTake
  bool paused;
  // Breaks taken at a kTake step. A break key that ends a pause arrives as a pause toggle and is
  // not counted.
  int breaks;
  ShiftState hostShift;  // at the end
  // The codes the watch passed on, in order; a swallowed code is missing here.
  std::vector<std::uint8_t> received;
};

TEST(KeyboardWatch, ShiftStateKeptByTheHostFromWhatReachesIt) {
  // The first case traced: 0x1D passes and the host holds Ctrl, 0x45 is swallowed and the take
  // sets paused. 0xC5 is swallowed, 0x9D passes, and 0x38 is swallowed, so the host knows of no
  // Alt. After the next 0x1D the watch sees plain Ctrl with 0x46 and asks for a toggle, which the
  // second take turns into paused 0.
  const HostStateCase cases[] = {
      {"Alt held during a pause never reached the host: Ctrl+Scroll Lock ends it",
       {0x1D, 0x45, kTake, 0xC5, 0x9D, 0x38, 0x1D, 0x46, kTake, 0xC6, 0x9D, 0xB8},
       false,
       0,
       kNone,
       {0x1D, 0x9D, 0x1D, 0xC6, 0x9D, 0xB8}},
      {"Alt held during a pause, the break key with E0: ends it",
       {0x1D, 0x45, kTake, 0x38, 0xE0, 0x46, 0xE0, 0xC6, kTake},
       false,
       0,
       kCtrl,
       {0x1D, 0xE0, 0xE0}},
      {"Alt down before the pause key reached the host: Ctrl+Alt+Num Lock, no pause",
       {0x38, 0x1D, 0x45, 0xC5, kTake, 0x9D, 0xB8},
       false,
       0,
       kNone,
       {0x38, 0x1D, 0xC5, 0x9D, 0xB8}},
      {"Alt down before the break key reached the host: Ctrl+Alt+Break, swallowed",
       {0x38, 0x1D, 0xE0, 0x46, 0xE0, 0xC6, kTake},
       false,
       0,
       kCtrlAlt,
       {0x38, 0x1D, 0xE0, 0xE0, 0xC6}},
      {"Ctrl released during the pause reaches the host as a release: Scroll Lock alone after it",
       {0x1D, 0x45, kTake, 0xC5, 0x9D, 0x46, 0xC6, kTake},
       true,
       0,
       kNone,
       {0x1D, 0x9D}},
      {"Ctrl pressed during the pause reaches the host: the break key ends the pause; Ctrl's "
       "release after the prefix whose code was swallowed still lets go",
       {0x1D, 0x45, kTake, 0xC5, 0x9D, 0x1D, 0xE0, 0x46, 0xE0, 0xC6, kTake, 0x9D, 0x46, kTake},
       false,
       0,
       kNone,
       {0x1D, 0x9D, 0x1D, 0xE0, 0xE0, 0x9D, 0x46}},
      {"Shift during the pause reaches the host and does not end it",
       {0x1D, 0x45, kTake, 0xC5, 0x9D, 0x2A, kTake},
       true,
       0,
       kShift,
       {0x1D, 0x9D, 0x2A}},
      {"the Pause key: its E1 1D is Ctrl for Num Lock, its E1 9D lets go",
       {0xE1, 0x1D, 0x45, kTake, 0xE1, 0x9D, 0xC5, kTake},
       true,
       0,
       kNone,
       {0xE1, 0x1D, 0xE1, 0x9D}},
      {"right Ctrl and Num Lock",
       {0xE0, 0x1D, 0x45, kTake, 0xE0, 0x9D, 0xC5},
       true,
       0,
       kNone,
       {0xE0, 0x1D, 0xE0, 0x9D}},
      {"the break key while running",
       {0x1D, 0xE0, 0x46, 0xE0, 0xC6, kTake, 0x9D},
       false,
       1,
       kNone,
       {0x1D, 0xE0, 0xE0, 0xC6, 0x9D}},
      {"Scroll Lock after Ctrl was let go is no break",
       {0x1D, 0x9D, 0x46, 0xC6, kTake},
       false,
       0,
       kNone,
       {0x1D, 0x9D, 0x46, 0xC6}},
  };
  for (const HostStateCase& c : cases) {
    KeyboardState state;
    KeyboardWatch watch(state, false);
    host::HostShiftState host;
    std::vector<std::uint8_t> received;
    int breaks = 0;
    for (const int step : c.steps) {
      if (step == kTake) {
        // Takes until kNone, so a toggle and a break recorded before the same step are both
        // handled here. The toggle comes out first, and the break then leaves paused at 0.
        for (KeyboardEvent e = TakeKeyboardEvent(state); e != KeyboardEvent::kNone;
             e = TakeKeyboardEvent(state)) {
          if (e == KeyboardEvent::kPauseToggle) state.paused.store(state.paused.load() ^ 1);
          if (e == KeyboardEvent::kBreak) {
            ++breaks;
            state.paused.store(0);
          }
        }
        // Without this, -1 would be cast to 0xFF and sent through the watch as a scan code.
        continue;
      }
      const auto code = static_cast<std::uint8_t>(step);
      // The shift state is read before the host receives the code, so a key is judged by the keys
      // before it: the first 0x1D arrives with no shift, and the code after it sees Ctrl.
      if (watch.OnScanCode(code, host.shift()) == P) {
        host.Receive(code);
        received.push_back(code);
      }
    }
    EXPECT_EQ(state.paused.load() != 0, c.paused) << c.name;
    EXPECT_EQ(breaks, c.breaks) << c.name;
    EXPECT_EQ(host.shift(), c.hostShift) << c.name;
    EXPECT_EQ(received, c.received) << c.name;
  }
}

TEST(HostShiftState, ShiftKeys) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> codes;
    ShiftState shift;
  };
  // Left and right keys count separately: after 0x2A, 0x36, 0xAA the right Shift is still down and
  // Shift stays set. Ctrl is more lenient about a stray prefix: 0x1D, 0xE0, 0x9D lets go, although
  // the release carries an E0 that the press did not. That matters because the watch can pass a
  // prefix and swallow the code after it.
  const Case cases[] = {
      {"nothing yet", {}, kNone},
      {"left Ctrl held", {0x1D}, kCtrl},
      {"left Ctrl down and up", {0x1D, 0x9D}, kNone},
      {"right Alt", {0xE0, 0x38}, {false, true, false}},
      {"right Alt up, Alt let go", {0xE0, 0x38, 0xE0, 0xB8}, kNone},
      {"both Shifts, one let go", {0x2A, 0x36, 0xAA}, kShift},
      {"a prefix whose code never came", {0x1D, 0xE0, 0x9D}, kNone},
      {"the Pause key's Ctrl, held", {0xE1, 0x1D}, kCtrl},
      {"the whole Pause key", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, kNone},
      {"Ctrl+Scroll Lock", {0x1D, 0x46, 0xC6, 0x9D}, kNone},
      {"lock keys held are no shift keys", {0x3A, 0x45, 0x46}, kNone},
      {"a prefix holds for the next code only", {0xE0, 0x1E, 0x1D}, kCtrl},
  };
  for (const Case& c : cases) {
    host::HostShiftState host;
    for (const std::uint8_t code : c.codes) host.Receive(code);
    EXPECT_EQ(host.shift(), c.shift) << c.name;
  }
}

// The keys are pressed as break, pause, echo and taken in the reverse order, so arrival order
// cannot explain the result.
TEST(TakeKeyboardEvent, PriorityEchoThenPauseThenBreak) {
  KeyboardState state;
  KeyboardWatch watch(state, false);
  watch.OnScanCode(0x46, kCtrl);
  watch.OnScanCode(0x45, kCtrl);
  watch.OnScanCode(0x37, kCtrl);
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kEchoToggle);
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kPauseToggle);
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kBreak);
  EXPECT_EQ(state.eventsPending.load(), 1) << "set again after every event taken";
  // This call finds pending set but no flag left, and only now is pending cleared. A caller
  // therefore has to take until kNone, not until the last event it expects.
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kNone);
  EXPECT_EQ(state.eventsPending.load(), 0);
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kNone);
}

TEST(TakeKeyboardEvent, FlagWithoutEventsPendingWaits) {
  KeyboardState state;
  state.breakRequested.store(1);  // the watch sets the flag first; pending comes after
  // Pending is the gate: while it is 0 the flag is not looked at, but it is not lost either, and
  // the take below still returns it.
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kNone);
  state.eventsPending.store(1);
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kBreak);
}

// Covers both ends of a run: a break before the watch is installed goes to the host like other
// keys, and one after the last check is recorded but not acted on.
TEST_F(FrameTest, ABreakBeforeTheFirstCheckIsNotSeen) {
  Run([&] {
    host.Codes({0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D});
    EXPECT_EQ(host.received.size(), 6u) << "the host had the break key";
    frame.Check(10);
    EXPECT_NE(host.watch, nullptr) << "the first check installs the watch";
    frame.Check(20);
    host.Codes({0x1D, 0xE0, 0x46});
  });
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kNone);
  EXPECT_EQ(host.console, "") << "the program returned: no report, no prompt";
  // Taken only after the program returned: a break at a check it never reached.
  EXPECT_EQ(frame.keyboard().breakRequested.load(), 1);
}

// Ctrl+Num Lock, Alt held, then Ctrl+Scroll Lock: the host never saw Alt go down, so the break
// key ends the pause.
TEST_F(FrameTest, AltHeldDuringAPauseDoesNotKeepTheBreakKeyFromEndingIt) {
  // Runs on each wait of the pause loop, with keyboardWaits already counting the current one. The
  // first batch leaves the pause standing, so the frame waits again; the second ends it.
  host.onWaitForKeyboardEvent = [&] {
    if (host.keyboardWaits == 1) host.Codes({0xC5, 0x9D, 0x38});
    if (host.keyboardWaits == 2) host.Codes({0x1D, 0x46, 0xC6, 0x9D});
  };
  bool resumed = false;
  Run([&] {
    Line10();
    // Codes takes no shift state, so Ctrl has to go down through its own code before Num Lock
    // counts as the pause key.
    host.Codes({0x1D, 0x45});
    frame.Check(20);
    resumed = true;
    frame.Check(30);
  });
  EXPECT_TRUE(resumed);
  EXPECT_EQ(host.keyboardWaits, 2);
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kNone);
}

TEST_F(FrameTest, BreakActsAtTheNextCheckOnce) {
  std::vector<int> lines;
  Run([&] {
    Line10();
    lines.push_back(10);
    // Pressed twice before one check: both presses set the same request, so the report below
    // appears once.
    host.BreakKey();
    host.BreakKey();
    lines.push_back(10);  // the rest of the line completes
    // Does not return, since it takes the break; that is why no 20 is in lines.
    frame.Check(20);
    lines.push_back(20);
  });
  EXPECT_EQ(lines, (std::vector<int>{10, 10}));
  EXPECT_EQ(host.console, "*Break*\r\nHit any key to return to system\r\n");
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kBreak);
}

TEST_F(FrameTest, CtrlCDoesNotStopTheWalk) {
  Run([&] {
    Line10();
    host.Keys({0x2E, 0xAE}, kCtrl);
    frame.Check(20);
  });
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kNone);
}

TEST_F(FrameTest, PauseHoldsTheWalkUntilAnOrdinaryKey) {
  // Nothing is pressed on the second wait, so the frame must also wait again after a wake without
  // a key, which gives three waits in all.
  host.onWaitForKeyboardEvent = [&] {
    if (host.keyboardWaits == 1) host.Keys({0x2A, 0xAA, 0x3A}, kNone);  // shift, caps: still paused
    if (host.keyboardWaits == 3) host.Keys({0x1E}, kNone);              // 'a' ends it
  };
  bool resumed = false;
  Run([&] {
    Line10();
    host.PauseKey();
    frame.Check(20);
    resumed = true;
    EXPECT_EQ(frame.keyboard().paused.load(), 0);
    frame.Check(30);
  });
  EXPECT_TRUE(resumed);
  EXPECT_EQ(host.keyboardWaits, 3);
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kNone);
}

TEST_F(FrameTest, BreakDuringAPauseEndsThePauseOnly) {
  // With paused set, the watch records this as a pause toggle and not as a break, so the run goes
  // on with no report.
  host.onWaitForKeyboardEvent = [&] { host.BreakKey(); };
  bool resumed = false;
  Run([&] {
    Line10();
    host.PauseKey();
    frame.Check(20);
    resumed = true;
    frame.Check(30);
  });
  EXPECT_TRUE(resumed);
  EXPECT_EQ(host.keyboardWaits, 1);
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kNone);
}

TEST_F(FrameTest, PauseAndBreakBeforeOneCheckEndWithTheBreak) {
  Run([&] {
    Line10();
    host.PauseKey();
    // Pressed before a check has taken the toggle, so paused is still 0 and this is recorded as a
    // real break. The check takes both before it would wait, hence no keyboard waits.
    host.BreakKey();
    frame.Check(20);
  });
  EXPECT_EQ(host.keyboardWaits, 0);
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kBreak);
  EXPECT_EQ(frame.keyboard().paused.load(), 0);
  EXPECT_EQ(host.console, "*Break*\r\nHit any key to return to system\r\n");
}

TEST_F(FrameTest, EchoToggleFlipsThePrinterEcho) {
  Run([&] {
    Line10();
    host.Keys({0xE0, 0x37, 0xE0, 0xB7}, kCtrl);
    frame.Check(20);
    EXPECT_TRUE(frame.printerEcho());
    // A second press before the next check flips the echo back, so the request is a toggle and
    // does not set a fixed value.
    host.Keys({0xE0, 0x37}, kCtrl);
    frame.Check(30);
    EXPECT_FALSE(frame.printerEcho());
  });
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kNone);
}

TEST_F(FrameTest, TerminationAtTheNextCheckWithoutPrompt) {
  bool reached = false;
  const int exitCode = Run([&] {
    Line10();
    // Only asks; the run ends at the check below, which does not return. 143 is 128 + 15, the
    // usual exit code for SIGTERM.
    frame.RequestTermination(143);
    frame.Check(20);
    reached = true;
  });
  EXPECT_EQ(exitCode, 143);
  EXPECT_FALSE(reached);
  EXPECT_EQ(host.console, "");
  // The last seven calls, compared as a sequence: the display is restored first and the console
  // flushed last.
  const Calls ending(host.calls.end() - 7, host.calls.end());
  EXPECT_EQ(ending,
            (Calls{"RestoreDisplay", "RemoveKeyboardWatch", "RestoreBreakChecking", "RemoveTraps",
                   "ShutDownFloatingPoint", "GiveBackDivideTrap", "FlushConsole"}));
}

TEST_F(FrameTest, TerminationEndsThePauseWait) {
  // No key arrives, so paused stays set; the loop has to look at the termination request after
  // each wake, or it would wait again.
  host.onWaitForKeyboardEvent = [&] { frame.RequestTermination(129); };
  EXPECT_EQ(Run([&] {
              Line10();
              host.PauseKey();
              frame.Check(20);
              ADD_FAILURE() << "the walk went on";
            }),
            129);
  EXPECT_EQ(host.keyboardWaits, 1);
}

TEST_F(FrameTest, TerminationEndsTheKeyPromptsWait) {
  // The request comes while the break's key prompt is waiting: the wait is cancelled and the exit
  // code is the requested 130, with the ending still run through to the flush.
  host.onWaitForKey = [&] { frame.RequestTermination(130); };
  EXPECT_EQ(Run([&] {
              Line10();
              host.BreakKey();
              frame.Check(20);
            }),
            130);
  EXPECT_TRUE(host.keyWaitCancelled);
  EXPECT_EQ(host.calls.back(), "FlushConsole");
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "RestoreDisplay"), host.calls.end());
}

// The break and pause keys at the key prompt are swallowed by the watch, still in place.
TEST_F(FrameTest, WatchStaysInPlaceThroughTheKeyPrompt) {
  host.onWaitForKey = [&] {
    ASSERT_NE(host.watch, nullptr);
    EXPECT_EQ(host.watch->OnScanCode(0x46, kCtrl), S);
    EXPECT_EQ(host.watch->OnScanCode(0x45, kCtrl), S);
    // An ordinary key passes because the frame is not paused here; during a pause the watch would
    // swallow it and the prompt would get no key.
    EXPECT_EQ(host.watch->OnScanCode(0x1E, kNone), P);
  };
  Run([&] {
    Line10();
    host.BreakKey();
    frame.Check(20);
  });
  EXPECT_EQ(host.watch, nullptr);
}

}  // namespace
}  // namespace morvane::frame::testing
