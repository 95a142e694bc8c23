// The keyboard watch on another thread, as the window's event thread runs it, against a program
// thread doing statement checks: a flood of keys never loses the break that follows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>

#include "frame/keyboard_watch.h"
#include "frame/statement_check.h"

namespace morvane::frame {
namespace {

// The program's side of the statement check: events taken as the frame takes them.
struct Program {
  KeyboardState& state;
  bool paused = false;
  int breaks = 0;

  // One statement check; false once a break is acted on.
  bool Check() {
    for (;;) {
      const KeyboardEvent event = TakeKeyboardEvent(state);
      if (event == KeyboardEvent::kPauseToggle) {
        paused = !paused;
        state.paused.store(paused ? 1 : 0, std::memory_order_relaxed);
      } else if (event == KeyboardEvent::kBreak) {
        paused = false;
        state.paused.store(0, std::memory_order_relaxed);
        ++breaks;
        return false;
      } else if (event == KeyboardEvent::kNone && !paused) {
        return true;
      } else if (event == KeyboardEvent::kNone) {
        std::this_thread::yield();
      }
    }
  }
};

TEST(WatchFlood, OneBreakAfterAFloodOfOtherKeysEndsTheRun) {
  constexpr int kRounds = 20;
  constexpr int kKeysPerRound = 5000;
  for (int round = 0; round < kRounds; ++round) {
    KeyboardState state;
    KeyboardWatch watch(state, false);
    Program program{state};
    std::thread keyboard([&] {
      std::mt19937 keys(static_cast<unsigned>(round));
      for (int i = 0; i < kKeysPerRound; ++i) {
        auto code = static_cast<std::uint8_t>(keys());
        const ShiftState shift{(keys() & 1) != 0, (keys() & 3) == 0, (keys() & 7) == 0};
        if (shift.ctrl && (code & 0x7F) == scan::kScrollLock) code = 0x1E;  // no breaks yet
        watch.OnScanCode(code, shift);
      }
      // Out of any pause, with every event taken: then one press of the break key.
      while (state.paused.load() != 0 || state.eventsPending.load() != 0) {
        if (state.paused.load() != 0) watch.OnScanCode(0x1E, ShiftState{});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      watch.OnScanCode(scan::kScrollLock, ShiftState{true, false, false});
    });
    while (program.Check()) {
    }
    keyboard.join();
    EXPECT_EQ(program.breaks, 1) << "round " << round;
  }
}

}  // namespace
}  // namespace morvane::frame
