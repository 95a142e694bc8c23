#include "host/view/view_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "host/view/screenshot.h"

namespace morvane::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPresentSlack = std::chrono::milliseconds(2);
// Unpaced, the events are taken at least this often (the budget is spent far more often).
constexpr auto kEventPeriod = std::chrono::milliseconds(4);
constexpr auto kBusyPause = std::chrono::milliseconds(200);  // 200 x 1000 countdown steps on the PC
// How long the status tells where the last screenshot or recording went.
constexpr auto kNoteShown = std::chrono::seconds(10);
constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// Set to anything but empty or 0: each pace change and the end write the points plotted so far to
// standard error.
constexpr const char* kPaceReportVariable = "MORVANE_PACE_REPORT";

int MillisecondsUntil(Clock::time_point until, Clock::time_point now) {
  if (until == kNoDeadline) return -1;
  if (until <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
}

}  // namespace

// The host's floating-point environment for the view host's work between two slices of the walk.
class ViewHost::HostArithmetic {
 public:
  explicit HostArithmetic(ViewHost& host) : host_(host) {
    if (host_.arithmeticDepth_++ == 0) host_.driver_.EnterHostArithmetic();
  }
  ~HostArithmetic() {
    if (--host_.arithmeticDepth_ == 0) host_.driver_.LeaveHostArithmetic();
  }
  HostArithmetic(const HostArithmetic&) = delete;
  HostArithmetic& operator=(const HostArithmetic&) = delete;

 private:
  ViewHost& host_;
};

int ViewHost::Run(display::Surface& surface, const std::function<int()>& walk) {
  surface_ = &surface;
  const char* report = std::getenv(kPaceReportVariable);
  paceReport_ = report != nullptr && report[0] != '\0' && std::strcmp(report, "0") != 0;
  runStart_ = Clock::now();
  surface.set_plot_budget(Give(pacer_.FirstBudget(toPicture())));
  const int result = walk();
  const HostArithmetic hostArithmetic(*this);
  std::string status;
  recorder_.End(surface.raster(), status);  // a recording still going is kept
  ReportPace("end");
  driver_.Close();
  return result;
}

bool ViewHost::Open() {
  const HostArithmetic hostArithmetic(*this);
  if (driver_.shown()) return true;
  if (gone_ || !driver_.Open()) return false;
  UpdateStatus();
  if (paceReport_ && !driver_.Describe().empty()) {
    std::fprintf(stderr, "morvane: presenting by %s\n", driver_.Describe().c_str());
  }
  Present(true);
  return true;
}

// Every budget given is spent here, between two plots: until Give, `given_` is the plots made.
std::uint64_t ViewHost::PlotBudgetSpent() {
  const HostArithmetic hostArithmetic(*this);
  if (paused_) {
    paused_ = false;
    UpdateStatus();
  }
  ShowState(ViewState::kRunning);
  if (breakRequested_) keyboard_.BreakKey();
  HoldWhileHidden();
  if (given_ == holdAt_ && !breakRequested_) Hold();
  const Clock::time_point now = Clock::now();
  const Pacer::Due due = pacer_.Spent(now, toPicture());
  if (toPicture()) ShowProgress(now);
  if (gone_) {
    // A break that arrives during a pause only ends the pause: another follows until one ends
    // the run.
    keyboard_.BreakKey();
  } else if (driver_.shown()) {
    if (now >= nextEvents_) {
      TakeEvents(0, -1);
      nextEvents_ = now + kEventPeriod;
    }
    PresentWhenDue(now);
    RefreshRecording();
    ExpireStatus(now);
  }
  if (due.until > now) Wait(due.until, WaitEnds::kOnActivity, -1);
  // Hidden during the wait: one budget is plotted after the hold, and the schedule, then far
  // behind, starts afresh.
  HoldWhileHidden();
  return Give(due.budget);
}

std::uint64_t ViewHost::plotsMade() const {
  return given_ - (surface_ != nullptr ? surface_->plot_budget() : 0);
}

