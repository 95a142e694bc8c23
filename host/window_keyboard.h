// The window as a keyboard and a screen for the console host: what the terminal host needs of it.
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
  // Waits up to timeout_ms for a keystroke or for the window to go; true when something happened.
  virtual bool WaitForActivity(int timeout_ms) = 0;
  // The window was closed by its user.
  virtual bool Gone() = 0;
  // Display restore: the window closes.
  virtual void CloseDisplay() = 0;
  // Called by the program's thread now and then while it waits for a key (a pause): what the
  // window asked of that thread meanwhile is done here.
  virtual void WhileWaiting() {}
};

}  // namespace morvane::host
