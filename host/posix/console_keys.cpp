/*
 * Flushes and polls terminal input for the key prompt; a descriptor that is not a terminal yields
 * no key and fd -1.
 */
#include "host/posix/console_keys.h"

#include <termios.h>
#include <unistd.h>

namespace morvane::host {

void PosixConsoleKeys::Discard() {
  if (isatty(inputFd_) == 1) tcflush(inputFd_, TCIFLUSH);
}

bool PosixConsoleKeys::TakeKey() {
  if (prompt_ != nullptr) prompt_->Resume();
  return isatty(inputFd_) == 1 && ReadTerminalKey(inputFd_, 0);
}

int PosixConsoleKeys::fd() const {
  return isatty(inputFd_) == 1 ? inputFd_ : -1;
}

}  // namespace morvane::host
