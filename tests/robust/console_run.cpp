// The walker program on the POSIX console host with a screen of its own, for process-level tests
// of the console host under a terminal, without a window:
//   console_run no-display   the screen cannot be shown: line 10's report, then the key prompt
//   console_run walk         a headless screen: the walk runs until a break
// Opening the screen takes 300 ms, as a window system's start does, and writes "opening" to
// standard error first. SIGUSR1 is the pause key (Ctrl+Num Lock), as the window would send it.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/posix/posix_host.h"
#include "host/window_keyboard.h"
#include "random/generator.h"
#include "walk/walker_program.h"

namespace {

using namespace morvane;

std::atomic<frame::KeyboardWatch*> gWatch{nullptr};

void OnPauseKey(int) {
  frame::KeyboardWatch* watch = gWatch.load(std::memory_order_acquire);
  if (watch == nullptr) return;
  const frame::ShiftState ctrl{true, false, false};
  watch->OnScanCode(frame::scan::kNumLock, ctrl);
  watch->OnScanCode(static_cast<std::uint8_t>(frame::scan::kNumLock | frame::scan::kReleaseBit),
                    ctrl);
}

// A keyboard with no keys of its own: it only hands the watch to the pause-key signal.
class SignalKeyboard final : public host::WindowKeyboard {
 public:
  void SetWatch(frame::KeyboardWatch* watch) override {
    gWatch.store(watch, std::memory_order_release);
  }
  void DiscardTypeAhead() override {}
  bool TakeKeystroke() override { return false; }
  bool WaitForActivity(int) override { return false; }
  bool Gone() override { return false; }
  void CloseDisplay() override {}
};

class SlowScreen final : public display::Screen {
 public:
  explicit SlowScreen(bool shows) : shows_(shows) {}
  bool Open() override {
    constexpr char kOpening[] = "opening\n";
    if (write(STDERR_FILENO, kOpening, sizeof kOpening - 1) < 0) return false;
    timespec pause{0, 300'000'000};
    while (nanosleep(&pause, &pause) != 0) {
    }
    return shows_;
  }

 private:
  bool shows_;
};

// One hundredth of a second for every 1000 readings.
class CountingClock final : public random::Clock {
 public:
  random::ClockReading Read() override { return random::ReadingFromHundredths(ReadHundredths()); }
  std::uint32_t ReadHundredths() override { return 3'600'000 + reads_++ / 1000; }

 private:
  std::uint32_t reads_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "no-display") != 0 && std::strcmp(argv[1], "walk") != 0)) {
    constexpr char kUsage[] = "usage: console_run no-display|walk\n";
    (void)!write(STDERR_FILENO, kUsage, sizeof kUsage - 1);
    return 2;
  }
  struct sigaction pause {};
  pause.sa_handler = OnPauseKey;
  sigemptyset(&pause.sa_mask);
  pause.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &pause, nullptr);

  SlowScreen screen(std::strcmp(argv[1], "walk") == 0);
  static display::Surface surface(screen);
  SignalKeyboard keyboard;
  host::PosixHost posix;
  posix.set_window(&keyboard);
  frame::Frame frame(posix, surface);
  random::Generator generator;
  CountingClock clock;
  walk::ProgramVariables variables;
  walk::Machine machine{surface, generator, clock, frame, variables};
  return frame.StartUp(
      [](void* context) { walk::WalkerProgram(*static_cast<walk::Machine*>(context)); }, &machine);
}
