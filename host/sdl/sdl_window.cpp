#include "host/sdl/sdl_window.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "host/posix/floating_point.h"
#include "host/posix/prompt_terminal.h"
#include "host/sdl/display_loss.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/video_drivers.h"
#include "host/view/host_keys.h"

namespace morvane::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConsoleInput = 0;
constexpr int kBusyPause_ms = 200;  // 200 x 1000 countdown steps on the PC

constexpr auto kRefreshPeriod = std::chrono::microseconds(16667);  // about 60 a second
constexpr auto kPresentSlack = std::chrono::milliseconds(2);
// Unpaced, the window's events are taken at least this often (the budget is spent far more often).
constexpr auto kEventPeriod = std::chrono::milliseconds(4);

// How long the title tells where the last screenshot went.
constexpr auto kStatusShown = std::chrono::seconds(10);

// Set to anything but empty or 0: each pace change and the end write the points plotted so far to
// standard error.
constexpr const char* kPaceReportVariable = "MORVANE_PACE_REPORT";

// SDL falls back to a driver that shows nothing when no display is reachable; that one counts
// only when the user asked for it.
bool ShowsPicture(bool userNamed) {
  if (userNamed) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Set to "renderer" or "software": the window presents that way whatever the renderer is.
constexpr const char* kPresentVariable = "MORVANE_PRESENT";

enum class PresentWay : std::uint8_t { kChosen, kRenderer, kSoftware };

PresentWay AskedPresentWay() {
  const char* asked = std::getenv(kPresentVariable);
  if (asked == nullptr) return PresentWay::kChosen;
  if (std::strcmp(asked, "renderer") == 0) return PresentWay::kRenderer;
  if (std::strcmp(asked, "software") == 0) return PresentWay::kSoftware;
  return PresentWay::kChosen;
}

}  // namespace

SdlWindow::~SdlWindow() {
  DestroyWindow();
  CloseVideo();
}

std::string SdlWindow::RestoreDisplay() {
  const DefaultFloatingPointScope hostArithmetic;
  DestroyWindow();
  return {};
}

void SdlWindow::DiscardTypeAhead() {
  if (isatty(kConsoleInput) == 1) tcflush(kConsoleInput, TCIFLUSH);
  keyboard_.typeAhead().Discard();
}

void SdlWindow::WaitForKeyboardEvent() {
  WaitForActivity(-1);
}

void SdlWindow::BusyPause() {
  TakeEventsFor(kBusyPause_ms);
}

// A key in the window, or in the terminal the program was started from.
void SdlWindow::WaitForKey(const std::atomic<std::uint8_t>& cancel) {
  const bool terminal = isatty(kConsoleInput) == 1;
  PromptTerminal raw(kConsoleInput);
  while (cancel.load(std::memory_order_acquire) == 0) {
    raw.Resume();
    if (keyboard_.typeAhead().Take() || gone_) return;
    if (terminal && ReadTerminalKey(kConsoleInput, 0)) return;
    WaitForActivity(terminal ? kConsoleInput : -1);
  }
}

int SdlWindow::Run(display::Surface& surface, const std::function<int()>& walk) {
  surface_ = &surface;
  const char* report = std::getenv(kPaceReportVariable);
  paceReport_ = report != nullptr && report[0] != '\0' && std::strcmp(report, "0") != 0;
  runStart_ = Clock::now();
  surface.set_plot_budget(Give(pacer_.FirstBudget()));
  const int result = walk();
  EndRecording();
  ReportPace("end");
  DestroyWindow();
  CloseVideo();
  return result;
}

bool SdlWindow::Open() {
  const DefaultFloatingPointScope hostArithmetic;  // the window system must not trap
  return OpenVideoWithRetries();
}

// Every budget given is spent here, between two plots: until Give, `given_` is the plots made.
std::uint64_t SdlWindow::PlotBudgetSpent() {
  const DefaultFloatingPointScope hostArithmetic;  // the window system must not trap
  if (given_ == holdAt_) Hold();
  const Clock::time_point now = Clock::now();
  const Pacer::Due due = pacer_.Spent(now);
  if (gone_) {
    // A break that arrives during a pause only ends the pause: another follows until one ends
    // the run.
    keyboard_.BreakKey();
  } else if (window_ != nullptr) {
    if (now >= nextEvents_) {
      TakeEvents(0);
      nextEvents_ = now + kEventPeriod;
    }
    PresentWhenDue(now);
    RefreshRecording();
    ExpireStatus(now);
  }
  if (due.until > now) WaitUntil(due.until);
  return Give(due.budget);
}

