// morvane.exe: the walk in a window on Windows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/clock/live_clock.h"
#include "host/clock/replay_clock.h"
#include "host/clock/run_file.h"
#include "host/clock/run_input.h"
#include "host/clock/scripted_clock.h"
#include "host/clock/shown.h"
#include "host/system_process.h"
#include "host/view/view_host.h"
#include "host/windows/win32_window.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace {

// Also returned for a run file that cannot be loaded and for a bad MORVANE_CLOCK_START.
constexpr int kUsageExit = 2;

// Written by hand beside the argument checks in main; a change to either needs the other.
constexpr const char* kHelp =
    "Usage: morvane [--run FILE | --help | --version]\n"
    "\n"
    "Shows the random walk in a window. Walkers leave a circle of radius 100 around a white\n"
    "seed point, step in eight directions with a yellow head and a fading trail, and are wiped\n"
    "out when they leave the circle.\n"
    "\n"
    "  --run FILE         replay a run: a screenshot, or a run file; the walk draws it again at\n"
    "                     the pace chosen, holds at its picture, and goes on past it after a key\n"
    "\n"
    "Keys in the window, the program's:\n"
    "  Ctrl+Pause or Ctrl+Scroll Lock   break: end the run (Ctrl+F9 on keyboards without them)\n"
    "  Pause or Ctrl+Num Lock           pause: hold the walk until another key (Ctrl+F10)\n"
    "and the window's own, which the program never sees:\n"
    "  Ctrl+F5                          screenshot: PNG files in the Pictures folder\n"
    "  Alt+Enter                        full screen on and off\n"
    "  Ctrl+F7                          4:3 picture or square pixels\n"
    "  Ctrl+F11, Ctrl+F12               slower, faster (60 points a second to max)\n"
    "Closing the window is a break; in a console, so is Ctrl+C.\n"
    "\n"
    "A screenshot is two files: NAME.png, the 640 x 350 screen in its 16 colours, and\n"
    "NAME-4x3.png, the picture as the 4:3 display shows it (640 x 480), each carrying the\n"
    "run that drew it (morvane --run NAME.png, or morvane-record --run NAME.png). NAME is\n"
    "morvane-YEAR-MM-DD-HH-MM-SS, with -2, -3, ... added when taken. They go to the Pictures\n"
    "folder, or the current directory; the title says where.\n"
    "\n"
    "Environment:\n"
    "  MORVANE_PACE_REPORT=1   at each pace change and at the end, write the time and the\n"
    "                          points plotted so far to standard error\n"
    "  MORVANE_CLOCK_START=HH:MM:SS.CC   the time of day starts there and runs on\n"
    "\n"
    "Exit codes: 0 after a break or a report; 2 for a wrong argument; 129 when the console\n"
    "was closed, 143 at logoff or shutdown.\n";

// A live run, or a replay held at `holdAt` plots, in the window on the view host.
template <typename ClockType>
int Show(ClockType& clock, std::optional<std::uint64_t> holdAt = std::nullopt) {
  using namespace morvane;
  // The window is declared before the view and the view before the surface, so each is destroyed
  // before the one it was built on.
  host::Win32Window window;
  host::ViewHost view(window);
  // The callback holds clock by reference, so the caller's clock has to outlive this view. It
  // formats the run from the clock's log and reads at the moment it is called, for the number of
  // plots it is given.
  view.set_run(
      [&clock](std::uint64_t plots) {
        return host::FormatRun(host::RunFromClock(clock.log(), clock.reads(), plots));
      },
      holdAt.has_value());
  // Set before Run starts the program, so the hold is in place from the first plot.
  if (holdAt) view.HoldAt(*holdAt);
  display::Surface surface(view);
  // The process, frame, generator and variables are made inside the callback: they start fresh
  // with the program and are gone when it returns, while the window, view and surface still stand.
  return view.Run(surface, [&] {
    host::SystemProcess process;
    process.set_wake_event(window.wake_event());
    frame::Frame frame(process, view, surface);
    random::Generator generator;
    walk::ProgramVariables variables;
    walk::BasicMachine<ClockType> machine{surface, generator, clock, frame, variables};
    return walk::RunOnFrame(frame, machine);
  });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane;
  // Comes before the arguments are read and before anything is written.
  host::PrepareProcess(argc, argv);
  // Exactly one file name; --run with none or with more falls through to the usage error below.
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) {
    host::LoadedRun loaded;
    std::string error;
    if (!host::LoadRun(argv[2], loaded, error)) {
      std::fprintf(stderr, "morvane: %s\n", error.c_str());
      return kUsageExit;
    }
    // The replay and its clock are locals of this block, which Show does not leave until the run
    // has ended.
    const host::Replay replay = host::ReplayOf(loaded.run);
    host::ReplayClock clock(replay);
    // Passing a count is what makes this a replay. Show tests whether there is one, not its value,
    // so a run of 0 plots is still held, at 0.
    return Show(clock, loaded.run.plots);
  }
  // With arguments left over, this block always returns, so the code after it is the live run
  // without arguments.
  if (argc > 1) {
    const std::string_view argument(argv[1]);
    if (argc == 2 && argument == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::printf("morvane %s\n", MORVANE_VERSION);
      return 0;
    }
    if (argument == "--run") {
      std::fprintf(stderr, "morvane: --run: needs one file name (see morvane --help)\n");
    } else {
      // Only the first argument is named, so "--help" followed by something else is itself
      // reported as unknown.
      std::fprintf(stderr, "morvane: unknown argument '%s' (see morvane --help)\n",
                   host::Shown(argv[1]).c_str());
    }
    return kUsageExit;
  }
  host::SystemRealTime realTime;
  const char* start = std::getenv("MORVANE_CLOCK_START");
  // An empty variable counts as unset.
  if (start != nullptr && start[0] != '\0') {
    std::uint32_t hundredths = 0;
    // A bad time ends the program here, before a window is made.
    if (!host::ParseReading(start, hundredths)) {
      std::fprintf(stderr, "morvane: MORVANE_CLOCK_START: '%s' is not a time HH:MM:SS.CC\n",
                   host::Shown(start).c_str());
      return kUsageExit;
    }
    // The shifted time is built on realTime and the clock on the shifted time, so all three must
    // last until Show returns; hence the return from inside this block.
    host::ShiftedRealTime shifted(realTime, hundredths);
    host::LiveClock clock(shifted);
    return Show(clock);
  }
  host::LiveClock clock(realTime);
  return Show(clock);
}
