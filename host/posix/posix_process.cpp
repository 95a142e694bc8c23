#include "host/posix/posix_process.h"

#include <poll.h>
#include <setjmp.h>
#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "frame/frame.h"
#include "host/keys/set1_keys.h"
#include "host/posix/floating_point.h"

extern "C" char** environ;

namespace morvane::host {
namespace {

constexpr int kOutputPoll_ms = 50;

// What the signal handlers reach. Set and cleared by the program thread around the run.
std::atomic<frame::KeyboardWatch*> gWatch{nullptr};
std::atomic<frame::Frame*> gFrame{nullptr};
static_assert(std::atomic<frame::KeyboardWatch*>::is_always_lock_free);
// The view's wake-up: a byte written here ends its wait (-1: none).
std::atomic<int> gWakeFd{-1};

// The SIGFPE trap: armed while the program runs inside RunWithTraps.
sigjmp_buf gTrapJump;
volatile std::sig_atomic_t gTrapArmed = 0;
std::atomic<int> gTrapCode{0};
std::atomic<std::uintptr_t> gTrapAddress{0};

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
  WakeView();
}

// Set by SIGTERM, SIGHUP and SIGQUIT: from then on output that cannot go out is dropped.
std::atomic<int> gTerminationSignal{0};

void OnTerminationSignal(int signal) {
  gTerminationSignal.store(signal, std::memory_order_relaxed);
  frame::Frame* frame = gFrame.load(std::memory_order_acquire);
  if (frame != nullptr) frame->RequestTermination(128 + signal);
  WakeView();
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

void WakeView() {
  const int fd = gWakeFd.load(std::memory_order_acquire);
  if (fd < 0) return;
  const int savedErrno = errno;
  const char byte = 0;
  const ssize_t ignored = write(fd, &byte, 1);  // a full pipe has a wake-up waiting already
  static_cast<void>(ignored);
  errno = savedErrno;
}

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

PosixProcess::PosixProcess(PosixProcessOptions options) : options_(options) {
  // A closed pipe on standard output must not end the process: writes fail with EPIPE instead.
  Install(SIGPIPE, SIG_IGN, savedPipe_);
}

PosixProcess::~PosixProcess() {
  gWakeFd.store(-1, std::memory_order_release);
  sigaction(SIGPIPE, &savedPipe_, nullptr);
}

void PosixProcess::set_wake_fd(int fd) {
  gWakeFd.store(fd, std::memory_order_release);
}

frame::HostVersion PosixProcess::Version() {
  utsname name{};
  if (uname(&name) != 0) return {};
  return ParseKernelRelease(name.release);
}

const char* const* PosixProcess::Environment() {
  return environ;
}

// The program's environment in both modes. On x86-64 the processor's control words: the software
// arithmetic uses the processor's binary64 and binary32 operations too, away from ties, and traps
// the same exceptions. Elsewhere the default environment, and the software arithmetic reports its
// own exceptions.
bool PosixProcess::SetUpFloatingPoint(frame::FloatingPointMode) {
  savedFloatingPoint_ = SaveFloatingPointControl();
  LoadProgramFloatingPoint();
  return true;
}

void PosixProcess::ResetFloatingPoint() {
  LoadProgramFloatingPoint();
}

void PosixProcess::ShutDownFloatingPoint() {
  LoadFloatingPointControl(savedFloatingPoint_);
}

void PosixProcess::TakeDivideTrap() {
  InstallTrapHandler(savedDivideTrap_);
}

void PosixProcess::GiveBackDivideTrap() {
  if (kArithmeticTraps) sigaction(SIGFPE, &savedDivideTrap_, nullptr);
}

void PosixProcess::InstallTraps(frame::Frame& frame) {
  gTerminationSignal.store(0, std::memory_order_relaxed);
  gFrame.store(&frame, std::memory_order_release);
  InstallTrapHandler(savedFloatingPointTrap_);
  InstallUnlessIgnored(SIGTERM, OnTerminationSignal, savedTerminate_);
  InstallUnlessIgnored(SIGHUP, OnTerminationSignal, savedHangUp_);
  InstallUnlessIgnored(SIGQUIT, OnTerminationSignal, savedQuit_);
}

void PosixProcess::RemoveTraps() {
  sigaction(SIGQUIT, &savedQuit_, nullptr);
  sigaction(SIGHUP, &savedHangUp_, nullptr);
  sigaction(SIGTERM, &savedTerminate_, nullptr);
  if (kArithmeticTraps) sigaction(SIGFPE, &savedFloatingPointTrap_, nullptr);
  gFrame.store(nullptr, std::memory_order_release);
}

frame::StartUpDisplay PosixProcess::RecordStartUpDisplay() {
  frame::StartUpDisplay display{};
  winsize size{};
  if (isatty(options_.outputFd) == 1 && ioctl(options_.outputFd, TIOCGWINSZ, &size) == 0 &&
      size.ws_row == 43) {
    display.textRows = 43;
  }
  return display;
}

bool PosixProcess::StandardOutputIsConsole() {
  return !options_.consoleRedirected && isatty(options_.outputFd) == 1;
}

bool PosixProcess::StandardInputIsConsole() {
  return !options_.consoleRedirected && isatty(options_.inputFd) == 1;
}

void PosixProcess::SaveAndDisableBreakChecking() {
  Install(SIGINT, OnInterrupt, savedInterrupt_);
}

void PosixProcess::RestoreBreakChecking() {
  sigaction(SIGINT, &savedInterrupt_, nullptr);
}

void PosixProcess::WatchBreaks(frame::KeyboardWatch* watch) {
  gWatch.store(watch, std::memory_order_release);
}

frame::Trap PosixProcess::RunWithTraps(void (*program)(void*), void* context) {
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

// One character with write(2), once the output can take it. A full output is waited for, except
// after a termination signal; a failed write (a closed pipe, a full device) ends the output, never
// the run.
void PosixProcess::ConsoleOut(char c) {
  if (options_.outputFd < 0) return;
  while (!outputBroken_) {
    if (!OutputReady(options_.outputFd)) break;
    const ssize_t written = write(options_.outputFd, &c, 1);
    if (written == 1) return;
    if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    break;
  }
  outputBroken_ = true;
}

}  // namespace morvane::host
