// An X window as the view host's surface, through Xlib alone: a window of its own, the root
// window, or a window another program made (a screensaver daemon's, a settings dialog's preview).
// It follows the window's size, draws again on expose, and tells the window's end; it takes no
// keys and no pointer, which stay with whoever made the window, and shows no status.
#pragma once

#include <string>

#include "display/surface.h"
#include "host/view/view_driver.h"
#include "host/x11/window_target.h"
#include "host/x11/x11_picture.h"

namespace morvane::host {

// The display connection lost: one line on standard error, and the process ends with this.
inline constexpr int kX11DisplayLostExit = 3;

class X11Driver final : public ViewDriver {
 public:
  explicit X11Driver(const WindowTarget& target);
  X11Driver(const X11Driver&) = delete;
  X11Driver& operator=(const X11Driver&) = delete;
  ~X11Driver() override;

  // Connects to DISPLAY and takes the window; false, with `error` saying why, when it cannot.
  bool Connect(std::string& error);

  // ViewDriver. Open writes why it failed to standard error.
  bool Open() override;
  // Shown until the view host is told that the window has gone.
  bool shown() const override { return display_ != nullptr && !told_; }
  void Present(const display::Raster& raster, Aspect aspect, bool whole) override;
  void ShowStatus(const std::string&) override {}
  bool TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) override;
  int WakeFd() const override { return wake_[1]; }
  void Close() override;
  std::string Describe() const override { return "Xlib"; }

  const Layout& layout() const { return picture_.layout(); }

 private:
  void Take(const XEvent& event, DriverEvents& events);
  bool FindWindow(std::string& error);
  void NoteErrors();

  WindowTarget target_;
  Display* display_ = nullptr;
  Window window_ = 0;
  bool own_ = false;
  bool gone_ = false;       // destroyed or closed: nothing more to show
  bool destroyed_ = false;  // by its owner
  bool told_ = false;       // the view host knows it has gone
  Atom deleteWindow_ = 0;
  int wake_[2] = {-1, -1};
  X11Picture picture_;
};

}  // namespace morvane::host
