#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "frame/keyboard_watch.h"

namespace morvane::frame::testing {
namespace {

using Calls = std::vector<std::string>;

constexpr ShiftState kNone{};
constexpr ShiftState kCtrl{true, false, false};
constexpr ShiftState kCtrlAlt{true, true, false};
constexpr ShiftState kShift{false, false, true};
constexpr KeyDisposition P = KeyDisposition::kPass;
constexpr KeyDisposition S = KeyDisposition::kSwallow;

struct Key {
  std::uint8_t code;
  ShiftState shift;
};

struct WatchCase {
  const char* name;
  bool paused;
  bool redirector;
  std::vector<Key> keys;
  std::vector<KeyDisposition> dispositions;
  bool breakRecorded;
  bool pauseRecorded;
  bool echoRecorded;
};

// Scan codes and shift states in; pass or swallow and the recorded events out.
TEST(KeyboardWatch, Table) {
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
    state.paused.store(c.paused ? 1 : 0);
    KeyboardWatch watch(state, c.redirector);
    ASSERT_EQ(c.keys.size(), c.dispositions.size()) << c.name;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(watch.OnScanCode(c.keys[i].code, c.keys[i].shift).disposition, c.dispositions[i])
          << c.name << " key " << i;
    }
    EXPECT_EQ(state.breakRequested.load() != 0, c.breakRecorded) << c.name;
    EXPECT_EQ(state.pauseToggleRequested.load() != 0, c.pauseRecorded) << c.name;
    EXPECT_EQ(state.echoToggleRequested.load() != 0, c.echoRecorded) << c.name;
    EXPECT_EQ(state.eventsPending.load() != 0, c.breakRecorded || c.pauseRecorded || c.echoRecorded)
        << c.name;
    EXPECT_EQ(state.paused.load() != 0, c.paused) << c.name << ": the watch never writes paused";
  }
}

TEST(KeyboardWatch, ReleaseBitClearedOnlyWhilePaused) {
  KeyboardState state;
  KeyboardWatch watch(state, false);
  EXPECT_EQ(watch.OnScanCode(0x9E, kNone).code, 0x9E);
  state.paused.store(1);
  EXPECT_EQ(watch.OnScanCode(0xAA, kNone).code, 0x2A);
}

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
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kNone);
  EXPECT_EQ(state.eventsPending.load(), 0);
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kNone);
}

TEST(TakeKeyboardEvent, FlagWithoutEventsPendingWaits) {
  KeyboardState state;
  state.breakRequested.store(1);  // the watch sets the flag first; pending comes after
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kNone);
  state.eventsPending.store(1);
  EXPECT_EQ(TakeKeyboardEvent(state), KeyboardEvent::kBreak);
}

TEST_F(FrameTest, FirstStatementCheckInstallsTheWatch) {
  Run([&] {
    EXPECT_EQ(host.watch, nullptr) << "a break before the first check is not seen";
    frame.Check(10);
    EXPECT_NE(host.watch, nullptr);
    frame.Check(20);
  });
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kNone);
  EXPECT_EQ(host.console, "") << "the program returned: no report, no prompt";
}

TEST_F(FrameTest, BreakActsAtTheNextCheckOnce) {
  std::vector<int> lines;
  Run([&] {
    Line10();
    lines.push_back(10);
    host.BreakKey();
    host.BreakKey();
    lines.push_back(10);  // the rest of the line completes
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
    frame.RequestTermination(143);
    frame.Check(20);
    reached = true;
  });
  EXPECT_EQ(exitCode, 143);
  EXPECT_FALSE(reached);
  EXPECT_EQ(host.console, "");
  const Calls ending(host.calls.end() - 6, host.calls.end());
  EXPECT_EQ(ending, (Calls{"RestoreDisplay", "RemoveKeyboardWatch", "RestoreBreakChecking",
                           "RemoveTraps", "ShutDownFloatingPoint", "FlushConsole"}));
}

TEST_F(FrameTest, TerminationEndsThePauseWait) {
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
    EXPECT_EQ(host.watch->OnScanCode(0x46, kCtrl).disposition, S);
    EXPECT_EQ(host.watch->OnScanCode(0x45, kCtrl).disposition, S);
    EXPECT_EQ(host.watch->OnScanCode(0x1E, kNone).disposition, P);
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
