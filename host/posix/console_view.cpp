/*
 * Serves the key prompt and the program's waits with sleeps and terminal polls. The waits sleep a
 * fixed time whether or not anything happens, so a caller has to check its own condition again
 * afterwards.
 */
#include "host/posix/console_view.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/posix/prompt_terminal.h"

namespace morvane::host {
namespace {

constexpr int kEventWait_ms = 10;
constexpr int kKeyPoll_ms = 10;
constexpr int kBusyPause_ms = 200;  // 200 x 1000 countdown steps on the PC

}  // namespace

void SleepMilliseconds(long milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  // nanosleep writes the time left back into `pause`, so an interrupted sleep goes on with the
  // remainder instead of starting over.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

void ConsoleView::DiscardTypeAhead() {
  if (isatty(inputFd_) == 1) tcflush(inputFd_, TCIFLUSH);
}

void ConsoleView::WaitForKeyboardEvent() {
  SleepMilliseconds(kEventWait_ms);
}

void ConsoleView::BusyPause() {
  SleepMilliseconds(kBusyPause_ms);
}

void ConsoleView::WaitForKey(const std::atomic<std::uint8_t>& cancel) {
  const bool terminal = isatty(inputFd_) == 1;
  PromptTerminal raw(inputFd_);
  while (cancel.load(std::memory_order_acquire) == 0) {
    raw.Resume();
    if (terminal) {
      if (ReadTerminalKey(inputFd_, kKeyPoll_ms)) return;
    } else {
      // Without a terminal no key can come: only `cancel` ends the loop, noticed after at most
      // about one 10 ms sleep.
      SleepMilliseconds(kKeyPoll_ms);
    }
  }
}

}  // namespace morvane::host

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
