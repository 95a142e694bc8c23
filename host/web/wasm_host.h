// The process in WebAssembly (node or a browser): no signals and no processor traps (an
// arithmetic fault is raised by the software arithmetic itself), no environment, a fixed host
// version. The console is the embedder's.
#pragma once

#include "frame/host.h"

namespace morvane::host {

// What start-up checks against 2.10: WebAssembly has no host version of its own.
inline constexpr frame::HostVersion kWasmHostVersion{2, 10};

class WasmProcess : public frame::Process {
 public:
  explicit WasmProcess(bool console) : console_(console) {}

  frame::HostVersion Version() override { return kWasmHostVersion; }
  const char* const* Environment() override { return kNoEnvironment; }
  bool SetUpFloatingPoint(frame::FloatingPointMode) override { return true; }
  bool StandardOutputIsConsole() override { return console_; }
  bool StandardInputIsConsole() override { return console_; }
  frame::Trap RunWithTraps(void (*program)(void*), void* context) override {
    program(context);
    return {};
  }
  void ConsoleOut(char) override {}

 private:
  static constexpr const char* kNoEnvironment[] = {nullptr};
  bool console_;
};

}  // namespace morvane::host