std::uint64_t ViewHost::Give(std::uint64_t budget) {
  if (given_ < holdAt_ && holdAt_ - given_ < budget) budget = holdAt_ - given_;
  given_ += budget;
  return budget;
}

// Unpaced up to the hold: the share drawn, once it takes longer than a moment.
void ViewHost::ShowProgress(Clock::time_point now) {
  constexpr auto kMoment = std::chrono::milliseconds(500);
  if (now - runStart_ < kMoment || holdAt_ == 0) return;
  const int percent = static_cast<int>(given_ * 100 / holdAt_);
  if (percent == progressShown_) return;
  progressShown_ = percent;
  UpdateStatus();
}

void ViewHost::Hold() {
  progressShown_ = -1;
  holding_ = true;
  if (holdCheck_ && surface_ != nullptr) holdFault_ = holdCheck_(surface_->raster());
  UpdateStatus();
  Present(false);
  ShowState(ViewState::kHeldAtPicture);
  Wait(kNoDeadline, WaitEnds::kOnHoldEnd, -1);
  holding_ = false;
  UpdateStatus();
  ShowState(ViewState::kRunning);
}

void ViewHost::HoldWhileHidden() {
  if (!hidden_ || gone_) return;
  const ViewState was = state_;
  Present(false);
  ShowState(ViewState::kHidden);
  Wait(kNoDeadline, WaitEnds::kOnShown, -1);
  ShowState(was);
}

void ViewHost::ShowState(ViewState state) {
  if (state == state_) return;
  state_ = state;
  driver_.ShowState(state);
}

void ViewHost::Wait(Clock::time_point deadline, WaitEnds ends, int inputFd) {
  const std::uint64_t enders = holdEnders_;
  while (driver_.shown()) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    const Clock::time_point until = note_.empty() ? deadline : std::min(deadline, noteUntil_);
    const bool ended = TakeEvents(RecordingWait(MillisecondsUntil(until, now)), inputFd);
    RefreshRecording();
    ExpireStatus(Clock::now());
    if (ends == WaitEnds::kOnActivity && ended) return;
    if (ends == WaitEnds::kOnHoldEnd && (holdEnders_ != enders || woken_)) return;
    if (ends == WaitEnds::kOnShown && (!hidden_ || woken_)) return;
  }
  // Nothing shown to take events from: the wake-ups end a timed wait no sooner.
  if (deadline != kNoDeadline) {
    std::this_thread::sleep_until(deadline);
  } else if (ends == WaitEnds::kOnActivity) {
    driver_.TakeEvents(*this, -1, inputFd);
  }
}

bool ViewHost::TakeEvents(int timeoutMs, int inputFd) {
  exposed_ = false;
  activity_ = false;
  const bool ended = driver_.TakeEvents(*this, timeoutMs, inputFd);
  woken_ = ended && !activity_;
  if (exposed_ && driver_.shown()) Present(true);
  exposed_ = false;
  return ended || activity_ || !driver_.shown();
}

ConsoleKeys* ViewHost::console() const {
  return driver_.TakesConsoleInput() ? nullptr : console_;
}

void ViewHost::DiscardTypeAhead() {
  if (ConsoleKeys* keys = console(); keys != nullptr) keys->Discard();
  keyboard_.typeAhead().Discard();
}

void ViewHost::WaitForKeyboardEvent() {
  const HostArithmetic hostArithmetic(*this);
  if (gone_) {
    keyboard_.BreakKey();
    return;
  }
  // Only a pause waits here.
  if (!paused_) {
    paused_ = true;
    UpdateStatus();
  }
  Present(false);  // what the program wrote before it waits
  ShowState(ViewState::kPaused);
  Wait(kNoDeadline, WaitEnds::kOnActivity, -1);
}

