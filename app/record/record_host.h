// The frame's host for a recorded run: no traps, no keyboard but the one the record tool feeds, a
// console that counts as redirected and whose output is kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "frame/host.h"

namespace morvane::record {

class RecordHost : public frame::Host {
 public:
  frame::HostVersion Version() override { return {6, 22}; }
  // A recorded run is fixed by its flags alone: no environment entries reach it.
  const char* const* Environment() override { return kNoEnvironment; }
  bool SetUpFloatingPoint(frame::FloatingPointMode) override { return true; }
  bool StandardOutputIsConsole() override { return false; }
  bool StandardInputIsConsole() override { return false; }
  frame::Trap RunWithTraps(void (*program)(void*), void* context) override {
    program(context);
    return {};
  }
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { watch_ = &watch; }
  void RemoveKeyboardWatch() override { watch_ = nullptr; }
  void DiscardTypeAhead() override {}
  void WaitForKeyboardEvent() override {}
  void WaitForKey(const std::atomic<std::uint8_t>&) override {}
  bool CanShowKeyPrompt() override { return false; }
  void ConsoleOut(char c) override { console_.push_back(c); }

  // The break key as the keyboard sends it, Ctrl held: E0 46, then the release E0 C6. False when
  // no watch is installed.
  bool PressBreak();
  // What the run wrote to standard output.
  const std::string& console() const { return console_; }

 private:
  static constexpr const char* kNoEnvironment[] = {nullptr};
  frame::KeyboardWatch* watch_ = nullptr;
  std::string console_;
};

}  // namespace morvane::record
