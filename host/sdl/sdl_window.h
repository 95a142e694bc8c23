// The desktop window, a driver of the view host: SDL's window opened on X11 or Wayland, the
// picture presented by the renderer or in software, SDL's events as the view host's, and the one
// wait as SDL's event wait (a signal's wake-up or the terminal's input posted into it by the
// waker). The window system runs in the default floating-point environment, the program's own put
// back afterwards.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/posix/floating_point.h"
#include "host/sdl/event_waker.h"
#include "host/sdl/presenter.h"
#include "host/view/view_driver.h"

namespace morvane::host {

class SdlWindow final : public ViewDriver {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() override;

  bool Open() override;
  bool shown() const override { return window_ != nullptr; }
  void Present(const display::Raster& raster, Aspect aspect, bool whole) override;
  void ShowStatus(const std::string& status) override;
  bool TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) override;
  int WakeFd() const override { return waker_.wakeFd(); }
  void Close() override;
  bool Has(HostAction) const override { return true; }
  void SetFullScreen(bool on) override;
  std::string Describe() const override;
  void EnterHostArithmetic() override {
    saved_ = SaveFloatingPointControl(), LoadDefaultFloatingPoint();
  }
  void LeaveHostArithmetic() override { LoadFloatingPointControl(saved_); }

 private:
  bool OpenVideo();
  bool StartVideo();
  bool OpenWindow(int scale);
  SDL_Window* CreateHiddenWindow(int scale);
  void StartWaker();
  void CloseVideo();
  void DestroyWindow();
  // True when a key, a wake-up or the window's end came.
  bool TakeEvent(DriverEvents& events, const SDL_Event& event);

  bool videoStarted_ = false;
  bool closed_ = false;           // closed for good: by its user, or at the display restore
  bool noDisplayNamed_ = false;   // the last try found neither DISPLAY nor WAYLAND_DISPLAY
  bool userNamedDriver_ = false;  // SDL_VIDEODRIVER named the driver
  std::string openFailure_;       // why the last try to open the window failed
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  Uint32 wakeEvent_ = 0;  // the waker's event type
  int watchedInput_ = -1;
  FloatingPointControl saved_{};
  EventWaker waker_;
};

}  // namespace morvane::host
