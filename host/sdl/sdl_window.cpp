#include "host/sdl/sdl_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "host/sdl/display_loss.h"
#include "host/sdl/screenshot.h"

namespace morvane::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRefreshPeriod = std::chrono::microseconds(16667);  // about 60 a second
// After the window is closed, the break is sent again at this interval until the walk ends: a
// break that arrives during a pause only ends the pause.
constexpr auto kBreakResend = std::chrono::milliseconds(50);

// Host keys, taken before the key translation: the keyboard watch never sees them.
constexpr SDL_Scancode kScreenshotKey = SDL_SCANCODE_F5;  // Ctrl+F5
constexpr SDL_Scancode kAspectKey = SDL_SCANCODE_F7;      // Ctrl+F7
constexpr SDL_Scancode kSlowerKey = SDL_SCANCODE_F11;     // Ctrl+F11
constexpr SDL_Scancode kFasterKey = SDL_SCANCODE_F12;     // Ctrl+F12

// How long a screenshot waits for the walk thread to take it with its run.
constexpr auto kShotWait = std::chrono::milliseconds(300);
// How long the title tells where the last screenshot went.
constexpr auto kStatusShown = std::chrono::seconds(10);

// Set to anything but empty or 0: each pace change and the end write the points plotted so far to
// standard error.
constexpr const char* kPaceReportVariable = "MORVANE_PACE_REPORT";

// SDL falls back to a driver that shows nothing when no display is reachable; that one counts
// only when the user asked for it.
bool ShowsPicture() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && asked[0] != '\0') return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool Named(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value != nullptr && value[0] != '\0';
}

