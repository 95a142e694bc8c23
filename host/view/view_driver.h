// What a surface (the window, the terminal, an off-screen null one) does for the view host: open,
// present, take its events through the one wait, close. Everything else (the pace, the holds, the
// host's keys, screenshots, recording, the status) is the view host's, once for every surface.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "display/surface.h"
#include "host/view/host_keys.h"
#include "host/view/key_event.h"
#include "host/view/layout.h"

namespace morvane::host {

// What a driver hands the view host while it takes its events.
class DriverEvents {
 public:
  virtual void OnKey(const KeyEvent& key) = 0;
  // The user closed the surface (the window's close button): a break, and nothing more to show.
  virtual void OnClosed() = 0;
  // The picture must be drawn whole again (exposed, resized).
  virtual void OnExposed() = 0;
  // The surface is hidden (true) or shown again: while hidden the walk holds at its next slice,
  // and it goes on where it was, the pace not catching up.
  virtual void OnHidden(bool hidden) { (void)hidden; }
  // The surface's own break (the page's Break button): the break key, sent again at every slice
  // until the run reaches its key prompt (a break during a pause only ends the pause).
  virtual void OnBreak() {}

 protected:
  ~DriverEvents() = default;
};

// What the walk is doing, for a surface that shows it beside the status.
enum class ViewState : std::uint8_t {
  kRunning,
  kPaused,
  kBreaking,  // the busy pause after a break, before the key prompt
  kKeyPrompt,
  kHidden,         // held while the surface is hidden
  kHeldAtPicture,  // a replay held at its picture
};

class ViewDriver {
 public:
  virtual ~ViewDriver() = default;

  // Opens the surface; false, with the reason on standard error, when there is nothing to show
  // the picture on.
  virtual bool Open() = 0;
  // Whether it shows a picture now (opened, and neither closed nor gone).
  virtual bool shown() const = 0;
  // Shows what changed in the raster since the last call; all of it when `whole`.
  virtual void Present(const display::Raster& raster, Aspect aspect, bool whole) = 0;
  // The status: the window's title, a terminal's status line.
  virtual void ShowStatus(const std::string& status) = 0;
  // The one wait. Takes the events waiting, handing each to `events`; when `timeoutMs` is not 0,
  // first waits that long (-1: for ever) for one, for a wake-up, or for the console's input
  // `input` (its file descriptor where the system has them; -1: none). True when a key, a
  // wake-up, that input or the surface's end came. Not shown, it only waits for the wake-up or
  // the input.
  virtual bool TakeEvents(DriverEvents& events, int timeoutMs, int input) = 0;
  // Where a signal handler writes a byte to end a wait at once (a file descriptor); -1 when the
  // surface has none (its own events end its waits).
  virtual int WakeFd() const { return -1; }
  // The surface goes (the display restore, or the end of the run).
  virtual void Close() = 0;

  // Which of the host's own keys the surface has (full screen, square pixels); the others reach
  // the program.
  virtual bool Has(HostAction action) const { return action != HostAction::kFullScreen; }
  virtual void SetFullScreen(bool on) { (void)on; }
  // What the walk is doing now, told when it changes.
  virtual void ShowState(ViewState state) { (void)state; }
  // How many plot budgets a second the pace gives: one for each picture the surface shows.
  virtual std::uint64_t PlotBudgetsPerSecond() const { return 60; }
  // How often the picture is presented at most while the walk runs.
  virtual std::chrono::microseconds RefreshPeriod() const {
    return std::chrono::microseconds(16667);  // about 60 a second
  }
  // Whether the surface's own keys come from the console's terminal (then it is no second
  // keyboard at the key prompt).
  virtual bool TakesConsoleInput() const { return false; }
  // Console output while the surface holds the console's screen: true when the driver keeps the
  // character, drawn on its picture at the text cursor of `state`, and hands it back after Close.
  virtual bool KeepConsoleOutput(char c, const display::SurfaceState& state) {
    (void)c, (void)state;
    return false;
  }
  virtual std::string TakeKeptConsoleOutput() { return {}; }
  // How it presents, for the pace report ("renderer (opengl)"); empty when there is nothing to say.
  virtual std::string Describe() const { return {}; }
  // Around the view host's work between two slices of the walk: the window system and the file
  // libraries run in the host's floating-point environment, the program's own put back afterwards.
  virtual void EnterHostArithmetic() {}
  virtual void LeaveHostArithmetic() {}
};

// The terminal the program was started from, as a second keyboard at the key prompt.
class ConsoleKeys {
 public:
  virtual ~ConsoleKeys() = default;
  virtual void Discard() = 0;  // what was typed ahead
  // The key prompt: the terminal raw and silent from Begin to End.
  virtual void BeginPrompt() = 0;
  virtual void EndPrompt() = 0;
  // A key came (read now, not waited for).
  virtual bool TakeKey() = 0;
  // What a wait watches for its input; -1 when it is no terminal.
  virtual int fd() const = 0;
};

}  // namespace morvane::host
