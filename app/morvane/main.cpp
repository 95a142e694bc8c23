// morvane: the walk in a desktop window.
#include <cstdio>
#include <cstring>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/clock/live_clock.h"
#include "host/posix/posix_host.h"
#include "host/sdl/display_loss.h"
#include "host/sdl/sdl_window.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace {

constexpr int kUsageExit = 2;

constexpr const char* kHelp =
    "Usage: morvane [--help | --version]\n"
    "\n"
    "Shows the random walk in a window. Walkers leave a circle of radius 100 around a white\n"
    "seed point, step in eight directions with a yellow head and a fading trail, and are wiped\n"
    "out when they leave the circle.\n"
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
    "A screenshot is two files: NAME.png, the 640 x 350 screen in its 16 colours, and\n"
    "NAME-4x3.png, the picture as the 4:3 display shows it (640 x 480). NAME is\n"
    "morvane-YEAR-MM-DD-HH-MM-SS, with -2, -3, ... added when taken. They go to\n"
    "XDG_PICTURES_DIR (user-dirs.dirs), or the current directory; the title says where.\n"
    "\n"
    "Environment:\n"
    "  MORVANE_PACE_REPORT=1   at each pace change and at the end, write the time and the\n"
    "                          points plotted so far to standard error\n"
    "  MORVANE_PRESENT=WAY     renderer: always draw through SDL's renderer; software: always\n"
    "                          scale in software and send only what changed (the way chosen\n"
    "                          when the renderer is a software one)\n"
    "\n"
    "Signals: SIGINT is the break; SIGTERM, SIGHUP and SIGQUIT end the run at once, with no\n"
    "key prompt.\n"
    "\n"
    "Exit codes: 0 after a break or a report; 2 for a wrong argument; 3 when the display\n"
    "connection was lost; 128 + N after SIGTERM, SIGHUP or SIGQUIT (signal N).\n";

int Walk(morvane::host::SdlWindow& window, morvane::display::Surface& surface) {
  using namespace morvane;
  host::PosixHost console;
  console.set_window(&window);
  frame::Frame frame(console, surface);
  random::Generator generator;
  host::SystemRealTime realTime;
  host::LiveClock clock(realTime);
  walk::ProgramVariables variables;
  walk::BasicMachine<host::LiveClock> machine{surface, generator, clock, frame, variables};
  return walk::RunOnFrame(frame, machine);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("morvane %s\n", MORVANE_VERSION);
      return 0;
    }
    std::fprintf(stderr, "morvane: unknown argument '%s'; it takes none (see morvane --help)\n",
                 argv[1]);
    return kUsageExit;
  }
  morvane::host::KeepTerminalForDisplayLoss();
  morvane::host::SdlWindow window;
  morvane::display::Surface surface(window);
  return window.Run(surface, [&] { return Walk(window, surface); });
}
