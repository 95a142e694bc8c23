// The process on Windows: the system's version, the environment, floating point and its traps
// through a vectored exception handler, Ctrl+C and Ctrl+Break in a console as the host's break
// checking, the console's close, logoff and shutdown as requests to end the run, and standard
// output written with WriteFile. A break or a request to end sets the wake-up event, so that a
// view's wait ends at once.
#pragma once

#include "frame/host.h"
#include "host/posix/floating_point.h"

namespace morvane::host {

struct WindowsProcessOptions {
  // Both standard streams count as redirected (the record tool).
  bool consoleRedirected = false;
};

// The exception handler and the console's control handler are process-wide: one WindowsProcess
// runs a frame at a time.
class WindowsProcess : public frame::Process {
 public:
  explicit WindowsProcess(WindowsProcessOptions options = {});
  ~WindowsProcess() override;
  WindowsProcess(const WindowsProcess&) = delete;
  WindowsProcess& operator=(const WindowsProcess&) = delete;

  // The event a break or a request to end sets (null: none), which a view's wait watches.
  void set_wake_event(void* event);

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
  void WatchBreaks(frame::KeyboardWatch* watch) override;
  frame::Trap RunWithTraps(void (*program)(void*), void* context) override;
  void ConsoleOut(char c) override;

 private:
  WindowsProcessOptions options_;
  FloatingPointControl savedFloatingPoint_{};
  void* divideTrapHandler_ = nullptr;
  void* trapHandler_ = nullptr;
  bool breakHandlerSet_ = false;
  bool outputBroken_ = false;
};

}  // namespace morvane::host
