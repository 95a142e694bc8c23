#include "host/sdl/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace morvane::host {
namespace {

// Written once at start, before any other thread exists; read only by the handler.
termios gStartTerminal{};
bool gTerminalKept = false;

// Runs on the thread whose Xlib call found the connection gone; Xlib must not be called again, and
// other threads may hold locks, so only system calls from here on.
[[noreturn]] int OnDisplayLost(Display*) {
  const char* message = kDisplayLostMessage;
  const ssize_t ignored = ::write(STDERR_FILENO, message, std::strlen(message));
  static_cast<void>(ignored);
  // Only the foreground may set the terminal; a background job never changed it.
  if (gTerminalKept && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gStartTerminal);
  }
  ::_exit(kDisplayLostExit);
}

// Xlib's own error handler, which prints the error and ends the process.
XErrorHandler gXlibErrorHandler = nullptr;
bool gPassingOver = false;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return gXlibErrorHandler != nullptr ? gXlibErrorHandler(display, error) : 0;
}

}  // namespace

void KeepTerminalForDisplayLoss() {
  gTerminalKept = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &gStartTerminal) == 0;
}

void PassOverStrayXErrors() {
  if (gPassingOver) return;
  gXlibErrorHandler = XSetErrorHandler(OnXError);
  gPassingOver = true;
}

void WatchForDisplayLoss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(OnDisplayLost);
}

void SettleBeforeDestroying(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSync(info.info.x11.display, False);
}

}  // namespace morvane::host