std::uint64_t SdlWindow::Give(std::uint64_t budget) {
  if (given_ < holdAt_ && holdAt_ - given_ < budget) budget = holdAt_ - given_;
  given_ += budget;
  return budget;
}

void SdlWindow::Hold() {
  holding_ = true;
  UpdateTitle();
  Present(false);
  const std::uint64_t presses = keyPresses_;
  woken_ = false;
  while (window_ != nullptr && !gone_ && keyPresses_ == presses && !woken_) {
    TakeEvents(RecordingWait(static_cast<int>(kStatusShown.count() * 1000 / 4)));
    RefreshRecording();
    ExpireStatus(Clock::now());
  }
  holding_ = false;
  UpdateTitle();
}

void SdlWindow::WaitUntil(Clock::time_point deadline) {
  while (window_ != nullptr) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    if (TakeEvents(static_cast<int>(ms))) return;
  }
  // No window to take events from: the wake-ups end the wait no sooner.
  std::this_thread::sleep_until(deadline);
}

void SdlWindow::WaitForActivity(int inputFd) {
  const DefaultFloatingPointScope hostArithmetic;  // the window system must not trap
  if (gone_) {
    keyboard_.BreakKey();
    return;
  }
  if (window_ == nullptr || !waker_.running()) {
    waker_.WaitHere(inputFd);
    return;
  }
  Present(false);  // what the program wrote before it waits
  waker_.WatchInput(inputFd);
  while (window_ != nullptr && !TakeEvents(RecordingWait(-1))) RefreshRecording();
  waker_.WatchInput(-1);
}

void SdlWindow::TakeEventsFor(int milliseconds) {
  const DefaultFloatingPointScope hostArithmetic;  // the window system must not trap
  if (window_ != nullptr) Present(false);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (window_ != nullptr) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    TakeEvents(RecordingWait(
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count())));
    RefreshRecording();
  }
  std::this_thread::sleep_until(deadline);
}

bool SdlWindow::TakeEvents(int timeoutMs) {
  SDL_Event event;
  bool activity = false;
  exposed_ = false;
  if (timeoutMs != 0) {
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (got == 0) return false;
    activity = TakeEvent(event);
  }
  while (window_ != nullptr && SDL_PollEvent(&event) != 0) activity = TakeEvent(event) || activity;
  if (exposed_ && window_ != nullptr) Present(true);
  exposed_ = false;
  return activity || window_ == nullptr;
}

bool SdlWindow::TakeEvent(const SDL_Event& event) {
  if (event.type == wakeEvent_) {
    woken_ = true;
    return true;
  }
  switch (event.type) {
    case SDL_QUIT:
      UserClosed();
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        UserClosed();
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        exposed_ = true;
      }
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(event.key);
      return true;
    default:
      return false;
  }
}

void SdlWindow::PresentWhenDue(Clock::time_point now) {
  // A little early rather than a whole refresh late: the budget's calls need not fall on the
  // refresh.
  if (now + kPresentSlack < nextPresent_) return;
  Present(false);
  nextPresent_ += kRefreshPeriod;
  if (nextPresent_ < now) nextPresent_ = now + kRefreshPeriod;
}

void SdlWindow::ExpireStatus(Clock::time_point now) {
  if (status_.empty() || now < statusUntil_) return;
  status_.clear();
  UpdateTitle();
}

