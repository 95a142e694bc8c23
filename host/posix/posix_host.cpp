#include "host/posix/posix_host.h"

#include <poll.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "frame/frame.h"
#include "host/keys/set1_keys.h"
#include "host/posix/floating_point.h"

extern "C" char** environ;

namespace morvane::host {
namespace {

constexpr int kEventWait_ms = 10;
constexpr int kKeyPoll_ms = 10;
constexpr int kOutputPoll_ms = 50;
constexpr int kBusyPause_ms = 200;  // 200 x 1000 countdown steps on the PC

// What the signal handlers reach. Set and cleared by the program thread around the run.
std::atomic<frame::KeyboardWatch*> gWatch{nullptr};
std::atomic<frame::Frame*> gFrame{nullptr};
static_assert(std::atomic<frame::KeyboardWatch*>::is_always_lock_free);
// The window's wake-up: a byte written here ends its event wait (-1: no window).
std::atomic<int> gWakeFd{-1};

// Async-signal-safe: a signal that changed what the program waits for ends the window's wait.
void WakeWindow() {
  const int fd = gWakeFd.load(std::memory_order_acquire);
  if (fd < 0) return;
  const int savedErrno = errno;
  const char byte = 0;
  const ssize_t ignored = write(fd, &byte, 1);  // a full pipe has a wake-up waiting already
  static_cast<void>(ignored);
  errno = savedErrno;
}

// The SIGFPE trap: armed while the program runs inside RunWithTraps.
sigjmp_buf gTrapJump;
volatile std::sig_atomic_t gTrapArmed = 0;
std::atomic<int> gTrapCode{0};
std::atomic<std::uintptr_t> gTrapAddress{0};

void SleepMilliseconds(long milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

void OnFloatingPointTrap(int, siginfo_t* info, void* context) {
  if (gTrapArmed == 0) {
    // Not ours: the default action, when the instruction faults again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGFPE, &fallback, nullptr);
    return;
  }
  gTrapCode.store(info->si_code, std::memory_order_relaxed);
  gTrapAddress.store(TrapAddress(context), std::memory_order_relaxed);
  gTrapArmed = 0;
  siglongjmp(gTrapJump, 1);
}

// SIGINT is the break key: Ctrl held, then the Break key's codes E0 46 E0 C6 through the watch.
void OnInterrupt(int) {
  frame::KeyboardWatch* watch = gWatch.load(std::memory_order_acquire);
  if (watch == nullptr) return;  // before the first statement check a break is not seen
  FeedBreakKey(
      [watch](std::uint8_t code, frame::ShiftState shift) { watch->OnScanCode(code, shift); });
  WakeWindow();
}

// Set by SIGTERM, SIGHUP and SIGQUIT: from then on output that cannot go out is dropped.
std::atomic<int> gTerminationSignal{0};

// The key prompt's terminal while it is raw: its settings before, and whether a stop and continue
// has come since raw mode was set.
std::atomic<int> gRawFd{-1};
termios gCookedSettings{};
std::atomic<int> gContinued{0};
struct sigaction gStopAction {};

void OnTerminationSignal(int signal) {
  gTerminationSignal.store(signal, std::memory_order_relaxed);
  frame::Frame* frame = gFrame.load(std::memory_order_acquire);
  if (frame != nullptr) frame->RequestTermination(128 + signal);
  WakeWindow();
}

void Install(int signal, void (*handler)(int), struct sigaction& saved) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &saved);
}

// A termination signal the program was started with ignored (nohup, a service manager) stays
// ignored; RemoveTraps puts back the saved disposition either way.
void InstallUnlessIgnored(int signal, void (*handler)(int), struct sigaction& saved) {
  sigaction(signal, nullptr, &saved);
  if (saved.sa_handler == SIG_IGN) return;
  Install(signal, handler, saved);
}

frame::TrapKind KindOf(int code) {
  switch (code) {
    case FPE_INTDIV:
      return frame::TrapKind::kIntegerDivide;
    case FPE_FLTDIV:
      return frame::TrapKind::kDivideByZero;
    default:  // FPE_FLTINV, FPE_FLTOVF, FPE_INTOVF; the others stay masked
      return frame::TrapKind::kInvalidOrOverflow;
  }
}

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
  WakeWindow();
  errno = savedErrno;
}

