// The desktop window: the walk runs on the window's thread. Whenever its plot budget is spent the
// window takes its events into the keyboard watch, presents what changed when a refresh is due and
// waits until the next points are due; the frame's waits are the window's event wait. The window
// system runs in the default floating-point environment, the program's own put back afterwards.
#pragma once

#include <SDL.h>

#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/surface.h"
#include "frame/host.h"
#include "host/sdl/event_waker.h"
#include "host/sdl/pacer.h"
#include "host/sdl/presenter.h"
#include "host/sdl/window_recorder.h"
#include "host/view/host_keyboard.h"
#include "host/view/key_translation.h"
#include "host/view/layout.h"

namespace morvane::host {

class SdlWindow final : public display::Screen, public frame::View {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() override;

  // Runs `walk` on this thread, the window served from its plot budget and its waits; returns what
  // the walk returned. SDL is closed again by then.
  int Run(display::Surface& surface, const std::function<int()>& walk);

  // Before Run: screenshots carry the run, the text of its run file for the plots made so far;
  // with `replay` the title says the run is a replay.
  void set_run(std::function<std::string(std::uint64_t plots)> run, bool replay) {
    run_ = std::move(run);
    replay_ = replay;
  }
  // Before Run: once `plots` plots are made the walk holds, the picture as it is then, until a key
  // other than a modifier reaches the program (or a signal comes).
  void HoldAt(std::uint64_t plots) { holdAt_ = plots; }

  // display::Screen.
  bool Open() override;
  std::uint64_t PlotBudgetSpent() override;

  // A signal handler writes a byte here to end a wait at once.
  int WakeFd() const { return waker_.wakeFd(); }

  // frame::View: the window's keyboard, and the console's terminal at the key prompt.
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { keyboard_.SetWatch(&watch); }
  void RemoveKeyboardWatch() override { keyboard_.SetWatch(nullptr); }
  void DiscardTypeAhead() override;
  void WaitForKeyboardEvent() override;
  void BusyPause() override;
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override;
  bool CanShowKeyPrompt() override { return !gone_; }
  std::string RestoreDisplay() override;

 private:
  using Clock = std::chrono::steady_clock;

  bool OpenVideo();
  bool StartVideo();
  bool OpenWindow(int scale);
  SDL_Window* CreateHiddenWindow(int scale);
  bool OpenVideoWithRetries();
  void StartWaker();
  void CloseVideo();
  void DestroyWindow();
  // Takes the window's events until one of them is a key, a signal's wake-up comes, or `inputFd`
  // (-1: none) has input; at once when the window is gone. No timer runs meanwhile.
  void WaitForActivity(int inputFd);
  // Takes the window's events for `milliseconds`.
  void TakeEventsFor(int milliseconds);

  // Takes the events waiting; with a timeout (in milliseconds, -1 for ever), first waits that long
  // for one. True when a key, a wake-up or the window's end came among them.
  bool TakeEvents(int timeoutMs);
  bool TakeEvent(const SDL_Event& event);
  // Takes events until `deadline`, or until a key or a wake-up ends the wait early.
  void WaitUntil(Clock::time_point deadline);
  void OnKey(const SDL_KeyboardEvent& key);
  bool HostKey(const SDL_KeyboardEvent& key);
  void UserClosed();
  void Present(bool force);
  void PresentWhenDue(Clock::time_point now);
  void UpdateTitle();
  void ExpireStatus(Clock::time_point now);
  void TakeScreenshot();
  // The budget, cut short to end at the hold; the budgets given are summed.
  std::uint64_t Give(std::uint64_t budget);
  void Hold();
  void ToggleRecording();
  void RefreshRecording();
  int RecordingWait(int timeoutMs) const;
  void EndRecording();
  void ReportPace(std::string_view what, Clock::time_point when = Clock::now());

  display::Surface* surface_ = nullptr;
  bool videoStarted_ = false;
  bool noDisplayNamed_ = false;   // the last try found neither DISPLAY nor WAYLAND_DISPLAY
  bool userNamedDriver_ = false;  // SDL_VIDEODRIVER named the driver
  std::string openFailure_;       // why the last try to open the window failed
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  Aspect aspect_ = Aspect::kFourByThree;
  bool fullScreen_ = false;
  bool gone_ = false;
  bool exposed_ = false;  // among the events being taken: the picture must be drawn again
  std::uint64_t presentedChanges_ = 0;
  bool presentedOnce_ = false;
  Clock::time_point nextPresent_{};
  Clock::time_point nextEvents_{};
  KeyTranslator translator_;
  std::bitset<SDL_NUM_SCANCODES> hostKeyHeld_{};
  std::string title_;   // as shown
  std::string status_;  // the last screenshot's outcome, shown in the title for a while
  Clock::time_point statusUntil_{};
  Clock::time_point runStart_{};
  bool paceReport_ = false;
  WindowRecorder recorder_;
  Uint32 wakeEvent_ = 0;  // the waker's event type
  bool woken_ = false;    // a wake-up came among the events taken
  // The run screenshots carry, the plot budgets given to the surface so far (the plots made are
  // those less the surface's budget left), and the hold.
  std::function<std::string(std::uint64_t plots)> run_;
  bool replay_ = false;
  std::uint64_t given_ = 0;
  std::uint64_t holdAt_ = ~std::uint64_t{0};
  bool holding_ = false;
  std::uint64_t keyPresses_ = 0;  // keys other than modifiers, to the program
  HostKeyboard keyboard_;
  Pacer pacer_;
  EventWaker waker_;
};

}  // namespace morvane::host
