// An X window as the walk's screen, through Xlib alone: a window of its own, the root window, or a
// window another program made (a screensaver daemon's, a settings dialog's preview). It follows
// the window's size, draws again on expose, and notices the window's end; it takes no keys and no
// pointer, which stay with whoever made the window.
#pragma once

#include <chrono>
#include <string>

#include "display/surface.h"
#include "host/view/layout.h"
#include "host/x11/window_target.h"
#include "host/x11/x11_picture.h"

namespace morvane::host {

// The display connection lost: one line on standard error, and the process ends with this.
inline constexpr int kX11DisplayLostExit = 3;

class X11View {
 public:
  X11View() = default;
  X11View(const X11View&) = delete;
  X11View& operator=(const X11View&) = delete;
  ~X11View();

  // Connects to DISPLAY and takes the window; false, with `error` saying why, when it cannot.
  bool Open(const WindowTarget& target, std::string& error);
  // Sends what changed in the raster; everything when `all` or when the window asked for it.
  void Present(const display::Raster& raster, Aspect aspect, bool all);
  // Takes the events waiting; first waits up to `timeout` for one, or for a byte on `wakeFd`
  // (-1: none). True when the window asks to be drawn again.
  bool TakeEvents(std::chrono::milliseconds timeout, int wakeFd);
  // The window was destroyed, or closed by its user (a window of its own).
  bool gone() const { return gone_; }
  // Lets go of the window (destroying it if it is its own) and of the connection.
  void Close();

  const Layout& layout() const { return picture_.layout(); }

 private:
  bool Take(const XEvent& event);
  bool FindWindow(const WindowTarget& target, std::string& error);

  Display* display_ = nullptr;
  Window window_ = 0;
  bool own_ = false;
  bool gone_ = false;
  bool destroyed_ = false;  // by its owner
  bool redraw_ = false;
  Atom deleteWindow_ = 0;
  X11Picture picture_;
};

}  // namespace morvane::host