void ViewHost::BusyPause() {
  const HostArithmetic hostArithmetic(*this);
  breakRequested_ = false;
  Present(false);
  ShowState(ViewState::kBreaking);
  Wait(Clock::now() + kBusyPause, WaitEnds::kAtDeadline, -1);
}

// A key on the surface, or in the terminal the program was started from.
void ViewHost::WaitForKey(const std::atomic<std::uint8_t>& cancel) {
  const HostArithmetic hostArithmetic(*this);
  breakRequested_ = false;
  ShowState(ViewState::kKeyPrompt);
  ConsoleKeys* keys = console();
  if (keys != nullptr) keys->BeginPrompt();
  const int consoleFd = keys != nullptr ? keys->fd() : -1;
  while (cancel.load(std::memory_order_acquire) == 0) {
    if (keyboard_.typeAhead().Take() || gone_) break;
    if (keys != nullptr && keys->TakeKey()) break;
    Present(false);
    Wait(kNoDeadline, WaitEnds::kOnActivity, consoleFd);
  }
  if (keys != nullptr) keys->EndPrompt();
}

bool ViewHost::KeepConsoleOutput(char c) {
  return surface_ != nullptr && driver_.KeepConsoleOutput(c, surface_->state());
}

std::string ViewHost::RestoreDisplay() {
  const HostArithmetic hostArithmetic(*this);
  driver_.Close();
  return driver_.TakeKeptConsoleOutput();
}

void ViewHost::OnKey(const KeyEvent& key) {
  activity_ = true;
  if (TakeHostKey(key)) return;
  if (EndsHold(key)) ++holdEnders_;
  for (const std::uint8_t code : translator_.Translate(key)) keyboard_.OnScanCode(code);
}

void ViewHost::OnHidden(bool hidden) {
  activity_ = true;
  hidden_ = hidden;
}

void ViewHost::OnBreak() {
  activity_ = true;
  breakRequested_ = true;
  ++holdEnders_;
  keyboard_.BreakKey();
}

void ViewHost::OnClosed() {
  activity_ = true;
  if (gone_) return;
  gone_ = true;
  driver_.Close();
  keyboard_.BreakKey();
}

bool ViewHost::TakeHostKey(const KeyEvent& key) {
  if (key.usage >= hostKeyHeld_.size()) return false;
  if (!key.pressed) {
    if (!hostKeyHeld_[key.usage]) return false;
    hostKeyHeld_[key.usage] = false;
    return true;
  }
  const HostKeyBinding* found = FindHostKey(key.usage, key.modifiers);
  if (found == nullptr) return false;
  if (!driver_.Has(found->action)) return false;
  if (!key.repeat || found->repeats) Act(found->action);
  hostKeyHeld_[key.usage] = true;
  UpdateStatus();
  return true;
}

void ViewHost::Act(HostAction action) {
  switch (action) {
    case HostAction::kFullScreen:
      fullScreen_ = !fullScreen_;
      driver_.SetFullScreen(fullScreen_);
      break;
    case HostAction::kAspect:
      aspect_ = aspect_ == Aspect::kFourByThree ? Aspect::kSquarePixels : Aspect::kFourByThree;
      Present(true);
      break;
    case HostAction::kSlower:
    case HostAction::kFaster:
      StepPace(action == HostAction::kFaster ? +1 : -1);
      break;
    case HostAction::kScreenshot:
      TakeScreenshot();
      break;
    case HostAction::kRecording:
      ToggleRecording();
      break;
  }
}

void ViewHost::StepPace(int delta) {
  SelectPace(SteppedPace(pacer_.index(), delta));
}

void ViewHost::SelectPace(std::size_t index) {
  pacer_.Select(index);
  ReportPace(pacer_.preset().name);
  UpdateStatus();
}

void ViewHost::Present(bool whole) {
  if (!driver_.shown() || surface_ == nullptr) return;
  const std::uint64_t changes = surface_->changes();
  if (!whole && presentedOnce_ && changes == presentedChanges_) return;
  driver_.Present(surface_->raster(), aspect_, whole || !presentedOnce_);
  presentedChanges_ = changes;
  presentedOnce_ = true;
}

