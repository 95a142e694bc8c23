/*
 * Ties a window's life and events to the picture drawn in it. Open connects, selects events,
 * checks that the window exists and starts the picture; the caller then alternates TakeEvents,
 * which records size changes and redraw requests, with Present, which honours them. The window's
 * end arrives either as an event or as an Xlib error noted in a process-wide flag, and both set
 * gone_, after which neither call does anything. Close undoes it all in order and may be called
 * twice.
 */
#include "host/x11/x11_view.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace morvane::host {
namespace {

// The window Xlib's errors are looked at for, and whether one said it has gone. Xlib's handlers
// are the process's: one view at a time.
Window gWatched = 0;
bool gWatchedGone = false;

// Xlib calls this while it reads from the server, often well after the request that failed, so it
// only leaves a flag for Open, Present and TakeEvents to look at. Returning lets the program go
// on, where the default handler would end it.
int OnXError(Display*, XErrorEvent* error) {
  // A window destroyed by its owner between two requests: no fault of this program's.
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == gWatched) {
    gWatchedGone = true;
    return 0;
  }
  char text[160];
  XGetErrorText(error->display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "morvane: X error: %s (request %d)\n", text, error->request_code);
  return 0;
}

// Xlib ends the process itself if this returns. _exit skips destructors and exit handlers, so
// nothing tries to use the dead connection.
[[noreturn]] int OnDisplayLost(Display*) {
  constexpr const char* kMessage = "morvane: the display connection was lost\n";
  const ssize_t ignored = ::write(STDERR_FILENO, kMessage, std::strlen(kMessage));
  static_cast<void>(ignored);
  ::_exit(kX11DisplayLostExit);
}

// The window's events this view takes: its size, its exposes and its end. Another client's window
// takes these from any number of clients; keys and buttons stay with its owner.
constexpr long kEventMask = StructureNotifyMask | ExposureMask;

}  // namespace

X11View::~X11View() {
  Close();
}

bool X11View::Open(const WindowTarget& target, std::string& error) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    const char* name = XDisplayName(nullptr);
    error = name == nullptr || name[0] == '\0'
                ? std::string("no X display to draw on (DISPLAY is not set)")
                : std::string("cannot open the X display '") + name + "'";
    return false;
  }
  // In place before the first request on the window, since a bad window id would otherwise end the
  // process.
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnDisplayLost);
  if (!FindWindow(target, error)) {
    Close();
    return false;
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window_, &attributes);
  // Waits until the server has answered every request so far, so an error about the window has
  // reached OnXError. The flag is tested before Start, which reads through the visual pointer that
  // a failed query leaves null.
  XSync(display_, False);
  if (gWatchedGone) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window_);
    error = std::string("no window ") + id;
    Close();
    return false;
  }
  if (!picture_.Start(display_, window_, attributes.visual, attributes.depth, error)) {
    Close();
    return false;
  }
  picture_.Resize(attributes.width, attributes.height);
  // Mapped only after FindWindow has selected events, so the first Expose is not missed.
  if (own_) XMapWindow(display_, window_);
  XFlush(display_);
  return true;
}

bool X11View::FindWindow(const WindowTarget& target, std::string& error) {
  const int screen = DefaultScreen(display_);
  const Window root = RootWindow(display_, screen);
  // The flag outlives a view, so an earlier window's end must not count against this one.
  gWatchedGone = false;
  switch (target.kind) {
    case TargetKind::kRoot:
      window_ = root;
      break;
    case TargetKind::kWindowId:
      window_ = target.id;
      break;
    case TargetKind::kOwnWindow: {
      constexpr unsigned kWidth = display::kColumns;
      constexpr unsigned kHeight = kFourByThreeHeight;
      window_ = XCreateSimpleWindow(display_, root, 0, 0, kWidth, kHeight, 0,
                                    BlackPixel(display_, screen), BlackPixel(display_, screen));
      if (window_ == 0) {
        error = "cannot make a window";
        return false;
      }
      own_ = true;
      XStoreName(display_, window_, "Morvane");
      XClassHint hint{const_cast<char*>("morvane"), const_cast<char*>("Morvane")};
      XSetClassHint(display_, window_, &hint);
      // Asks the window manager to send a message when the user closes the window; otherwise it
      // may cut the connection, which ends the process.
      deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(display_, window_, &deleteWindow_, 1);
      break;
    }
  }
  gWatched = window_;
  XSelectInput(display_, window_, kEventMask);
  return true;
}

void X11View::Present(const display::Raster& raster, Aspect aspect, bool all) {
  if (display_ == nullptr || gone_) return;
  picture_.Present(raster, aspect, all || redraw_);
  redraw_ = false;
  XFlush(display_);
  if (gWatchedGone) gone_ = destroyed_ = true;
}

bool X11View::TakeEvents(std::chrono::milliseconds timeout, int wakeFd) {
  if (display_ == nullptr || gone_) return false;
  XFlush(display_);
  // Events already read into Xlib's queue do not make the socket readable, so poll could sleep
  // while they wait.
  if (timeout.count() != 0 && XPending(display_) == 0) {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int count = ::poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    static_cast<void>(count);  // a signal, input or the time up: the events are taken alike
  }
  bool redraw = false;
  while (!gone_ && XPending(display_) != 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // Take comes first in the expression, so an earlier redraw request cannot short-circuit it and
    // leave an event unhandled.
    redraw = Take(event) || redraw;
  }
  if (gWatchedGone) gone_ = destroyed_ = true;
  redraw_ = redraw_ || redraw;
  return redraw;
}

bool X11View::Take(const XEvent& event) {
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.window != window_) return false;
      picture_.Resize(event.xconfigure.width, event.xconfigure.height);
      return true;
    case Expose:
      // Exposes come in runs counting down to 0, and a redraw covers the whole window, so counts
      // 2, 1, 0 ask for one redraw.
      return event.xexpose.window == window_ && event.xexpose.count == 0;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) gone_ = destroyed_ = true;
      return false;
    case ClientMessage:
      // destroyed_ stays false: the window still exists, and Close has to destroy it.
      if (own_ && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) gone_ = true;
      return false;
    default:
      return false;
  }
}

void X11View::Close() {
  if (display_ == nullptr) return;
  // The picture frees its GC through the display, so it stops before the connection closes.
  picture_.Stop();
  if (own_ && !destroyed_) XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
  display_ = nullptr;
  gWatched = 0;
  own_ = false;
}

}  // namespace morvane::host
