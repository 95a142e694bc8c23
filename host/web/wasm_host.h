// The frame's host in WebAssembly (node or a browser): no signals and no processor traps (an
// arithmetic fault is raised by the software arithmetic itself), no environment, a fixed host
// version. The console and the keyboard are the embedder's.
#pragma once

#include "frame/host.h"

namespace morvane::host {

// What start-up checks against 2.10: WebAssembly has no host version of its own.
inline constexpr frame::HostVersion kWasmHostVersion{2, 10};

class WasmHost : public frame::Host {
 public:
  explicit WasmHost(bool console) : console_(console) {}

  frame::HostVersion Version() override { return kWasmHostVersion; }
  const char* const* Environment() override { return kNoEnvironment; }
  bool SetUpFloatingPoint(frame::FloatingPointMode) override { return true; }
  bool StandardOutputIsConsole() override { return console_; }
  bool StandardInputIsConsole() override { return console_; }
  frame::Trap RunWithTraps(void (*program)(void*), void* context) override {
    program(context);
    return {};
  }
  void InstallKeyboardWatch(frame::KeyboardWatch&) override {}
  void RemoveKeyboardWatch() override {}
  void DiscardTypeAhead() override {}
  void WaitForKeyboardEvent() override {}
  void WaitForKey(const std::atomic<std::uint8_t>&) override {}

 private:
  static constexpr const char* kNoEnvironment[] = {nullptr};
  bool console_;
};

}  // namespace morvane::host