void ViewHost::PresentWhenDue(Clock::time_point now) {
  // A little early rather than a whole refresh late: the budget's calls need not fall on the
  // refresh.
  if (now + kPresentSlack < nextPresent_) return;
  Present(false);
  nextPresent_ += driver_.RefreshPeriod();
  if (nextPresent_ < now) nextPresent_ = now + driver_.RefreshPeriod();
}

void ViewHost::UpdateStatus() {
  if (!driver_.shown()) return;
  std::string status = PaceTitle(pacer_.preset());
  if (replay_) status += " - replay";
  if (progressShown_ >= 0)
    status += ", drawing its picture: " + std::to_string(progressShown_) + "%";
  if (holding_) status += ", held at its picture: any key goes on";
  if (holding_ && !holdFault_.empty()) status += " - " + holdFault_;
  if (paused_) status += " - paused";
  if (recorder_.recording()) status += " - recording";
  if (!note_.empty()) status += " - " + note_;
  if (status == shownStatus_) return;
  shownStatus_ = status;
  driver_.ShowStatus(status);
}

void ViewHost::ExpireStatus(Clock::time_point now) {
  if (note_.empty() || now < noteUntil_) return;
  note_.clear();
  UpdateStatus();
}

// From the raster as it stands between two slices of the walk, with the run that drew it: the
// plots made so far are the budgets given less the surface's budget left.
void ViewHost::TakeScreenshot() {
  if (surface_ == nullptr) return;
  const IndexedImage picture = RasterImage(surface_->raster());
  const std::string run = run_ ? run_(given_ - surface_->plot_budget()) : std::string();
  const ScreenshotResult saved =
      SaveScreenshot(picture, FindPicturesFolder(), ScreenshotStemNow(), run);
  if (saved.ok()) {
    note_ = "saved " + saved.path;
  } else {
    note_ = "screenshot failed: " + saved.error;
    std::fprintf(stderr, "morvane: screenshot failed: %s\n", saved.error.c_str());
  }
  noteUntil_ = Clock::now() + kNoteShown;
}

// What the surface shows, from the raster as it stands at each refresh: the recording's own
// thread encodes it, and the walk goes on meanwhile.
void ViewHost::ToggleRecording() {
  if (surface_ == nullptr) return;
  const bool was = recorder_.recording();
  const auto now = Clock::now();
  note_ = recorder_.Toggle(surface_->raster(), now);
  noteUntil_ = Clock::now() + kNoteShown;
  // At the instant the recording counts its frames from (or to), not after the encoder opened.
  if (was) {
    ReportPace("recording stopped", now);
  } else if (recorder_.recording()) {
    ReportPace("recording started", now);
  }
}

// While recording, a wait for events ends at least every refresh, so that the frames keep coming
// while the walk waits (a pause, the key prompt).
int ViewHost::RecordingWait(int timeoutMs) const {
  constexpr int kFrameMs = 16;
  if (!recorder_.recording()) return timeoutMs;
  return timeoutMs < 0 ? kFrameMs : std::min(timeoutMs, kFrameMs);
}

void ViewHost::RefreshRecording() {
  if (!recorder_.recording() || surface_ == nullptr) return;
  if (!recorder_.Refresh(surface_->raster(), note_)) {
    noteUntil_ = Clock::now() + kNoteShown;
    UpdateStatus();
  }
}

void ViewHost::ReportPace(std::string_view what, Clock::time_point when) {
  if (!paceReport_) return;
  const std::chrono::duration<double> elapsed = when - runStart_;
  std::fprintf(stderr, "morvane: at %.3f s, %llu points plotted, %.*s\n", elapsed.count(),
               static_cast<unsigned long long>(pacer_.plotted()), static_cast<int>(what.size()),
               what.data());
}

}  // namespace morvane::host
