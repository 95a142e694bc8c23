/*
 * Draws the picture into an X11 window, its own, the root or another client's, and turns that
 * window's X events into expose and close calls on DriverEvents. Connect opens the display, finds
 * the window, then starts and sizes picture_; Present and TakeEvents use that connection until
 * Close. Xlib's error handler gets no driver pointer, so the loss of the window goes through
 * gWatched and gWatchedGone, which NoteErrors copies into gone_ and destroyed_. gone_ stops the
 * drawing and is reported once; destroyed_ keeps Close off a window that no longer exists.
 */
#include "host/x11/x11_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace morvane::host {
namespace {

// The window Xlib's errors are looked at for, and whether one said it has gone. Xlib's handlers
// are the process's: one driver at a time.
Window gWatched = 0;
bool gWatchedGone = false;

int OnXError(Display*, XErrorEvent* error) {
  // A window destroyed by its owner between two requests: no fault of this program's.
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == gWatched) {
    gWatchedGone = true;
    return 0;
  }
  // Other errors are printed and the run goes on, where Xlib's default handler would end the
  // process.
  char text[160];
  XGetErrorText(error->display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "morvane: X error: %s (request %d)\n", text, error->request_code);
  return 0;
}

// Must not return, since Xlib would then end the process itself; _exit skips the exit handlers and
// destructors, which could call Xlib again on the dead connection.
[[noreturn]] int OnDisplayLost(Display*) {
  constexpr const char* kMessage = "morvane: the display connection was lost\n";
  const ssize_t ignored = ::write(STDERR_FILENO, kMessage, std::strlen(kMessage));
  static_cast<void>(ignored);
  ::_exit(kX11DisplayLostExit);
}

// The window's events taken: its size, its exposes and its end. Another client's window gives
// these to any number of clients; keys and buttons stay with its owner.
constexpr long kEventMask = StructureNotifyMask | ExposureMask;

// Needs a non-blocking descriptor: the read that finds the pipe empty fails and ends the loop.
// Several wake-ups waiting together count as one.
void Drain(int fd) {
  char bytes[64];
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

X11Driver::X11Driver(const WindowTarget& target) : target_(target) {
  // Without a pipe both ends are -1, which poll ignores and the destructor skips.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

X11Driver::~X11Driver() {
  Close();
  for (const int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

bool X11Driver::Connect(std::string& error) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    const char* name = XDisplayName(nullptr);
    error = name == nullptr || name[0] == '\0'
                ? std::string("no X display to draw on (DISPLAY is not set)")
                : std::string("cannot open the X display '") + name + "'";
    return false;
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnDisplayLost);
  // Cleared before the first request on the new window, so that an earlier window's loss doesn't
  // count against it.
  gWatchedGone = false;
  if (!FindWindow(error)) {
    Close();
    return false;
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window_, &attributes);
  // X errors arrive asynchronously; the round trip makes sure that those of the requests so far
  // have reached OnXError before the flag is read.
  XSync(display_, False);
  if (gWatchedGone) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window_);
    error = std::string("no window ") + id;
    destroyed_ = true;
    Close();
    return false;
  }
  if (!picture_.Start(display_, window_, attributes.visual, attributes.depth, error)) {
    Close();
    return false;
  }
  picture_.Resize(attributes.width, attributes.height);
  if (own_) XMapWindow(display_, window_);
  XFlush(display_);
  return true;
}

bool X11Driver::Open() {
  if (shown()) return true;
  // Close leaves gone_ set, so a window that has ended is not opened again.
  if (gone_) return false;
  std::string error;
  if (Connect(error)) return true;
  std::fprintf(stderr, "morvane: %s\n", error.c_str());
  return false;
}

