// A host for frame tests: configurable answers, a log of the calls in order, the console as a
// string.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/surface.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "host/keys/host_shift_state.h"

namespace morvane::frame::testing {

// A processor trap in a fake host's RunWithTraps: thrown where the fault happens.
struct FakeTrap {
  Trap trap;
};

class FakeHost : public Host {
 public:
  HostVersion version{6, 1};
  std::vector<const char*> environment{nullptr};
  bool coprocessor = true;
  bool floatingPointWorks = true;
  bool dataAreaFits = true;
  bool outputIsConsole = true;
  bool inputIsConsole = true;
  bool canShowKeyPrompt = true;
  int textRows = 25;
  // The call (by its name in `calls`) in which an integer divide error happens.
  const char* divideErrorIn = nullptr;
  // Run while the frame waits: in the pause loop, and for the key prompt's key.
  std::function<void()> onWaitForKeyboardEvent;
  std::function<void()> onWaitForKey;

  std::vector<std::string> calls;
  std::string console;
  host::HostShiftState hostShift;
  std::vector<std::uint8_t> received;  // the codes that reached the host
  KeyboardWatch* watch = nullptr;
  FloatingPointMode floatingPointMode = FloatingPointMode::kCoprocessor;
  int keyboardWaits = 0;
  bool keyWaitCancelled = false;

  // Codes from the keyboard: through the watch once it is installed, with the host's shift state;
  // what it passes on reaches the host, which keeps that state.
  void Codes(std::initializer_list<std::uint8_t> codes) {
    for (const std::uint8_t code : codes) Key(code, hostShift.shift());
  }
  // Codes with a shift state of their own (a signal standing in for a key).
  void Keys(std::initializer_list<std::uint8_t> codes, ShiftState shift) {
    for (const std::uint8_t code : codes) Key(code, shift);
  }
  void BreakKey() { Keys({0xE0, 0x46, 0xE0, 0xC6}, ShiftState{true, false, false}); }
  void PauseKey() { Keys({0x45, 0xC5}, ShiftState{true, false, false}); }

  HostVersion Version() override { return Log("Version"), version; }
  void GiveBackMemory() override { Log("GiveBackMemory"); }
  void TakeDivideTrap() override { Log("TakeDivideTrap"); }
  void GiveBackDivideTrap() override { Log("GiveBackDivideTrap"); }
  const char* const* Environment() override { return environment.data(); }
  bool HasCoprocessor() override { return coprocessor; }
  bool SetUpFloatingPoint(FloatingPointMode mode) override {
    Log("SetUpFloatingPoint");
    floatingPointMode = mode;
    return floatingPointWorks;
  }
  void ResetFloatingPoint() override { Log("ResetFloatingPoint"); }
  void ShutDownFloatingPoint() override { Log("ShutDownFloatingPoint"); }
  void InstallTraps(Frame&) override { Log("InstallTraps"); }
  void RemoveTraps() override { Log("RemoveTraps"); }
  StartUpDisplay RecordStartUpDisplay() override {
    Log("RecordStartUpDisplay");
    return StartUpDisplay{textRows, false};
  }
  bool DataAreaFits() override { return Log("DataAreaFits"), dataAreaFits; }
  bool StandardOutputIsConsole() override { return outputIsConsole; }
  bool StandardInputIsConsole() override { return inputIsConsole; }
  void SaveAndDisableBreakChecking() override { Log("SaveAndDisableBreakChecking"); }
  void RestoreBreakChecking() override { Log("RestoreBreakChecking"); }
  Trap RunWithTraps(void (*program)(void*), void* context) override {
    Log("RunWithTraps");
    try {
      program(context);
    } catch (const FakeTrap& fault) {
      return fault.trap;
    }
    return {};
  }
  void InstallKeyboardWatch(KeyboardWatch& installed) override {
    Log("InstallKeyboardWatch");
    watch = &installed;
  }
  void RemoveKeyboardWatch() override {
    Log("RemoveKeyboardWatch");
    watch = nullptr;
  }
  void DiscardTypeAhead() override { Log("DiscardTypeAhead"); }
  void WaitForKeyboardEvent() override {
    ++keyboardWaits;
    if (onWaitForKeyboardEvent) onWaitForKeyboardEvent();
  }
  void BusyPause() override { Log("BusyPause"); }
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override {
    Log("WaitForKey");
    if (onWaitForKey) onWaitForKey();
    keyWaitCancelled = cancel.load() != 0;
  }
  bool CanShowKeyPrompt() override { return canShowKeyPrompt; }
  void ConsoleOut(char c) override { console += c; }
  void FlushConsole() override { Log("FlushConsole"); }
  std::string RestoreDisplay() override { return Log("RestoreDisplay"), std::string(); }

 private:
  void Log(const char* call) {
    calls.emplace_back(call);
    if (divideErrorIn != nullptr && calls.back() == divideErrorIn) {
      throw FakeTrap{Trap{TrapKind::kIntegerDivide, nullptr}};
    }
  }
  void Key(std::uint8_t code, ShiftState shift) {
    if (watch != nullptr && watch->OnScanCode(code, shift) == KeyDisposition::kSwallow) return;
    hostShift.Receive(code);
    received.push_back(code);
  }
};

class FakeScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

// A program body for the frame: a function of the frame run as the program.
struct Body {
  std::function<void()> run;
  static void Enter(void* context) { static_cast<Body*>(context)->run(); }
};

// A frame on a fake host and a surface, with a body to run.
class FrameTest : public ::testing::Test {
 protected:
  int Run(std::function<void()> body) {
    program.run = std::move(body);
    return frame.Run(&Body::Enter, &program);
  }
  // The walker's line 10 in brief: the statement check, then the graphics screen.
  void Line10() {
    frame.Check(10);
    surface->SetScreenMode(display::kGraphicsMode);
  }

  FakeHost host;
  FakeScreen screen;
  std::unique_ptr<display::Surface> surface = std::make_unique<display::Surface>(screen);
  Frame frame{host, *surface};
  Body program;
};

}  // namespace morvane::frame::testing