// An X server that has only just started, or a loaded machine, can refuse the first connection. A
// few tries a moment apart tell that from a host with no display at all.
bool SdlWindow::OpenVideoWithRetries() {
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    if (OpenVideo()) return true;
    if (attempt == kTries || gone_ || noDisplayNamed_) {
      std::fprintf(stderr, "morvane: %s\n", openFailure_.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

bool SdlWindow::OpenVideo() {
  if (window_ != nullptr) return true;
  if (gone_) return false;
  if (!StartVideo()) return false;
  if (!ShowsPicture(userNamedDriver_)) {
    openFailure_ = "no display to show the picture on (no X or Wayland display)";
    CloseVideo();
    return false;
  }
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 640, 480};
  if (!OpenWindow(InitialWindowScale(usable.w, usable.h))) {
    openFailure_ = std::string("cannot open the window: ") + SDL_GetError();
    DestroyWindow();
    CloseVideo();
    return false;
  }
  SDL_StopTextInput();
  SDL_ShowWindow(window_);
  WatchForDisplayLoss();
  UpdateTitle();
  if (paceReport_)
    std::fprintf(stderr, "morvane: presenting by %s\n", presenter_->Describe().c_str());
  Present(true);
  return true;
}

// Only the drivers whose display is named are tried (X11, then Wayland), unless the user names
// the driver.
bool SdlWindow::StartVideo() {
  if (videoStarted_) return true;
  PassOverStrayXErrors();
  // The frame alone decides what signals do.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own surface, not one drawn through a renderer: the software way sends only what
  // changed.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const VideoDrivers drivers = ChooseVideoDrivers(SDL_getenv);
  userNamedDriver_ = drivers.userNamed;
  noDisplayNamed_ = !drivers.userNamed && drivers.displays.empty();
  if (drivers.userNamed) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      openFailure_ = std::string("no display to show the picture on: ") + SDL_GetError();
      return false;
    }
    videoStarted_ = true;
    StartWaker();
    return true;
  }
  std::string error;
  for (const std::string_view driver : drivers.displays) {
    // Over the environment's SDL_VIDEODRIVER, which may be set and empty.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, std::string(driver).c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      videoStarted_ = true;
      StartWaker();
      return true;
    }
    if (!error.empty()) error += "; ";
    error += std::string(driver) + ": " + SDL_GetError();
  }
  openFailure_ = noDisplayNamed_ ? "no display to show the picture on (no X or Wayland display)"
                                 : "no display to show the picture on: " + error;
  return false;
}

SDL_Window* SdlWindow::CreateHiddenWindow(int scale) {
  // Hidden until it shows the picture, and named only then: some renderers replace the first
  // window, and the software way replaces the one its renderer was asked about.
  return SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                          display::kColumns * scale, kFourByThreeHeight * scale,
                          SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

// The renderer's way where a GPU renders; the software way where the renderer is software too, or
// where the user asks for it. A window that a renderer has drawn in keeps it, so the software way
// takes a new window.
bool SdlWindow::OpenWindow(int scale) {
  const PresentWay asked = AskedPresentWay();
  window_ = CreateHiddenWindow(scale);
  if (window_ == nullptr) return false;
  if (asked != PresentWay::kSoftware) {
    presenter_ = MakeRendererPresenter(window_);
    if (asked == PresentWay::kRenderer) return presenter_ != nullptr;
    if (presenter_ != nullptr && !presenter_->RendersInSoftware()) return true;
    DestroyWindow();
    window_ = CreateHiddenWindow(scale);
    if (window_ == nullptr) return false;
  }
  presenter_ = MakeSurfacePresenter(window_);
  if (presenter_ != nullptr) return true;
  DestroyWindow();
  window_ = CreateHiddenWindow(scale);
  if (window_ == nullptr) return false;
  presenter_ = MakeRendererPresenter(window_);
  return presenter_ != nullptr;
}

void SdlWindow::DestroyWindow() {
  presenter_.reset();
  if (window_ != nullptr) {
    SettleBeforeDestroying(window_);
    SDL_DestroyWindow(window_);
  }
  window_ = nullptr;
  presentedOnce_ = false;
  title_.clear();
}

void SdlWindow::StartWaker() {
  if (wakeEvent_ == 0) wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ != static_cast<Uint32>(-1)) waker_.Start(wakeEvent_);
}

void SdlWindow::CloseVideo() {
  if (!videoStarted_) return;
  waker_.Stop();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  videoStarted_ = false;
}

void SdlWindow::OnKey(const SDL_KeyboardEvent& key) {
  if (HostKey(key)) return;
  const SDL_Keycode sym = key.keysym.sym;
  const bool modifier = sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LSHIFT ||
                        sym == SDLK_RSHIFT || sym == SDLK_LALT || sym == SDLK_RALT ||
                        sym == SDLK_LGUI || sym == SDLK_RGUI;
  if (key.state == SDL_PRESSED && !modifier) ++keyPresses_;
  const ScanSequence codes =
      translator_.Translate(key.keysym.scancode, key.state == SDL_PRESSED, key.keysym.mod);
  for (const std::uint8_t code : codes) keyboard_.OnScanCode(code);
}

