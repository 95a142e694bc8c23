// Scan-code streams with shift states, interleaved with statement checks and termination requests,
// through a frame on a scripted host. Checks what the keyboard state table implies:
// - the watch never writes paused;
// - events pending is set whenever an event flag is (seen after every scan code and every check);
// - a statement check returns only when not paused;
// - a break pressed while not paused ends the run with exactly one "*Break*" at the next check,
//   unless a termination request came first; no break, no "*Break*";
// - the exit code is 0, or 128 + n after a termination request.
//
// Input, one operation after another:
//   0b00sss..., 0b01sss..., 0b10sss...  a scan code (the next byte) with shift state sss
//                                       (bit 0 Ctrl, bit 1 Alt, bit 2 Shift)
//   0b11000lll ... 0b11011lll           a statement check at one of the numbered lines
//   0b111xxxxx                          a termination request (SIGHUP or SIGTERM)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/surface.h"
#include "frame/frame.h"
#include "frame/host.h"

namespace {

using morvane::frame::FloatingPointMode;
using morvane::frame::Frame;
using morvane::frame::HostVersion;
using morvane::frame::KeyboardState;
using morvane::frame::KeyboardWatch;
using morvane::frame::KeyDisposition;
using morvane::frame::ShiftState;
using morvane::frame::Trap;

constexpr std::uint16_t kLines[] = {10,  20,  30,  50,  60,  70,  80,  90,
                                    100, 110, 120, 130, 160, 170, 183, 190};
constexpr std::uint8_t kOrdinaryKey = 0x1E;  // 'a'

[[noreturn]] void Fail(const char* what) {
  __builtin_fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Next() { return Done() ? 0 : data_[at_++]; }
  std::uint8_t Peek() const { return Done() ? 0 : data_[at_]; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool IsKey(std::uint8_t op) {
  return (op & 0xC0) != 0xC0;
}
bool IsCheck(std::uint8_t op) {
  return (op & 0xE0) == 0xC0;
}
ShiftState ShiftOf(std::uint8_t op) {
  return ShiftState{(op & 1) != 0, (op & 2) != 0, (op & 4) != 0};
}

class ScriptedScreen : public morvane::display::Screen {
 public:
  bool Open() override { return true; }
};

// The frame's host: the script drives the keyboard while the frame waits.
class ScriptedHost : public morvane::frame::Host {
 public:
  explicit ScriptedHost(Script& script) : script_(script) {}

  // The model of the run, kept as the keys arrive.
  bool breakOwed = false;         // a break recorded while not paused, not yet taken
  bool breakActed = false;        // a check took it
  bool terminationAsked = false;  // before any break was acted on
  int terminationCode = 0;
  bool atKeyPrompt = false;
  std::string console;
  Frame* frame = nullptr;
  KeyboardWatch* watch = nullptr;

  // One scan code through the watch, with the invariants around it.
  KeyDisposition Key(std::uint8_t code, ShiftState shift) {
    KeyboardState& state = frame->keyboard();
    const std::uint8_t pausedBefore = state.paused.load();
    const std::uint8_t breakBefore = state.breakRequested.load();
    const KeyDisposition disposition = watch->OnScanCode(code, shift);
    Expect(state.paused.load() == pausedBefore, "the watch wrote paused");
    ExpectPendingCoversFlags();
    if (breakBefore == 0 && state.breakRequested.load() != 0) {
      Expect(pausedBefore == 0, "a break recorded while paused");
      if (!atKeyPrompt) breakOwed = true;
    }
    return disposition;
  }

  void Terminate(std::uint8_t op) {
    const int code = 128 + ((op & 1) != 0 ? 15 : 1);  // SIGTERM or SIGHUP
    if (!breakActed) {
      terminationAsked = true;
      terminationCode = code;  // the last request's code stands
    }
    frame->RequestTermination(code);
  }

  void ExpectPendingCoversFlags() {
    const KeyboardState& state = frame->keyboard();
    const bool flag = state.breakRequested.load() != 0 || state.pauseToggleRequested.load() != 0 ||
                      state.echoToggleRequested.load() != 0;
    Expect(!flag || state.eventsPending.load() != 0, "an event flag without events pending");
  }

  HostVersion Version() override { return {6, 1}; }
  const char* const* Environment() override { return environment_; }
  bool SetUpFloatingPoint(FloatingPointMode) override { return true; }
  bool StandardOutputIsConsole() override { return true; }
  bool StandardInputIsConsole() override { return true; }
  Trap RunWithTraps(void (*program)(void*), void* context) override {
    program(context);
    return {};
  }
  void InstallKeyboardWatch(KeyboardWatch& installed) override { watch = &installed; }
  void RemoveKeyboardWatch() override { watch = nullptr; }
  void DiscardTypeAhead() override {}

  // In the pause loop: the next keys of the script, or an ordinary key that ends the pause.
  void WaitForKeyboardEvent() override {
    Expect(!breakOwed, "the pause loop waits with a break owed");
    while (!script_.Done() && IsCheck(script_.Peek())) script_.Next();  // no checks in here
    if (script_.Done()) {
      Key(kOrdinaryKey, ShiftState{});
      return;
    }
    const std::uint8_t op = script_.Next();
    if (IsKey(op)) {
      Key(script_.Next(), ShiftOf(op));
    } else {
      Terminate(op);
    }
  }

  // At the key prompt the watch is still in place: keys until one reaches the type-ahead.
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override {
    atKeyPrompt = true;
    Expect(watch != nullptr, "the watch left before the key prompt");
    Expect(frame->keyboard().paused.load() == 0, "paused at the key prompt");
    while (cancel.load() == 0 && !script_.Done()) {
      const std::uint8_t op = script_.Next();
      if (!IsKey(op)) continue;
      const std::uint8_t code = script_.Next();
      if (Key(code, ShiftOf(op)) == KeyDisposition::kPass && code < 0x80) return;
    }
  }

  void ConsoleOut(char c) override { console += c; }

 private:
  Script& script_;
  const char* environment_[1] = {nullptr};
};

struct Run {
  Frame& frame;
  ScriptedHost& host;
  Script& script;
};

void Check(Run& run, std::uint16_t line) {
  const bool owed = run.host.breakOwed;
  if (owed && !run.host.terminationAsked) run.host.breakActed = true;  // this check takes it
  run.host.breakOwed = false;
  run.frame.Check(line);
  // Back from the check: not paused, nothing owed, no break acted on.
  Expect(!owed || run.host.terminationAsked, "a break owed survived a statement check");
  Expect(run.frame.keyboard().paused.load() == 0, "a statement check returned while paused");
  run.host.ExpectPendingCoversFlags();
}

void Program(void* context) {
  Run& run = *static_cast<Run*>(context);
  Check(run, 10);
  while (!run.script.Done()) {
    const std::uint8_t op = run.script.Next();
    if (IsKey(op)) {
      run.host.Key(run.script.Next(), ShiftOf(op));
    } else if (IsCheck(op)) {
      Check(run, kLines[op & 0x0F]);
    } else {
      run.host.Terminate(op);
    }
  }
  Check(run, 50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script(data, size);
  // The program selects no screen, so one surface in text mode serves every run.
  static ScriptedScreen screen;
  static auto* surface = new morvane::display::Surface(screen);
  ScriptedHost host(script);
  Frame frame(host, *surface);
  host.frame = &frame;
  Run run{frame, host, script};
  const int exitCode = frame.Run(&Program, &run);

  std::size_t breaks = 0;
  for (std::size_t at = host.console.find("*Break*"); at != std::string::npos;
       at = host.console.find("*Break*", at + 1)) {
    ++breaks;
  }
  const bool terminated = host.terminationAsked && !host.breakActed;
  Expect(breaks == (host.breakActed ? 1u : 0u), "not exactly one *Break* for a break acted on");
  Expect(!host.breakOwed || terminated, "a break pressed and never acted on");
  Expect(exitCode == (terminated ? host.terminationCode : 0), "wrong exit code");
  const bool prompted = host.console.find("Hit any key to return to system") != std::string::npos;
  Expect(prompted == host.breakActed, "a key prompt without a break, or a break without one");
  return 0;
}
