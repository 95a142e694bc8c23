// The view host: the frame's view over any surface, written once. The walk runs on this thread:
// whenever its plot budget is spent the view host takes the driver's events into the keyboard
// watch, presents what changed when a refresh is due and waits, through the driver's one wait,
// until the next points are due, a key, a signal's wake-up or a window event; while paused or at
// the key prompt it waits for nothing but events. It holds a replay at its picture, keeps the
// host's own keys (host_keys.h), takes screenshots that carry their run, records, and composes
// the status the surface shows.
#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "display/surface.h"
#include "frame/host.h"
#include "host/view/host_keyboard.h"
#include "host/view/host_keys.h"
#include "host/view/key_translation.h"
#include "host/view/layout.h"
#include "host/view/pacer.h"
#include "host/view/view_driver.h"
#include "host/view/window_recorder.h"

namespace morvane::host {

class ViewHost final : public display::Screen, public frame::View, private DriverEvents {
 public:
  // `console`, when given, is a second keyboard at the key prompt.
  explicit ViewHost(ViewDriver& driver, ConsoleKeys* console = nullptr)
      : driver_(driver), console_(console), pacer_(driver.PlotBudgetsPerSecond()) {}
  ViewHost(const ViewHost&) = delete;
  ViewHost& operator=(const ViewHost&) = delete;

  // Runs `walk` on this thread, served from its plot budget and its waits; returns what the walk
  // returned. The driver is closed by then.
  int Run(display::Surface& surface, const std::function<int()>& walk);

  // Before Run: screenshots carry the run, the text of its run file for the plots made so far;
  // with `replay` the status says the run is a replay.
  void set_run(std::function<std::string(std::uint64_t plots)> run, bool replay) {
    run_ = std::move(run);
    replay_ = replay;
  }
  // Before Run: once `plots` plots are made the walk holds, the picture as it is then, until a key
  // that ends a hold (EndsHold) reaches the program, or a signal comes. With `unpaced`, the walk
  // runs unpaced up to there, and at the pace after it.
  void HoldAt(std::uint64_t plots, bool unpaced = false) {
    holdAt_ = plots;
    unpacedToHold_ = unpaced;
  }
  // On the way to the held picture unpaced, and how far: the plots given so far and the plots
  // held at.
  bool toPicture() const { return unpacedToHold_ && given_ < holdAt_; }
  std::uint64_t given() const { return given_; }
  std::uint64_t holdAt() const { return holdAt_; }
  // The plots made so far, while the walk is suspended in a wait (or after the run).
  std::uint64_t plotsMade() const;
  // The pace, as the host's own keys change it.
  void StepPace(int delta);
  void SelectPace(std::size_t index);
  // Before Run: the pace in points a second (0: max), and the picture's shape.
  void SetPace(std::uint64_t pointsPerSecond) { pacer_.SetRate(pointsPerSecond); }
  void set_aspect(Aspect aspect) { aspect_ = aspect; }
  // Before Run: when the hold begins, `check` is given the raster; a line it returns (the run
  // does not match its picture) stands in the status while the walk holds.
  void set_hold_check(std::function<std::string(const display::Raster&)> check) {
    holdCheck_ = std::move(check);
  }

  // What the status shows now: "Morvane - 6000 points/s - replay".
  const std::string& status() const { return shownStatus_; }
  const Pacer& pacer() const { return pacer_; }
  Aspect aspect() const { return aspect_; }
  bool holding() const { return holding_; }
  // The PC's keyboard behind the keys that reach the program.
  HostKeyboard& keyboard() { return keyboard_; }

  // display::Screen.
  bool Open() override;
  std::uint64_t PlotBudgetSpent() override;

  // frame::View.
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { keyboard_.SetWatch(&watch); }
  void RemoveKeyboardWatch() override { keyboard_.SetWatch(nullptr); }
  void DiscardTypeAhead() override;
  void WaitForKeyboardEvent() override;
  void BusyPause() override;
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override;
  bool CanShowKeyPrompt() override { return !gone_; }
  bool KeepConsoleOutput(char c) override;
  std::string RestoreDisplay() override;

