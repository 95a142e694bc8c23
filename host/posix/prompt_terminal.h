// The key prompt's terminal: no canonical input and no echo while the prompt waits; signals from
// the terminal stay on, so Ctrl+C is still the break key (which does not end the wait). Restored
// when the scope ends, and while the process is stopped (Ctrl+Z).
#pragma once

#include <csignal>

#include <termios.h>

namespace morvane::host {

class PromptTerminal {
 public:
  explicit PromptTerminal(int fd);
  ~PromptTerminal();
  PromptTerminal(const PromptTerminal&) = delete;
  PromptTerminal& operator=(const PromptTerminal&) = delete;

  // Raw mode again after a stop and continue.
  void Resume();

 private:
  int fd_;
  termios saved_{};
  termios raw_{};
  struct sigaction savedStop_ {};
  bool stopTaken_ = false;
  bool active_ = false;
};

// True when a key (or the end of input) came from the terminal `fd` within timeout_ms.
bool ReadTerminalKey(int fd, int timeout_ms);

}  // namespace morvane::host