bool X11Driver::FindWindow(std::string& error) {
  const int screen = DefaultScreen(display_);
  const Window root = RootWindow(display_, screen);
  switch (target_.kind) {
    case TargetKind::kRoot:
      window_ = root;
      break;
    case TargetKind::kWindowId:
      window_ = target_.id;
      break;
    case TargetKind::kOwnWindow: {
      window_ = XCreateSimpleWindow(display_, root, 0, 0, display::kColumns, kFourByThreeHeight, 0,
                                    BlackPixel(display_, screen), BlackPixel(display_, screen));
      if (window_ == 0) {
        error = "cannot make a window";
        return false;
      }
      own_ = true;
      XStoreName(display_, window_, "Morvane");
      XClassHint hint{const_cast<char*>("morvane"), const_cast<char*>("Morvane")};
      XSetClassHint(display_, window_, &hint);
      // Asks the window manager to send a message when the user closes the window, instead of
      // cutting the connection.
      deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(display_, window_, &deleteWindow_, 1);
      break;
    }
  }
  // Set before the first request that names the window, so that OnXError recognises an error from
  // it.
  gWatched = window_;
  XSelectInput(display_, window_, kEventMask);
  return true;
}

void X11Driver::NoteErrors() {
  if (gWatchedGone) gone_ = destroyed_ = true;
}

void X11Driver::Present(const display::Raster& raster, Aspect aspect, bool whole) {
  if (!shown() || gone_) return;
  picture_.Present(raster, aspect, whole);
  XFlush(display_);
  NoteErrors();
}

bool X11Driver::TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) {
  const bool connected = display_ != nullptr && !gone_;
  if (connected) XFlush(display_);
  bool ended = false;
  // Events Xlib has already read into its queue no longer make the socket readable, so poll could
  // sleep over them. An end not yet reported skips the wait too.
  if (timeoutMs != 0 && !(connected && XPending(display_) != 0) && !(gone_ && !told_)) {
    pollfd fds[3] = {{wake_[0], POLLIN, 0}, {inputFd, POLLIN, 0}, {-1, POLLIN, 0}};
    if (connected) fds[2].fd = ConnectionNumber(display_);
    static_cast<void>(::poll(fds, 3, timeoutMs));  // a signal, too, ends it
    if ((fds[0].revents & POLLIN) != 0) {
      Drain(wake_[0]);
      ended = true;
    }
    if (inputFd >= 0 && (fds[1].revents & POLLIN) != 0) ended = true;
  }
  // gone_ is tested again for each event, so whatever is queued behind the window's end is left
  // alone.
  while (display_ != nullptr && !gone_ && XPending(display_) != 0) {
    XEvent event;
    XNextEvent(display_, &event);
    Take(event, events);
  }
  NoteErrors();
  if (gone_ && !told_) {
    told_ = true;
    events.OnClosed();
    ended = true;
  }
  return ended;
}

void X11Driver::Take(const XEvent& event, DriverEvents& events) {
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.window != window_) return;
      picture_.Resize(event.xconfigure.width, event.xconfigure.height);
      events.OnExposed();
      return;
    case Expose:
      // One exposure can come as several rectangles, with counts 2, 1, 0 for three; only the last
      // asks for a redraw.
      if (event.xexpose.window == window_ && event.xexpose.count == 0) events.OnExposed();
      return;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) gone_ = destroyed_ = true;
      return;
    case ClientMessage:
      // Only a request to close: the window still exists, so destroyed_ stays false and Close
      // destroys it.
      if (own_ && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) gone_ = true;
      return;
    default:
      return;
  }
}

void X11Driver::Close() {
  if (display_ == nullptr) return;
  // The picture was started on this display, so it is stopped while the connection is still open.
  picture_.Stop();
  if (own_ && !destroyed_) {
    XDestroyWindow(display_, window_);
  } else if (!destroyed_) {
    // Another's window (the root among them) back to its own background: nothing left behind.
    XClearWindow(display_, window_);
  }
  XCloseDisplay(display_);
  display_ = nullptr;
  gWatched = 0;
  own_ = false;
}

}  // namespace morvane::host