// Key prompt: no canonical input and no echo; signals from the terminal stay on, so Ctrl+C is
// still the break key (which does not end the wait). Restored when the scope ends, and while the
// process is stopped.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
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
  ~RawTerminal() {
    gRawFd.store(-1, std::memory_order_release);
    if (stopTaken_) sigaction(SIGTSTP, &savedStop_, nullptr);
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Raw mode again after a stop and continue.
  void Resume() {
    if (active_ && gContinued.exchange(0, std::memory_order_acq_rel) != 0) {
      tcsetattr(fd_, TCSANOW, &raw_);
    }
  }

 private:
  int fd_;
  termios saved_{};
  termios raw_{};
  struct sigaction savedStop_ {};
  bool stopTaken_ = false;
  bool active_ = false;
};

// Waits until the output takes a byte without blocking. False when a termination signal has come
// and the output is stuck (a full pipe nobody reads, a terminal stopped with Ctrl+S).
bool OutputReady(int fd) {
  for (;;) {
    pollfd output{fd, POLLOUT, 0};
    const int ready = poll(&output, 1, kOutputPoll_ms);
    if (ready > 0) return true;  // writable, or an error that the write reports
    if (ready < 0 && errno != EINTR) return true;
    if (gTerminationSignal.load(std::memory_order_relaxed) != 0) return false;
  }
}

// SIGFPE is the processor's divide trap and the floating-point traps alike: start-up takes it over
// before the floating-point set-up, and the run's traps take it over again. Only x86-64 raises it
// (its divide error, the x87 and SSE exceptions); elsewhere divisions and floating-point operations
// never trap, and SIGFPE is left alone.
constexpr bool kArithmeticTraps = ProcessorHasX87();

void InstallTrapHandler(struct sigaction& saved) {
  if (!kArithmeticTraps) return;
  struct sigaction action {};
  action.sa_sigaction = OnFloatingPointTrap;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &action, &saved);
}

}  // namespace

frame::HostVersion ParseKernelRelease(const char* release) {
  frame::HostVersion version{};
  int* part = &version.major;
  bool digits = false;
  for (const char* c = release; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') {
      if (*part < 10000) *part = *part * 10 + (*c - '0');
      digits = true;
    } else if (*c == '.' && part == &version.major && digits) {
      part = &version.minor;
    } else {
      break;
    }
  }
  if (!digits) return {};
  return version;
}

PosixHost::PosixHost(PosixHostOptions options) : options_(options) {
  // A closed pipe on standard output must not end the process: writes fail with EPIPE instead.
  Install(SIGPIPE, SIG_IGN, savedPipe_);
}

PosixHost::~PosixHost() {
  gWakeFd.store(-1, std::memory_order_release);
  sigaction(SIGPIPE, &savedPipe_, nullptr);
}

void PosixHost::set_window(WindowKeyboard* window) {
  window_ = window;
  gWakeFd.store(window != nullptr ? window->WakeFd() : -1, std::memory_order_release);
}

frame::HostVersion PosixHost::Version() {
  utsname name{};
  if (uname(&name) != 0) return {};
  return ParseKernelRelease(name.release);
}

const char* const* PosixHost::Environment() {
  return environ;
}

// The program's environment in both modes. On x86-64 the processor's control words: the software
// arithmetic uses the processor's binary64 and binary32 operations too, away from ties, and traps
// the same exceptions. Elsewhere the default environment, and the software arithmetic reports its
// own exceptions.
bool PosixHost::SetUpFloatingPoint(frame::FloatingPointMode) {
  savedFloatingPoint_ = SaveFloatingPointControl();
  LoadProgramFloatingPoint();
  return true;
}

void PosixHost::ResetFloatingPoint() {
  LoadProgramFloatingPoint();
}

void PosixHost::ShutDownFloatingPoint() {
  LoadFloatingPointControl(savedFloatingPoint_);
}

void PosixHost::TakeDivideTrap() {
  InstallTrapHandler(savedDivideTrap_);
}

void PosixHost::GiveBackDivideTrap() {
  if (kArithmeticTraps) sigaction(SIGFPE, &savedDivideTrap_, nullptr);
}

void PosixHost::InstallTraps(frame::Frame& frame) {
  gTerminationSignal.store(0, std::memory_order_relaxed);
  gFrame.store(&frame, std::memory_order_release);
  InstallTrapHandler(savedFloatingPointTrap_);
  InstallUnlessIgnored(SIGTERM, OnTerminationSignal, savedTerminate_);
  InstallUnlessIgnored(SIGHUP, OnTerminationSignal, savedHangUp_);
  InstallUnlessIgnored(SIGQUIT, OnTerminationSignal, savedQuit_);
}

void PosixHost::RemoveTraps() {
  sigaction(SIGQUIT, &savedQuit_, nullptr);
  sigaction(SIGHUP, &savedHangUp_, nullptr);
  sigaction(SIGTERM, &savedTerminate_, nullptr);
  if (kArithmeticTraps) sigaction(SIGFPE, &savedFloatingPointTrap_, nullptr);
  gFrame.store(nullptr, std::memory_order_release);
}