bool SdlWindow::HostKey(const SDL_KeyboardEvent& key) {
  const auto index = static_cast<std::size_t>(key.keysym.scancode);
  if (index >= hostKeyHeld_.size()) return false;
  if (key.state != SDL_PRESSED) {
    if (!hostKeyHeld_[index]) return false;
    hostKeyHeld_[index] = false;
    return true;
  }
  const HostKeyBinding* found = FindHostKey(key.keysym.mod, key.keysym.scancode);
  if (found == nullptr) return false;
  if (key.repeat == 0 || found->repeats) {
    switch (found->action) {
      case HostAction::kFullScreen:
        fullScreen_ = !fullScreen_;
        SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
      case HostAction::kAspect:
        aspect_ = aspect_ == Aspect::kFourByThree ? Aspect::kSquarePixels : Aspect::kFourByThree;
        Present(true);
        break;
      case HostAction::kSlower:
      case HostAction::kFaster:
        pacer_.Step(found->action == HostAction::kFaster ? +1 : -1);
        ReportPace(pacer_.preset().name);
        break;
      case HostAction::kScreenshot:
        TakeScreenshot();
        break;
      case HostAction::kRecording:
        ToggleRecording();
        break;
    }
  }
  hostKeyHeld_[index] = true;
  UpdateTitle();
  return true;
}

void SdlWindow::UserClosed() {
  if (gone_) return;
  gone_ = true;
  DestroyWindow();
  keyboard_.BreakKey();
}

void SdlWindow::Present(bool force) {
  if (presenter_ == nullptr) return;
  const std::uint64_t changes = surface_->changes();
  if (!force && presentedOnce_ && changes == presentedChanges_) return;
  presenter_->Present(surface_->raster(), aspect_, force || !presentedOnce_);
  presentedChanges_ = changes;
  presentedOnce_ = true;
}

void SdlWindow::UpdateTitle() {
  if (window_ == nullptr) return;
  std::string title = PaceTitle(pacer_.preset());
  if (replay_) title += " - replay";
  if (holding_) title += ", held at its picture: any key goes on";
  if (recorder_.recording()) title += " - recording";
  if (!status_.empty()) title += " - " + status_;
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

// From the raster as it stands between two slices of the walk, with the run that drew it: the
// plots made so far are the budgets given less the surface's budget left.
void SdlWindow::TakeScreenshot() {
  const IndexedImage picture = RasterImage(surface_->raster());
  const std::string run = run_ ? run_(given_ - surface_->plot_budget()) : std::string();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const ScreenshotResult saved =
      SaveScreenshot(picture, FindPicturesFolder(), ScreenshotStem(local), run);
  if (saved.ok()) {
    status_ = "saved " + saved.path;
  } else {
    status_ = "screenshot failed: " + saved.error;
    std::fprintf(stderr, "morvane: screenshot failed: %s\n", saved.error.c_str());
  }
  statusUntil_ = Clock::now() + kStatusShown;
}

// What the window shows, from the raster as it stands at each refresh: the recording's own thread
// encodes it, and the walk goes on meanwhile.
void SdlWindow::ToggleRecording() {
  const bool was = recorder_.recording();
  const auto now = Clock::now();
  status_ = recorder_.Toggle(surface_->raster(), now);
  statusUntil_ = Clock::now() + kStatusShown;
  // At the instant the recording counts its frames from (or to), not after the encoder opened.
  if (was) {
    ReportPace("recording stopped", now);
  } else if (recorder_.recording()) {
    ReportPace("recording started", now);
  }
}

// While recording, a wait for events ends at least every refresh, so that the frames keep coming
// while the walk waits (a pause, the key prompt).
int SdlWindow::RecordingWait(int timeoutMs) const {
  constexpr int kFrameMs = 16;
  if (!recorder_.recording()) return timeoutMs;
  return timeoutMs < 0 ? kFrameMs : std::min(timeoutMs, kFrameMs);
}

void SdlWindow::RefreshRecording() {
  if (!recorder_.recording()) return;
  if (!recorder_.Refresh(surface_->raster(), status_)) {
    statusUntil_ = Clock::now() + kStatusShown;
    UpdateTitle();
  }
}

// The run is over: a recording still going is kept.
void SdlWindow::EndRecording() {
  std::string status;
  recorder_.End(surface_->raster(), status);
}

void SdlWindow::ReportPace(std::string_view what, Clock::time_point when) {
  if (!paceReport_) return;
  const std::chrono::duration<double> elapsed = when - runStart_;
  std::fprintf(stderr, "morvane: at %.3f s, %llu points plotted, %.*s\n", elapsed.count(),
               static_cast<unsigned long long>(pacer_.plotted()), static_cast<int>(what.size()),
               what.data());
}

}  // namespace morvane::host
