// The X server going away mid-run: Xlib reports it through its I/O error handler, which by default
// prints several lines and exits with 1. Ours writes one line, puts the terminal back as it was at
// start and ends the process at once with kDisplayLostExit.
#pragma once

#include <SDL.h>

namespace morvane::host {

inline constexpr int kDisplayLostExit = 3;
inline constexpr const char* kDisplayLostMessage = "morvane: the display connection was lost\n";

// At start, before the terminal is touched: keeps standard input's terminal settings.
void KeepTerminalForDisplayLoss();

// Before SDL's video starts: passes over one X error that is no fault. SDL ends its event wait by
// sending an event to the window on a connection of its own, and when the window has gone by the
// time the server delivers it, the server answers BadWindow, often only when SDL closes its
// connections. SDL puts back at its end the handler it found at its start, so this one is taken
// first and stays for the whole process; other errors go on to Xlib's own handler.
void PassOverStrayXErrors();

// Once SDL's video has started: takes Xlib's I/O error handler when SDL drives X11.
void WatchForDisplayLoss();

// Before the window is destroyed: waits until the X server has taken every request sent so far,
// SDL's wake-up events to the window among them (sent on a second connection, whose errors reach
// Xlib's default handler once SDL closes its video). Nothing on other drivers.
void SettleBeforeDestroying(SDL_Window* window);

}  // namespace morvane::host
