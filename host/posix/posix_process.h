// The process on POSIX: the kernel's version, the environment, floating point and (on x86-64) its
// SIGFPE traps, SIGINT as the host's break checking, SIGTERM, SIGHUP and SIGQUIT as requests to end
// the run, and standard output written with write(2). A signal that changes what the program
// waits for writes a byte to the wake-up file, so that a view's wait ends at once.
#pragma once

#include <csignal>

#include "frame/host.h"
#include "host/posix/floating_point.h"

namespace morvane::host {

struct PosixProcessOptions {
  // Both standard streams count as redirected (the record tool).
  bool consoleRedirected = false;
  int inputFd = 0;
  int outputFd = 1;  // -1: what the program writes goes nowhere (the screensaver)
};

// Signals are process-wide: one PosixProcess runs a frame at a time.
class PosixProcess : public frame::Process {
 public:
  explicit PosixProcess(PosixProcessOptions options = {});
  ~PosixProcess() override;
  PosixProcess(const PosixProcess&) = delete;
  PosixProcess& operator=(const PosixProcess&) = delete;

  // Where a signal's wake-up byte goes (-1: nowhere): a view's wait watches the other end.
  void set_wake_fd(int fd);

  frame::HostVersion Version() override;
  void TakeDivideTrap() override;
  void GiveBackDivideTrap() override;
  const char* const* Environment() override;
  bool HasCoprocessor() override { return ProcessorHasX87(); }
  bool SetUpFloatingPoint(frame::FloatingPointMode mode) override;
  void ResetFloatingPoint() override;
  void ShutDownFloatingPoint() override;
  void InstallTraps(frame::Frame& frame) override;
  void RemoveTraps() override;
  frame::StartUpDisplay RecordStartUpDisplay() override;
  bool StandardOutputIsConsole() override;
  bool StandardInputIsConsole() override;
  void SaveAndDisableBreakChecking() override;
  void RestoreBreakChecking() override;
  void WatchBreaks(frame::KeyboardWatch* watch) override;
  frame::Trap RunWithTraps(void (*program)(void*), void* context) override;
  void ConsoleOut(char c) override;

 private:
  PosixProcessOptions options_;
  FloatingPointControl savedFloatingPoint_{};
  struct sigaction savedPipe_ {};
  struct sigaction savedDivideTrap_ {};  // before start-up
  struct sigaction savedFloatingPointTrap_ {};
  struct sigaction savedTerminate_ {};
  struct sigaction savedHangUp_ {};
  struct sigaction savedQuit_ {};
  struct sigaction savedInterrupt_ {};
  bool outputBroken_ = false;
};

// Async-signal-safe: the wake-up byte, when a wake-up file is set.
void WakeView();

// "6.1.0-18-amd64" gives 6.1; anything unreadable gives 0.0.
frame::HostVersion ParseKernelRelease(const char* release);

}  // namespace morvane::host
