// morvane's screensaver: the walk alone on an X window, the one a screensaver daemon gives it, the
// root window, a window given by its id, or one of its own.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/clock/live_clock.h"
#include "host/clock/run_file.h"
#include "host/clock/shown.h"
#include "host/posix/posix_process.h"
#include "host/view/pace.h"
#include "host/view/view_host.h"
#include "host/x11/window_target.h"
#include "host/x11/x11_driver.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace {

using namespace morvane;

// For a bad argument or a bad MORVANE_CLOCK_START; kNoWindowExit is for a driver that cannot
// connect.
constexpr int kUsageExit = 2;
constexpr int kNoWindowExit = 1;

// The presets, range and default named here must agree with host::kPacePresets, kDefaultPace and
// ParsePace, so a change there needs one here.
constexpr const char* kHelp =
    "Usage: morvane [--root | --window-id ID | --window] [--pace P] [--square-pixels]\n"
    "       morvane --help | --version\n"
    "\n"
    "The random walk alone, as a screensaver: no title, no keys, no report. It runs until\n"
    "SIGTERM (exit 143) or until its window is destroyed (exit 0).\n"
    "\n"
    "  --root           draw on the window XSCREENSAVER_WINDOW names, else on the root window\n"
    "  --window-id ID   draw on the window ID (decimal, or hexadecimal with 0x)\n"
    "  --window         draw in a window of its own (the default)\n"
    "  --pace P         points a second: a preset (60, 600, 2000, 6000, 20000, 60000,\n"
    "                   600000), any number from 1 to 100000000, or max; 6000 by default\n"
    "  --square-pixels  square pixels (640 x 350), not the 4:3 picture\n";

// How the walk is shown: the pace in points a second (0: max) and the picture's shape.
struct Presentation {
  // kDefaultPace is an index into the presets, not a number of points.
  std::uint64_t pace = host::kPacePresets[host::kDefaultPace].pointsPerSecond;
  host::Aspect aspect = host::Aspect::kFourByThree;
};

// The walk on the view host over the X window, the frame's output going nowhere: a break's report
// is for no one to read.
template <typename ClockType>
int Run(host::X11Driver& driver, const Presentation& shown, ClockType& clock) {
  host::ViewHost view(driver);
  view.SetPace(shown.pace);
  view.set_aspect(shown.aspect);
  display::Surface surface(view);
  // The process, frame, generator and variables are made inside the callable, so they last just as
  // long as the walk, while driver, view and surface outlive them.
  return view.Run(surface, [&] {
    host::PosixProcess process(host::PosixProcessOptions{false, 0, -1});
    process.set_wake_fd(driver.WakeFd());
    frame::Frame frame(process, view, surface);
    random::Generator generator;
    walk::ProgramVariables variables;
    walk::BasicMachine<ClockType> machine{surface, generator, clock, frame, variables};
    return walk::RunOnFrame(frame, machine);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Starts as a window of its own. --root, --window-id and --window each replace the target, so
  // the last one given wins; it is empty only after a failed RootTarget, which ends the program at
  // once.
  std::optional<host::WindowTarget> target = host::WindowTarget{};
  Presentation shown;
  // Arguments take effect from left to right, and the first --help, --version or error returns.
  // With --help --bogus the help is printed and the exit code is 0; with --bogus --help it is 2.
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
      // ++i moves past the value, so the loop does not read it as an option, and argv[i] in the
      // message below is the value.
      const auto id = host::ParseWindowId(argv[++i]);
      if (!id) {
        std::fprintf(stderr, "morvane: --window-id: '%s' is no window id\n",
                     host::Shown(argv[i]).c_str());
        return kUsageExit;
      }
      target = host::WindowTarget{host::TargetKind::kWindowId, *id};
    } else if (argument == "--window-id") {
      // Reached only when --window-id is the last argument, as the branch above takes every other
      // case.
      std::fprintf(stderr, "morvane: --window-id: needs a window id (see --help)\n");
      return kUsageExit;
    } else if (argument == "--window") {
      target = host::WindowTarget{};
    } else if (argument == "--pace" && i + 1 < argc) {
      // The next argument is taken as the value whatever it looks like: --pace --root hands --root
      // to ParsePace and leaves the target unchanged.
      const auto pace = host::ParsePace(argv[++i]);
      if (!pace) {
        std::fprintf(stderr, "morvane: --pace: '%s' is not a pace (see --help)\n",
                     host::Shown(argv[i]).c_str());
        return kUsageExit;
      }
      shown.pace = *pace;
    } else if (argument == "--pace") {
      std::fprintf(stderr, "morvane: --pace: needs a pace (see --help)\n");
      return kUsageExit;
    } else if (argument == "--square-pixels") {
      shown.aspect = host::Aspect::kSquarePixels;
    } else {
      std::fprintf(stderr, "morvane: unknown argument '%s' (see --help)\n",
                   host::Shown(argv[i]).c_str());
      return kUsageExit;
    }
  }
  // Read after the arguments, so --help and --version work whatever the variable holds.
  const char* start = std::getenv("MORVANE_CLOCK_START");
  // An optional rather than a plain number, because 0 hundredths is midnight and a valid start. An
  // empty variable counts as unset.
  std::optional<std::uint32_t> startHundredths;
  if (start != nullptr && start[0] != '\0') {
    std::uint32_t hundredths = 0;
    if (!host::ParseReading(start, hundredths)) {
      std::fprintf(stderr, "morvane: MORVANE_CLOCK_START: '%s' is not a time HH:MM:SS.CC\n",
                   host::Shown(start).c_str());
      return kUsageExit;
    }
    startHundredths = hundredths;
  }
  host::X11Driver driver(*target);
  std::string error;
  if (!driver.Connect(error)) {
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    return kNoWindowExit;
  }
  host::SystemRealTime realTime;
  // The two clocks have different time sources, so each branch builds its own and calls Run while
  // its locals still live. shifted is declared before clock and so is destroyed after it.
  if (startHundredths) {
    host::ShiftedRealTime shifted(realTime, *startHundredths);
    host::LiveClock clock(shifted);
    return Run(driver, shown, clock);
  }
  host::LiveClock clock(realTime);
  return Run(driver, shown, clock);
}
