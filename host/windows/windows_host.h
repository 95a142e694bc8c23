// The frame's host as a Windows process: the system's version, the environment, floating point and
// its traps through a vectored exception handler, Ctrl+C and Ctrl+Break in a console as the break
// key, the console's close, logoff and shutdown as requests to end the run, the console for the
// key prompt, and standard output written with WriteFile.
#pragma once

#include "frame/host.h"
#include "host/posix/floating_point.h"

namespace morvane::host {

struct WindowsHostOptions {
  // Both standard streams count as redirected (the record tool).
  bool consoleRedirected = false;
};

// The exception handler and the console's control handler are process-wide: one WindowsHost runs
// a frame at a time.
class WindowsHost : public frame::Host {
 public:
  explicit WindowsHost(WindowsHostOptions options = {});
  ~WindowsHost() override;
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  frame::HostVersion Version() override;
  void TakeDivideTrap() override;
  void GiveBackDivideTrap() override;
  const char* const* Environment() override;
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
  void ConsoleOut(char c) override;

 private:
  WindowsHostOptions options_;
  FloatingPointControl savedFloatingPoint_{};
  void* divideTrapHandler_ = nullptr;
  void* trapHandler_ = nullptr;
  bool breakHandlerSet_ = false;
  bool outputBroken_ = false;
};

}  // namespace morvane::host
