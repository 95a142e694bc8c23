#include "host/sdl/sdl_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "host/sdl/display_loss.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/video_drivers.h"
#include "host/view/layout.h"

namespace morvane::host {
namespace {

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

// An X server that has only just started, or a loaded machine, can refuse the first connection. A
// few tries a moment apart tell that from a host with no display at all.
bool SdlWindow::Open() {
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    if (OpenVideo()) return true;
    if (attempt == kTries || closed_ || noDisplayNamed_) {
      std::fprintf(stderr, "morvane: %s\n", openFailure_.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

bool SdlWindow::OpenVideo() {
  if (window_ != nullptr) return true;
  if (closed_) return false;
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

// SDL's video stays until the driver goes: the waits after it still take wake-ups.
void SdlWindow::Close() {
  closed_ = true;
  DestroyWindow();
}

void SdlWindow::Present(const display::Raster& raster, Aspect aspect, bool whole) {
  if (presenter_ != nullptr) presenter_->Present(raster, aspect, whole);
}

void SdlWindow::ShowStatus(const std::string& status) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, status.c_str());
}

void SdlWindow::SetFullScreen(bool on) {
  if (window_ != nullptr) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::string SdlWindow::Describe() const {
  return presenter_ != nullptr ? presenter_->Describe() : std::string();
}

bool SdlWindow::TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) {
  if (window_ == nullptr || !waker_.running()) {
    // Nothing shown: only a wake-up or the input ends a wait for ever.
    if (timeoutMs < 0) {
      waker_.WaitHere(inputFd);
      return true;
    }
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }
  if (inputFd != watchedInput_ || inputFd >= 0) {
    waker_.WatchInput(inputFd);
    watchedInput_ = inputFd;
  }
  SDL_Event event;
  bool ended = false;
  if (timeoutMs != 0) {
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (got == 0) return false;
    ended = TakeEvent(events, event);
  }
  while (window_ != nullptr && SDL_PollEvent(&event) != 0) {
    ended = TakeEvent(events, event) || ended;
  }
  return ended || window_ == nullptr;
}

bool SdlWindow::TakeEvent(DriverEvents& events, const SDL_Event& event) {
  if (event.type == wakeEvent_) return true;
  switch (event.type) {
    case SDL_QUIT:
      events.OnClosed();
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        events.OnClosed();
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        events.OnExposed();
      }
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      events.OnKey(KeyEventOf(event.key));
      return true;
    default:
      return false;
  }
}

}  // namespace morvane::host
