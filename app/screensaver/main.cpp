// morvane's screensaver: the walk alone on an X window, the one a screensaver daemon gives it, the
// root window, a window given by its id, or one of its own.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/clock/live_clock.h"
#include "host/clock/run_file.h"
#include "host/posix/posix_process.h"
#include "host/view/pace.h"
#include "host/x11/window_target.h"
#include "host/x11/x11_view.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace {

using namespace morvane;
using Clock = std::chrono::steady_clock;

constexpr int kUsageExit = 2;
constexpr int kNoWindowExit = 1;
constexpr auto kRefreshPeriod = std::chrono::microseconds(16667);

constexpr const char* kHelp =
    "Usage: morvane [--root | --window-id ID | --window | --help | --version]\n"
    "\n"
    "The random walk alone, as a screensaver: no title, no keys, no report. It runs until\n"
    "SIGTERM (exit 143) or until its window is destroyed (exit 0).\n"
    "\n"
    "  --root           draw on the window XSCREENSAVER_WINDOW names, else on the root window\n"
    "  --window-id ID   draw on the window ID (decimal, or hexadecimal with 0x)\n"
    "  --window         draw in a window of its own (the default)\n";

// The screen and the waits of the walk on an X window: the pace's schedule, the picture sent at
// each refresh, the window's events taken meanwhile.
class SaverScreen final : public display::Screen, public frame::View {
 public:
  explicit SaverScreen(host::X11View& view) : view_(view) {
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
  }
  void set_surface(display::Surface* surface) { surface_ = surface; }
  void set_frame(frame::Frame* frame) { frame_ = frame; }
  std::uint64_t FirstBudget() { return schedule_.FirstBudget(host::kDefaultPace); }

  bool Open() override { return true; }
  std::uint64_t PlotBudgetSpent() override {
    const Clock::time_point now = Clock::now();
    const auto due = schedule_.Spent(host::kDefaultPace, Ms(now));
    if (now >= nextPresent_) {
      view_.Present(surface_->raster(), host::Aspect::kFourByThree, false);
      nextPresent_ = now + kRefreshPeriod;
    }
    const Clock::time_point until =
        now + std::chrono::microseconds(static_cast<std::int64_t>(due.waitMs * 1000.0));
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
      if (view_.TakeEvents(std::max(left, std::chrono::milliseconds(0)), wake_[0])) {
        view_.Present(surface_->raster(), host::Aspect::kFourByThree, true);
      }
      if (view_.gone()) {
        frame_->RequestTermination(0);
        return 1;
      }
      if (left.count() <= 0 || Clock::now() >= until) break;
    }
    return due.budget;
  }

  void WaitForKeyboardEvent() override {
    view_.TakeEvents(std::chrono::milliseconds(100), wake_[0]);
  }
  bool CanShowKeyPrompt() override { return false; }
  std::string RestoreDisplay() override {
    view_.Close();
    return {};
  }
  int WakeFd() const { return wake_[1]; }

 private:
  double Ms(Clock::time_point t) const {
    return std::chrono::duration<double, std::milli>(t - epoch_).count();
  }
  host::X11View& view_;
  display::Surface* surface_ = nullptr;
  frame::Frame* frame_ = nullptr;
  host::PaceSchedule schedule_;
  Clock::time_point epoch_ = Clock::now();
  Clock::time_point nextPresent_{};
  int wake_[2] = {-1, -1};
};

template <typename ClockType>
int Run(host::X11View& view, ClockType& clock) {
  SaverScreen screen(view);
  display::Surface surface(screen);
  screen.set_surface(&surface);
  surface.set_plot_budget(screen.FirstBudget());
  // Nothing of the frame's reaches standard output: a break's report is for no one to read.
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  host::PosixProcess process(host::PosixProcessOptions{false, 0, nowhere});
  process.set_wake_fd(screen.WakeFd());
  frame::Frame frame(process, screen, surface);
  screen.set_frame(&frame);
  random::Generator generator;
  walk::ProgramVariables variables;
  walk::BasicMachine<ClockType> machine{surface, generator, clock, frame, variables};
  const int code = walk::RunOnFrame(frame, machine);
  view.Close();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<host::WindowTarget> target = host::WindowTarget{};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("morvane %s (screensaver)\n", MORVANE_VERSION);
      return 0;
    }
    if (argument == "--root") {
      target = host::RootTarget(std::getenv("XSCREENSAVER_WINDOW"));
      if (!target) {
        std::fprintf(stderr, "morvane: XSCREENSAVER_WINDOW is no window id\n");
        return kUsageExit;
      }
    } else if (argument == "--window-id" && i + 1 < argc) {
      const auto id = host::ParseWindowId(argv[++i]);
      if (!id) {
        std::fprintf(stderr, "morvane: --window-id: '%s' is no window id\n", argv[i]);
        return kUsageExit;
      }
      target = host::WindowTarget{host::TargetKind::kWindowId, *id};
    } else if (argument == "--window-id") {
      std::fprintf(stderr, "morvane: --window-id: needs a window id (see --help)\n");
      return kUsageExit;
    } else if (argument == "--window") {
      target = host::WindowTarget{};
    } else {
      std::fprintf(stderr, "morvane: unknown argument '%s' (see --help)\n", argv[i]);
      return kUsageExit;
    }
  }
  host::X11View view;
  std::string error;
  if (!view.Open(*target, error)) {
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    return kNoWindowExit;
  }
  host::SystemRealTime realTime;
  const char* start = std::getenv("MORVANE_CLOCK_START");
  if (start != nullptr && start[0] != '\0') {
    std::uint32_t hundredths = 0;
    if (!host::ParseReading(start, hundredths)) {
      std::fprintf(stderr, "morvane: MORVANE_CLOCK_START: '%s' is not a time HH:MM:SS.CC\n", start);
      return kUsageExit;
    }
    host::ShiftedRealTime shifted(realTime, hundredths);
    host::LiveClock clock(shifted);
    return Run(view, clock);
  }
  host::LiveClock clock(realTime);
  return Run(view, clock);
}
