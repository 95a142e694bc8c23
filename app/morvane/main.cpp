// morvane: the walk in a desktop window, or in the terminal.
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
#include "host/clock/run_check.h"
#include "host/clock/run_file.h"
#include "host/clock/run_input.h"
#include "host/clock/scripted_clock.h"
#include "host/clock/shown.h"
#include "host/posix/console_keys.h"
#include "host/posix/posix_process.h"
#include "host/sdl/display_loss.h"
#include "host/sdl/sdl_window.h"
#include "host/terminal/terminal_driver.h"
#include "host/view/view_host.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace {

constexpr int kUsageExit = 2;

constexpr const char* kHelp =
    "Usage: morvane [--run FILE | --terminal[=WAY] | --help | --version]\n"
    "\n"
    "Shows the random walk in a window, or with --terminal in the terminal. Walkers leave a\n"
    "circle of radius 100 around a white seed point, step in eight directions with a yellow\n"
    "head and a fading trail, and are wiped out when they leave the circle.\n"
    "\n"
    "  --run FILE         replay a run: a screenshot, or a run file; the walk draws it again at\n"
    "                     the pace chosen, holds at its picture, and goes on past it after a key\n"
    "  --terminal[=WAY]   the walk in the terminal (below)\n"
    "\n"
    "Keys in the window, the program's:\n"
    "  Ctrl+Pause or Ctrl+Scroll Lock   break: end the run (Ctrl+F9 on keyboards without them)\n"
    "  Pause or Ctrl+Num Lock           pause: hold the walk until another key (Ctrl+F10)\n"
    "and the window's own, which the program never sees:\n"
    "  Ctrl+F5                          screenshot: PNG files in the pictures folder\n"
    "  Alt+Enter                        full screen on and off\n"
    "  Ctrl+F7                          4:3 picture or square pixels\n"
    "  Ctrl+F11, Ctrl+F12               slower, faster (60 points a second to max)\n"
    "Closing the window is a break.\n"
    "\n"
    "--terminal[=WAY] (or MORVANE_DISPLAY=terminal) shows the walk in the terminal it runs in,\n"
    "over SSH too. WAY is symbols (half blocks in colour), sixel, kitty or iterm2; without it the\n"
    "terminal's best: kitty graphics or sixel when it answers that it has them, else symbols in\n"
    "truecolour (COLORTERM=truecolor), 256 colours (TERM=*256color*) or 16 colours (also for a\n"
    "terminal that declares nothing). The picture keeps 4:3, centred, and follows the terminal's\n"
    "size; below 40 x 15 cells a notice stands in its place until the terminal grows. Keys there:\n"
    "  Ctrl+C or Ctrl+F9                break: end the run\n"
    "  Ctrl+F10                         pause: hold the walk until another key\n"
    "  Ctrl+F5, Ctrl+F11, Ctrl+F12      screenshot, slower, faster, as in the window\n"
    "  Ctrl+Z                           suspend (the terminal is given back meanwhile)\n"
    "The report and the key prompt stand on the picture; once the terminal is given back as it\n"
    "was found, they are written to it too. When standard input or output is not a terminal (a\n"
    "pipe, a file) or TERM is dumb, there is no picture: line 10 reports error 5, as with no\n"
    "display, and standard error says why.\n"
    "\n"
    "A screenshot is two files: NAME.png, the 640 x 350 screen in its 16 colours, and\n"
    "NAME-4x3.png, the picture as the 4:3 display shows it (640 x 480), each carrying the\n"
    "run that drew it (morvane --run NAME.png, or morvane-record --run NAME.png). NAME is\n"
    "morvane-YEAR-MM-DD-HH-MM-SS, with -2, -3, ... added when taken. They go to\n"
    "XDG_PICTURES_DIR (user-dirs.dirs), or the current directory; the title says where.\n"
    "\n"
    "Environment:\n"
    "  MORVANE_DISPLAY=WHERE   window (the default) or terminal\n"
    "  MORVANE_PACE_REPORT=1   at each pace change and at the end, write the time and the\n"
    "                          points plotted so far to standard error\n"
    "  MORVANE_CLOCK_START=HH:MM:SS.CC   the time of day starts there and runs on\n"
    "  MORVANE_PRESENT=WAY     renderer: always draw through SDL's renderer; software: always\n"
    "                          scale in software and send only what changed (the way chosen\n"
    "                          when the renderer is a software one)\n"
    "\n"
    "Signals: SIGINT is the break; SIGTERM, SIGHUP and SIGQUIT end the run at once, with no\n"
    "key prompt.\n"
    "\n"
    "Exit codes: 0 after a break or a report; 2 for a wrong argument, or a replay that does not\n"
    "match its picture; 3 when the display connection was lost; 128 + N after SIGTERM, SIGHUP\n"
    "or SIGQUIT (signal N).\n";

// The program on a frame over the process and `view`, with its own generator and variables.
template <typename ClockType>
int RunProgram(morvane::host::PosixProcess& process, morvane::frame::View& view,
               morvane::display::Surface& surface, ClockType& clock) {
  using namespace morvane;
  frame::Frame frame(process, view, surface);
  random::Generator generator;
  walk::ProgramVariables variables;
  walk::BasicMachine<ClockType> machine{surface, generator, clock, frame, variables};
  return walk::RunOnFrame(frame, machine);
}

