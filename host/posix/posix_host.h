// The frame's host on a POSIX console: the kernel's version, the environment, floating point and
// (on x86-64) its SIGFPE traps, SIGINT as the host's break checking, SIGTERM, SIGHUP and SIGQUIT as
// requests to end the run, the terminal for the key prompt (given back while stopped by SIGTSTP)
// and standard output written with write(2).
#pragma once

#include <csignal>

#include "frame/host.h"
#include "host/posix/floating_point.h"
#include "host/window_keyboard.h"

namespace morvane::host {

struct PosixHostOptions {
  // Both standard streams count as redirected (the record tool).
  bool consoleRedirected = false;
  int inputFd = 0;
  int outputFd = 1;
};

// Signals are process-wide: one PosixHost runs a frame at a time.
class PosixHost : public frame::Host {
 public:
  explicit PosixHost(PosixHostOptions options = {});
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  // The window as a second keyboard and the display to restore, whose waits the host's are; null
  // when there is none.
  void set_window(WindowKeyboard* window);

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
  frame::Trap RunWithTraps(void (*program)(void*), void* context) override;
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override;
  void RemoveKeyboardWatch() override;
  void DiscardTypeAhead() override;
  void WaitForKeyboardEvent() override;
  void BusyPause() override;
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override;
  bool CanShowKeyPrompt() override;
  void ConsoleOut(char c) override;
  void RestoreDisplay() override;

 private:
  bool ReadTerminalKey(int timeout_ms);

  PosixHostOptions options_;
  WindowKeyboard* window_ = nullptr;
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

// "6.1.0-18-amd64" gives 6.1; anything unreadable gives 0.0.
frame::HostVersion ParseKernelRelease(const char* release);

}  // namespace morvane::host
