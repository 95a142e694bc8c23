// The keyboard watch on another thread, as the window's event thread runs it, against the walk's
// statement checks through the frame: a flood of keys never ends the run by itself, and the one
// break that follows it ends the run exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "frame/keyboard_watch.h"
#include "tests/frame/fake_host.h"

namespace morvane::frame::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kLines[] = {10,  20,  30,  50,  60,  70,  80,  90,
                                    100, 110, 120, 130, 160, 170, 183, 190};
constexpr std::uint8_t kBreakKey[] = {0xE0, 0x46, 0xE0, 0xC6};
constexpr auto kBreakTakes = std::chrono::seconds(10);  // far beyond any check's delay

// The watch handed to another thread.
class SharedWatchHost : public FakeHost {
 public:
  void InstallKeyboardWatch(KeyboardWatch& installed) override {
    FakeHost::InstallKeyboardWatch(installed);
    shared.store(&installed, std::memory_order_release);
  }
  void RemoveKeyboardWatch() override {
    shared.store(nullptr, std::memory_order_release);
    FakeHost::RemoveKeyboardWatch();
  }
  std::atomic<KeyboardWatch*> shared{nullptr};
};

// The keyboard: a flood of keys with no break among them, then, out of any pause with every event
// taken, the break key once.
void Type(SharedWatchHost& host, KeyboardState& state, unsigned seed, int keys,
          std::atomic<bool>& breakSent, const std::atomic<bool>& stop) {
  KeyboardWatch* watch = nullptr;
  while (!stop.load() && (watch = host.shared.load(std::memory_order_acquire)) == nullptr) {
    std::this_thread::yield();
  }
  if (watch == nullptr) return;
  std::mt19937 random(seed);
  for (int i = 0; i < keys && !stop.load(); ++i) {
    auto code = static_cast<std::uint8_t>(random());
    const ShiftState shift{(random() & 1) != 0, (random() & 3) == 0, (random() & 7) == 0};
    if (shift.ctrl && (code & 0x7F) == scan::kScrollLock) code = 0x1E;  // no breaks yet
    watch->OnScanCode(code, shift);
  }
  const auto ended = [&] {
    return stop.load() || host.shared.load(std::memory_order_acquire) == nullptr;
  };
  for (;;) {
    while (!stop.load() && (state.paused.load() != 0 || state.eventsPending.load() != 0)) {
      if (state.paused.load() != 0) watch->OnScanCode(0x1E, ShiftState{});
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Not once the run has ended: a run that a flood ended shows as a break never sent.
    if (ended()) return;
    breakSent.store(true, std::memory_order_release);
    for (const std::uint8_t code : kBreakKey) {
      watch->OnScanCode(code, ShiftState{true, false, false});
    }
    // A pause key of the flood taken just as the break came ends that pause instead, as on the PC:
    // the pause shows, and the break goes again. A break lost any other way ends nothing.
    while (!ended() && state.paused.load() == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ended()) return;
  }
}

TEST(WatchFlood, OneBreakAfterAFloodOfOtherKeysEndsTheRunOnce) {
  constexpr int kRounds = 20;
  constexpr int kKeysPerRound = 5000;
  for (int round = 0; round < kRounds; ++round) {
    SharedWatchHost host;
    host.outputIsConsole = false;  // no key prompt
    FakeScreen screen;
    display::Surface surface(screen);
    Frame frame(host, surface);
    std::atomic<bool> breakSent{false};
    std::atomic<bool> stop{false};
    bool lost = false;
    std::thread keyboard(Type, std::ref(host), std::ref(frame.keyboard()),
                         static_cast<unsigned>(round), kKeysPerRound, std::ref(breakSent),
                         std::cref(stop));
    Body program{[&] {
      Clock::time_point sent{};
      for (std::uint32_t n = 0;; ++n) {
        frame.Check(kLines[n % std::size(kLines)]);
        if ((n & 0xFFF) != 0 || !breakSent.load(std::memory_order_acquire)) continue;
        if (sent == Clock::time_point{}) sent = Clock::now();
        if (Clock::now() - sent > kBreakTakes) {
          lost = true;
          return;
        }
      }
    }};
    const int exitCode = frame.Run(&Body::Enter, &program);
    stop.store(true);
    keyboard.join();
    EXPECT_FALSE(lost) << "round " << round << ": the break was lost";
    EXPECT_TRUE(breakSent.load()) << "round " << round << ": the run ended before the break key";
    EXPECT_EQ(frame.recordedReport(), RecordedReport::kBreak) << "round " << round;
    EXPECT_EQ(host.console, "*Break*") << "round " << round;
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(frame.keyboard().breakRequested.load(), 0) << "round " << round << ": left over";
  }
}

}  // namespace
}  // namespace morvane::frame::testing
