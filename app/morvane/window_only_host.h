// A host for the window alone, until the console host takes its place: the walk runs, the window
// is its keyboard, the console is standard output.
#pragma once

#include "frame/host.h"
#include "host/window_keyboard.h"

namespace morvane::app {

class WindowOnlyHost final : public frame::Host {
 public:
  explicit WindowOnlyHost(host::WindowKeyboard& window) : window_(window) {}

  frame::HostVersion Version() override { return {7, 0}; }
  const char* const* Environment() override;
  bool SetUpFloatingPoint(frame::FloatingPointMode) override { return true; }
  bool StandardOutputIsConsole() override;
  bool StandardInputIsConsole() override;
  frame::Trap RunWithTraps(void (*program)(void*), void* context) override {
    program(context);
    return {};
  }
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { window_.SetWatch(&watch); }
  void RemoveKeyboardWatch() override { window_.SetWatch(nullptr); }
  void DiscardTypeAhead() override { window_.DiscardTypeAhead(); }
  void WaitForKeyboardEvent() override { window_.WaitForActivity(10); }
  void WaitForKey() override;
  bool CanShowKeyPrompt() override { return !window_.Gone(); }
  void ConsoleOut(char c) override;
  void FlushConsole() override;
  void RestoreDisplay() override { window_.CloseDisplay(); }

 private:
  host::WindowKeyboard& window_;
};

}  // namespace morvane::app