frame::StartUpDisplay PosixHost::RecordStartUpDisplay() {
  frame::StartUpDisplay display{};
  winsize size{};
  if (isatty(options_.outputFd) == 1 && ioctl(options_.outputFd, TIOCGWINSZ, &size) == 0 &&
      size.ws_row == 43) {
    display.textRows = 43;
  }
  return display;
}

bool PosixHost::StandardOutputIsConsole() {
  return !options_.consoleRedirected && isatty(options_.outputFd) == 1;
}

bool PosixHost::StandardInputIsConsole() {
  return !options_.consoleRedirected && isatty(options_.inputFd) == 1;
}

void PosixHost::SaveAndDisableBreakChecking() {
  Install(SIGINT, OnInterrupt, savedInterrupt_);
}

void PosixHost::RestoreBreakChecking() {
  sigaction(SIGINT, &savedInterrupt_, nullptr);
}

frame::Trap PosixHost::RunWithTraps(void (*program)(void*), void* context) {
  if (sigsetjmp(gTrapJump, 1) != 0) {
    // The handler ran with a fresh floating-point state and jumped here: load the program's again.
    LoadProgramFloatingPoint();
    return frame::Trap{KindOf(gTrapCode.load(std::memory_order_relaxed)),
                       reinterpret_cast<const void*>(gTrapAddress.load(std::memory_order_relaxed))};
  }
  // Nothing with a destructor lives in this frame: the handler's jump lands on sigsetjmp above.
  gTrapArmed = 1;
  try {
    program(context);
  } catch (...) {
    gTrapArmed = 0;
    throw;
  }
  gTrapArmed = 0;
  return {};
}

void PosixHost::InstallKeyboardWatch(frame::KeyboardWatch& watch) {
  gWatch.store(&watch, std::memory_order_release);
  if (window_ != nullptr) window_->SetWatch(&watch);
}

void PosixHost::RemoveKeyboardWatch() {
  if (window_ != nullptr) window_->SetWatch(nullptr);
  gWatch.store(nullptr, std::memory_order_release);
}

void PosixHost::DiscardTypeAhead() {
  if (isatty(options_.inputFd) == 1) tcflush(options_.inputFd, TCIFLUSH);
  if (window_ != nullptr) window_->DiscardTypeAhead();
}

void PosixHost::WaitForKeyboardEvent() {
  if (window_ != nullptr) {
    window_->WaitForActivity(-1);
  } else {
    SleepMilliseconds(kEventWait_ms);
  }
}

void PosixHost::BusyPause() {
  if (window_ != nullptr) {
    window_->TakeEventsFor(kBusyPause_ms);
  } else {
    SleepMilliseconds(kBusyPause_ms);
  }
}

// True when a key (or the end of input) came from the terminal within timeout_ms.
bool PosixHost::ReadTerminalKey(int timeout_ms) {
  pollfd input{options_.inputFd, POLLIN, 0};
  if (poll(&input, 1, timeout_ms) <= 0) return false;
  char key[16];  // an escape sequence arrives as one read: one key
  const ssize_t got = read(options_.inputFd, key, sizeof key);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  return true;
}

void PosixHost::WaitForKey(const std::atomic<std::uint8_t>& cancel) {
  const bool terminal = isatty(options_.inputFd) == 1;
  RawTerminal raw(options_.inputFd);
  while (cancel.load(std::memory_order_acquire) == 0) {
    raw.Resume();
    if (window_ != nullptr) {
      if (window_->TakeKeystroke() || window_->Gone()) return;
      if (terminal && ReadTerminalKey(0)) return;
      window_->WaitForActivity(terminal ? options_.inputFd : -1);
    } else if (terminal) {
      if (ReadTerminalKey(kKeyPoll_ms)) return;
    } else {
      SleepMilliseconds(kKeyPoll_ms);
    }
  }
}

bool PosixHost::CanShowKeyPrompt() {
  return window_ == nullptr || !window_->Gone();
}

// One character with write(2), once the output can take it. A full output is waited for, except
// after a termination signal; a failed write (a closed pipe, a full device) ends the output, never
// the run.
void PosixHost::ConsoleOut(char c) {
  while (!outputBroken_) {
    if (!OutputReady(options_.outputFd)) break;
    const ssize_t written = write(options_.outputFd, &c, 1);
    if (written == 1) return;
    if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    break;
  }
  outputBroken_ = true;
}

void PosixHost::RestoreDisplay() {
  if (window_ != nullptr) window_->CloseDisplay();
}

}  // namespace morvane::host
