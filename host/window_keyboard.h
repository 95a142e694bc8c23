// The window as a keyboard and a screen for the console host: what the terminal host needs of it.
// The window and the console host share one thread: the host's waits take the window's events.
#pragma once

#include "frame/keyboard_watch.h"

namespace morvane::host {

class WindowKeyboard {
 public:
  virtual ~WindowKeyboard() = default;
  // The watch that sees every scan code first; null hands codes straight to the type-ahead.
  virtual void SetWatch(frame::KeyboardWatch* watch) = 0;
  virtual void DiscardTypeAhead() = 0;
  // Reads one keystroke from the type-ahead; false when none is waiting.
  virtual bool TakeKeystroke() = 0;
  // Takes the window's events until one of them is a key, a signal's wake-up (WakeFd) comes, or
  // `inputFd` (-1: none) has input; at once when the window is gone. No timer runs meanwhile.
  virtual void WaitForActivity(int inputFd) = 0;
  // Takes the window's events for `milliseconds`.
  virtual void TakeEventsFor(int milliseconds) = 0;
  // A signal handler writes a byte here to end a wait at once; -1 when there is none.
  virtual int WakeFd() = 0;
  // The window was closed by its user.
  virtual bool Gone() = 0;
  // Display restore: the window closes.
  virtual void CloseDisplay() = 0;
};

}  // namespace morvane::host
