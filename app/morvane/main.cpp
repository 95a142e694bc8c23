// morvane: the walk in a desktop window, or in the terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/morvane/options.h"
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

using namespace morvane;

// Returned for a run file that cannot be loaded and for a bad MORVANE_DISPLAY or
// MORVANE_CLOCK_START too, not just a wrong argument. The help text spells the number out, so the
// two change together.
constexpr int kUsageExit = 2;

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

// What a run is shown with: the flags, and for a replay its run.
struct Showing {
  const app::Options& options;
  const host::LoadedRun* replay = nullptr;
};

// A live run, or a replay held at its picture, on the view host over `driver`. A replay that does
// not match its picture says so at the hold and at the end, and a run that would have ended with
// 0 then ends with 2.
template <typename ClockType>
int Show(host::ViewDriver& driver, ClockType& clock, const Showing& showing) {
  host::PosixConsoleKeys console;
  host::ViewHost view(driver, &console);
  view.set_run(
      [&clock](std::uint64_t plots) {
        return host::FormatRun(host::RunFromClock(clock.log(), clock.reads(), plots));
      },
      showing.replay != nullptr);
  if (showing.options.pace) view.SetPace(*showing.options.pace);
  if (showing.options.squarePixels) view.set_aspect(host::Aspect::kSquarePixels);
  std::string fault;
  if (const host::LoadedRun* replay = showing.replay; replay != nullptr) {
    view.HoldAt(replay->run.plots, !showing.options.pacedReplay);
    view.set_hold_check([&fault, &clock, replay](const display::Raster& raster) {
      fault = host::CheckAtPicture(*replay, clock.reads(), raster);
      return fault;
    });
  }
  display::Surface surface(view);
  const int exitCode = view.Run(surface, [&] {
    host::PosixProcess process;
    process.set_wake_fd(driver.WakeFd());
    return RunProgram(process, view, surface, clock);
  });
  // Said again once the terminal is given back.
  if (fault.empty()) return exitCode;
  std::fprintf(stderr, "morvane: --run: '%s': %s\n", host::Shown(showing.options.runFile).c_str(),
               fault.c_str());
  return exitCode != 0 ? exitCode : kUsageExit;
}

// In the terminal, or in the window.
template <typename ClockType>
int Show(ClockType& clock, const Showing& showing) {
  if (showing.options.terminal) {
    host::TerminalDriver driver(host::TerminalOptions{showing.options.way});
    return Show(driver, clock, showing);
  }
  host::KeepTerminalForDisplayLoss();
  host::SdlWindow driver;
  return Show(driver, clock, showing);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane;
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    return kUsageExit;
  }
  if (options.help) {
    std::fputs(app::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("morvane %s\n", MORVANE_VERSION);
    return 0;
  }
  if (const char* display = std::getenv("MORVANE_DISPLAY");
      !options.terminalNamed && display != nullptr && *display != '\0') {
    if (std::strcmp(display, "terminal") == 0) {
      options.terminal = true;
    } else if (std::strcmp(display, "window") != 0) {
      std::fprintf(stderr, "morvane: MORVANE_DISPLAY is '%s'; it is window or terminal\n",
                   host::Shown(display).c_str());
      return kUsageExit;
    }
  }
  if (!options.runFile.empty()) {
    host::LoadedRun loaded;
    if (!host::LoadRun(options.runFile, loaded, error)) {
      std::fprintf(stderr, "morvane: %s\n", error.c_str());
      return kUsageExit;
    }
    const host::Replay replay = host::ReplayOf(loaded.run);
    host::ReplayClock clock(replay);
    return Show(clock, Showing{options, &loaded});
  }
  const auto show = [&](auto& clock) { return Show(clock, Showing{options}); };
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