 private:
  using Clock = std::chrono::steady_clock;
  class HostArithmetic;
  enum class WaitEnds : std::uint8_t {
    kAtDeadline,  // the busy pause: keys are taken, the wait goes on
    kOnActivity,  // a key, a wake-up, the input, the surface's end
    kOnHoldEnd,   // a key that ends a hold, or a wake-up
    kOnShown,     // the surface shown again, or a wake-up
  };

  // DriverEvents.
  void OnKey(const KeyEvent& key) override;
  void OnClosed() override;
  void OnExposed() override { exposed_ = true; }
  void OnHidden(bool hidden) override;
  void OnBreak() override;

  // The one wait: takes events until `ends` says so, or until `deadline` (max: none), the input
  // `inputFd` (-1: none) watched; a recording gets its frames meanwhile.
  void Wait(Clock::time_point deadline, WaitEnds ends, int inputFd);
  // Takes the events waiting, waiting first up to timeoutMs (-1: for ever, 0: not at all).
  bool TakeEvents(int timeoutMs, int inputFd);
  bool TakeHostKey(const KeyEvent& key);
  // The second keyboard at the key prompt, unless the surface's keys are the console's.
  ConsoleKeys* console() const;
  void Act(HostAction action);
  void Present(bool whole);
  void PresentWhenDue(Clock::time_point now);
  void UpdateStatus();
  void ExpireStatus(Clock::time_point now);
  void TakeScreenshot();
  std::uint64_t Give(std::uint64_t budget);
  void ShowProgress(Clock::time_point now);
  void Hold();
  void HoldWhileHidden();
  void ShowState(ViewState state);
  void ToggleRecording();
  void RefreshRecording();
  int RecordingWait(int timeoutMs) const;
  void ReportPace(std::string_view what, Clock::time_point when = Clock::now());

  ViewDriver& driver_;
  ConsoleKeys* console_;
  display::Surface* surface_ = nullptr;
  Aspect aspect_ = Aspect::kFourByThree;
  bool fullScreen_ = false;
  bool gone_ = false;
  bool exposed_ = false;   // among the events being taken: the picture must be drawn again
  bool activity_ = false;  // among the events being taken: a key, or the surface's end
  bool woken_ = false;     // the last events taken ended on a wake-up or the input
  int arithmeticDepth_ = 0;
  std::uint64_t presentedChanges_ = 0;
  bool presentedOnce_ = false;
  Clock::time_point nextPresent_{};
  Clock::time_point nextEvents_{};
  KeyTranslator translator_;
  std::bitset<0x100> hostKeyHeld_{};
  std::string shownStatus_;  // as shown
  std::function<std::string(const display::Raster&)> holdCheck_;
  std::string holdFault_;  // what the check found at the hold
  std::string note_;       // the last screenshot's or recording's outcome, shown for a while
  Clock::time_point noteUntil_{};
  Clock::time_point runStart_{};
  bool paceReport_ = false;
  WindowRecorder recorder_;
  // The run screenshots carry, the plot budgets given to the surface so far (the plots made are
  // those less the surface's budget left), and the hold.
  std::function<std::string(std::uint64_t plots)> run_;
  bool replay_ = false;
  std::uint64_t given_ = 0;
  std::uint64_t holdAt_ = ~std::uint64_t{0};
  bool holding_ = false;
  bool unpacedToHold_ = false;
  bool hidden_ = false;
  // The surface's own break, sent again at every slice until the key prompt.
  bool breakRequested_ = false;
  ViewState state_ = ViewState::kRunning;
  bool paused_ = false;
  int progressShown_ = -1;        // the unpaced replay's percentage in the status, or -1
  std::uint64_t holdEnders_ = 0;  // keys that end a hold, so far
  HostKeyboard keyboard_;
  Pacer pacer_;
};

}  // namespace morvane::host