// A live run, or the replay of `replayed` (from the file `path`) held at its picture, on the view
// host over `driver`. A replay that does not match its picture says so at the hold and at the end,
// and a run that would have ended with 0 then ends with 2.
template <typename ClockType>
int Show(morvane::host::ViewDriver& driver, ClockType& clock,
         const morvane::host::LoadedRun* replayed, const char* path) {
  using namespace morvane;
  host::PosixConsoleKeys console;
  host::ViewHost view(driver, &console);
  view.set_run(
      [&clock](std::uint64_t plots) {
        return host::FormatRun(host::RunFromClock(clock.log(), clock.reads(), plots));
      },
      replayed != nullptr);
  std::string fault;
  if (replayed != nullptr) {
    view.HoldAt(replayed->run.plots);
    view.set_hold_check([&](const display::Raster& raster) {
      fault = host::CheckAtPicture(*replayed, clock.reads(), raster);
      return fault;
    });
  }
  display::Surface surface(view);
  const int code = view.Run(surface, [&] {
    host::PosixProcess process;
    process.set_wake_fd(driver.WakeFd());
    return RunProgram(process, view, surface, clock);
  });
  // Said again once the terminal is given back.
  if (fault.empty()) return code;
  std::fprintf(stderr, "morvane: --run: '%s': %s\n", host::Shown(path).c_str(), fault.c_str());
  return code != 0 ? code : kUsageExit;
}

// In the terminal, or in the window.
template <typename ClockType>
int Show(bool terminal, std::optional<morvane::host::TerminalWay> way, ClockType& clock,
         const morvane::host::LoadedRun* replayed = nullptr, const char* path = "") {
  using namespace morvane;
  if (terminal) {
    host::TerminalDriver driver(host::TerminalOptions{way});
    return Show(driver, clock, replayed, path);
  }
  host::KeepTerminalForDisplayLoss();
  host::SdlWindow driver;
  return Show(driver, clock, replayed, path);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane;
  bool terminal = false;
  bool terminalNamed = false;
  std::optional<host::TerminalWay> way;
  const char* runFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argc == 2 && argument == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::printf("morvane %s\n", MORVANE_VERSION);
      return 0;
    }
    if (argument == "--run") {
      if (i + 1 >= argc || runFile != nullptr) {
        std::fprintf(stderr, "morvane: --run: needs one file name (see morvane --help)\n");
        return kUsageExit;
      }
      runFile = argv[++i];
    } else if (argument == "--terminal" && !terminalNamed) {
      terminal = terminalNamed = true;
    } else if (argument.starts_with("--terminal=") && !terminalNamed) {
      way = host::ParseTerminalWay(argument.substr(std::string_view("--terminal=").size()));
      if (!way) {
        std::fprintf(stderr,
                     "morvane: unknown argument '%s'; the terminal's ways are symbols, sixel, "
                     "kitty and iterm2 (see morvane --help)\n",
                     host::Shown(argv[i]).c_str());
        return kUsageExit;
      }
      terminal = terminalNamed = true;
    } else {
      std::fprintf(stderr, "morvane: unknown argument '%s' (see morvane --help)\n",
                   host::Shown(argv[i]).c_str());
      return kUsageExit;
    }
  }
  if (const char* display = std::getenv("MORVANE_DISPLAY");
      !terminalNamed && display != nullptr && *display != '\0') {
    if (std::strcmp(display, "terminal") == 0) {
      terminal = true;
    } else if (std::strcmp(display, "window") != 0) {
      std::fprintf(stderr, "morvane: MORVANE_DISPLAY is '%s'; it is window or terminal\n",
                   host::Shown(display).c_str());
      return kUsageExit;
    }
  }
  if (runFile != nullptr) {
    host::LoadedRun loaded;
    std::string error;
    if (!host::LoadRun(runFile, loaded, error)) {
      std::fprintf(stderr, "morvane: %s\n", error.c_str());
      return kUsageExit;
    }
    const host::Replay replay = host::ReplayOf(loaded.run);
    host::ReplayClock clock(replay);
    return Show(terminal, way, clock, &loaded, runFile);
  }
  const auto show = [&](auto& clock) { return Show(terminal, way, clock); };
  host::SystemRealTime realTime;
  const char* start = std::getenv("MORVANE_CLOCK_START");
  if (start != nullptr && start[0] != '\0') {
    std::uint32_t hundredths = 0;
    if (!host::ParseReading(start, hundredths)) {
      std::fprintf(stderr, "morvane: MORVANE_CLOCK_START: '%s' is not a time HH:MM:SS.CC\n",
                   host::Shown(start).c_str());
      return kUsageExit;
    }
    host::ShiftedRealTime shifted(realTime, hundredths);
    host::LiveClock clock(shifted);
    return show(clock);
  }
  host::LiveClock clock(realTime);
  return show(clock);
}