// A Wayland display is found by its name in XDG_RUNTIME_DIR, unless the name is a path; without
// either the Wayland library only complains on standard error.
bool WaylandNamed() {
  if (!Named("WAYLAND_DISPLAY")) return false;
  return SDL_getenv("WAYLAND_DISPLAY")[0] == '/' || Named("XDG_RUNTIME_DIR");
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

int SdlWindow::Run(display::Surface& surface, const std::function<int()>& walk) {
  surface_ = &surface;
  const char* report = std::getenv(kPaceReportVariable);
  paceReport_ = report != nullptr && report[0] != '\0' && std::strcmp(report, "0") != 0;
  runStart_ = Clock::now();
  walkSurface_ = &surface;
  surface.set_plot_budget(Give(pacer_.FirstBudget()));
  int result = 0;
  std::thread walkThread([&] {
    result = walk();
    {
      const std::lock_guard lock(mutex_);
      walkDone_ = true;
    }
    requestCv_.notify_all();
  });
  Serve();
  walkThread.join();
  ReportPace("end");
  DestroyWindow();
  CloseVideo();
  return result;
}

bool SdlWindow::Open() {
  return Ask(Request::kOpen);
}

void SdlWindow::CloseDisplay() {
  Ask(Request::kClose);
}

// Every budget given is spent here, between two plots: `given_` is the plots made.
std::uint64_t SdlWindow::PlotBudgetSpent() {
  if (shotWanted_.load(std::memory_order_acquire)) CaptureRun();
  if (given_ == holdAt_) Hold();
  return Give(pacer_.Spent());
}

std::uint64_t SdlWindow::Give(std::uint64_t budget) {
  if (given_ < holdAt_ && holdAt_ - given_ < budget) budget = holdAt_ - given_;
  given_ += budget;
  return budget;
}

void SdlWindow::Hold() {
  holding_.store(true, std::memory_order_release);
  const std::uint64_t presses = keyPresses_.load(std::memory_order_acquire);
  while (keyPresses_.load(std::memory_order_acquire) == presses && !Gone()) {
    if (shotWanted_.load(std::memory_order_acquire)) CaptureRun();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  holding_.store(false, std::memory_order_release);
}

// Paused at a statement check: the raster, the plots and the clock stand still.
void SdlWindow::WhileWaiting() {
  if (shotWanted_.load(std::memory_order_acquire)) CaptureRun();
}

void SdlWindow::CaptureRun() {
  // The main thread may have given up waiting and taken the picture itself.
  if (!shotWanted_.exchange(false, std::memory_order_acq_rel)) return;
  const std::uint64_t plots = given_ - walkSurface_->plot_budget();
  Shot shot{RasterImage(walkSurface_->raster()), run_(plots)};
  const std::lock_guard lock(mutex_);
  pendingShot_ = std::move(shot);
}

bool SdlWindow::WaitForActivity(int timeout_ms) {
  return keyboard_.typeAhead().Wait(timeout_ms);
}

bool SdlWindow::Ask(Request request) {
  std::unique_lock lock(mutex_);
  request_ = request;
  answered_ = false;
  requestCv_.notify_all();
  answerCv_.wait(lock, [this] { return answered_; });
  return answer_;
}

void SdlWindow::Serve() {
  auto next = Clock::now();
  for (;;) {
    Request request = Request::kNone;
    bool done = false;
    {
      std::unique_lock lock(mutex_);
      const auto ready = [this] { return request_ != Request::kNone || walkDone_; };
      if (window_ != nullptr || Gone()) {
        requestCv_.wait_until(lock, next, ready);
      } else {
        requestCv_.wait(lock, ready);
      }
      request = request_;
      request_ = Request::kNone;
      done = walkDone_;
    }
    if (request != Request::kNone) {
      bool answer = true;
      if (request == Request::kOpen) {
        answer = OpenVideoWithRetries();
      } else {
        DestroyWindow();
      }
      {
        const std::lock_guard lock(mutex_);
        answered_ = true;
        answer_ = answer;
      }
      answerCv_.notify_all();
    }
    if (done) return;

    const auto now = Clock::now();
    if (now < next) continue;
    if (window_ != nullptr) PumpEvents();
    if (window_ != nullptr) Present(false);
    SavePendingShot();
    UpdateTitle();
    if (!status_.empty() && now >= statusUntil_) {
      status_.clear();
      UpdateTitle();
    }
    if (Gone() && now - lastBreakFed_ >= kBreakResend) FeedBreak();
    next += kRefreshPeriod;
    if (next < now) next = now + kRefreshPeriod;
  }
}

// An X server that has only just started, or a loaded machine, can refuse the first connection. A
// few tries a moment apart tell that from a host with no display at all.
bool SdlWindow::OpenVideoWithRetries() {
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    if (OpenVideo()) return true;
    if (attempt == kTries || Gone() || noDisplayNamed_) {
      std::fprintf(stderr, "morvane: %s\n", openFailure_.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

bool SdlWindow::OpenVideo() {
  if (window_ != nullptr) return true;
  if (Gone()) return false;
  if (!StartVideo()) return false;
  if (!ShowsPicture()) {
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
  // The frame alone decides what signals do.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own surface, not one drawn through a renderer: the software way sends only what
  // changed.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (Named("SDL_VIDEODRIVER")) {
    noDisplayNamed_ = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      openFailure_ = std::string("no display to show the picture on: ") + SDL_GetError();
      return false;
    }
    videoStarted_ = true;
    return true;
  }
  std::string error;
  noDisplayNamed_ = true;
  for (const auto& [named, driver] :
       {std::pair{Named("DISPLAY"), "x11"}, std::pair{WaylandNamed(), "wayland"}}) {
    if (!named) continue;
    noDisplayNamed_ = false;
    // Over the environment's SDL_VIDEODRIVER, which may be set and empty.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      videoStarted_ = true;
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
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  presentedOnce_ = false;
  title_.clear();
}

void SdlWindow::CloseVideo() {
  if (!videoStarted_) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  videoStarted_ = false;
}

void SdlWindow::PumpEvents() {
  SDL_Event event;
  bool force = false;
  while (window_ != nullptr && SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        UserClosed();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) UserClosed();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          force = true;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        OnKey(event.key);
        break;
      default:
        break;
    }
  }
  if (force && window_ != nullptr) Present(true);
}

void SdlWindow::OnKey(const SDL_KeyboardEvent& key) {
  if (HostKey(key)) return;
  const SDL_Keycode sym = key.keysym.sym;
  const bool modifier = sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LSHIFT ||
                        sym == SDLK_RSHIFT || sym == SDLK_LALT || sym == SDLK_RALT ||
                        sym == SDLK_LGUI || sym == SDLK_RGUI;
  if (key.state == SDL_PRESSED && !modifier) keyPresses_.fetch_add(1, std::memory_order_acq_rel);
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
  const std::uint16_t mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const SDL_Scancode sc = key.keysym.scancode;
  const bool repeat = key.repeat != 0;

  if (alt && !ctrl && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
    if (!repeat) {
      fullScreen_ = !fullScreen_;
      SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
  } else if (ctrl && !alt && sc == kAspectKey) {
    if (!repeat) {
      aspect_ = aspect_ == Aspect::kFourByThree ? Aspect::kSquarePixels : Aspect::kFourByThree;
      Present(true);
    }
  } else if (ctrl && !alt && (sc == kSlowerKey || sc == kFasterKey)) {
    pacer_.Step(sc == kFasterKey ? +1 : -1);
    ReportPace(pacer_.preset().name);
  } else if (ctrl && !alt && sc == kScreenshotKey) {
    if (!repeat) {
      if (run_) {
        shotAsked_ = Clock::now();
        shotWanted_.store(true, std::memory_order_release);
      } else {
        TakeScreenshot();
      }
    }
  } else {
    return false;
  }
  hostKeyHeld_[index] = true;
  UpdateTitle();
  return true;
}

void SdlWindow::UserClosed() {
  if (Gone()) return;
  gone_.store(true, std::memory_order_release);
  DestroyWindow();
  keyboard_.typeAhead().Wake();
  FeedBreak();
}

void SdlWindow::FeedBreak() {
  lastBreakFed_ = Clock::now();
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
  if (holding_.load(std::memory_order_acquire)) title += ", held at its picture: any key goes on";
  if (!status_.empty()) title += " - " + status_;
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

// The walk thread's capture, once it is made. A walk thread that does not come by soon (waiting
// for the key prompt's key) leaves the picture to this thread, without its run.
void SdlWindow::SavePendingShot() {
  std::optional<Shot> shot;
  {
    const std::lock_guard lock(mutex_);
    shot.swap(pendingShot_);
  }
  if (shot) {
    SaveScreenshotOf(shot->picture, shot->run);
    UpdateTitle();
  } else if (shotWanted_.load(std::memory_order_acquire) && Clock::now() - shotAsked_ > kShotWait &&
             shotWanted_.exchange(false, std::memory_order_acq_rel)) {
    TakeScreenshot();
    UpdateTitle();
  }
}

// On this thread, from the raster as it stands: the walk goes on meanwhile.
void SdlWindow::TakeScreenshot() {
  SaveScreenshotOf(RasterImage(surface_->raster()), "");
}

void SdlWindow::SaveScreenshotOf(const IndexedImage& picture, const std::string& run) {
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

void SdlWindow::ReportPace(std::string_view what) {
  if (!paceReport_) return;
  const std::chrono::duration<double> elapsed = Clock::now() - runStart_;
  std::fprintf(stderr, "morvane: at %.3f s, %llu points plotted, %.*s\n", elapsed.count(),
               static_cast<unsigned long long>(pacer_.plotted()), static_cast<int>(what.size()),
               what.data());
}

}  // namespace morvane::host
