#include "host/posix/prompt_terminal.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "host/posix/posix_process.h"

namespace morvane::host {
namespace {

// The terminal while it is raw: its settings before, and whether a stop and continue has come
// since raw mode was set.
std::atomic<int> gRawFd{-1};
termios gCookedSettings{};
std::atomic<int> gContinued{0};
struct sigaction gStopAction {};

// A stop (Ctrl+Z) at the key prompt: the terminal gets its settings back, then the process stops
// with the default action; once continued, the wait puts raw mode back.
void OnStop(int) {
  const int savedErrno = errno;
  const int fd = gRawFd.load(std::memory_order_acquire);
  if (fd >= 0) tcsetattr(fd, TCSANOW, &gCookedSettings);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);  // pending until unblocked
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stopSignal, nullptr);  // stopped here until SIGCONT
  if (gRawFd.load(std::memory_order_acquire) >= 0) sigaction(SIGTSTP, &gStopAction, nullptr);
  gContinued.store(1, std::memory_order_release);
  WakeView();
  errno = savedErrno;
}

}  // namespace

PromptTerminal::PromptTerminal(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0) return;
  raw_ = saved_;
  raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  gCookedSettings = saved_;
  gContinued.store(0, std::memory_order_relaxed);
  gRawFd.store(fd_, std::memory_order_release);
  // A stop that was ignored at start stays ignored.
  sigaction(SIGTSTP, nullptr, &savedStop_);
  if (savedStop_.sa_handler == SIG_DFL) {
    gStopAction.sa_handler = OnStop;
    sigemptyset(&gStopAction.sa_mask);
    gStopAction.sa_flags = SA_RESTART;
    stopTaken_ = sigaction(SIGTSTP, &gStopAction, nullptr) == 0;
  }
  active_ = tcsetattr(fd_, TCSANOW, &raw_) == 0;
}

PromptTerminal::~PromptTerminal() {
  gRawFd.store(-1, std::memory_order_release);
  if (stopTaken_) sigaction(SIGTSTP, &savedStop_, nullptr);
  if (active_) tcsetattr(fd_, TCSANOW, &saved_);
}

void PromptTerminal::Resume() {
  if (active_ && gContinued.exchange(0, std::memory_order_acq_rel) != 0) {
    tcsetattr(fd_, TCSANOW, &raw_);
  }
}

bool ReadTerminalKey(int fd, int timeout_ms) {
  pollfd input{fd, POLLIN, 0};
  if (poll(&input, 1, timeout_ms) <= 0) return false;
  char key[16];  // an escape sequence arrives as one read: one key
  const ssize_t got = read(fd, key, sizeof key);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  return true;
}

}  // namespace morvane::host
