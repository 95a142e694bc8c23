// What the frame needs of the platform. Each step that has no counterpart on a host does nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/keyboard_watch.h"

namespace morvane::frame {

class Frame;

struct HostVersion {
  int major = 0;
  int minor = 0;
};

enum class FloatingPointMode : std::uint8_t { kCoprocessor, kSoftware };

// Where a processor trap stopped the program, and what it was.
enum class TrapKind : std::uint8_t {
  kNone,
  kIntegerDivide,      // the processor's divide error
  kDivideByZero,       // floating-point division by zero
  kInvalidOrOverflow,  // floating-point invalid operation or overflow: reported as an overflow
};
struct Trap {
  TrapKind kind = TrapKind::kNone;
  const void* address = nullptr;  // the faulting instruction
};

// The text screen in use at start.
struct StartUpDisplay {
  int textRows = 25;
  bool cursorOnLastRow = false;
};

class Host {
 public:
  virtual ~Host() = default;

  // Start-up, in the order the frame calls them.
  virtual HostVersion Version() = 0;
  virtual void GiveBackMemory() {}
  // The processor's divide trap for start-up, saving the handler before it; given back as the last
  // step of the end. A divide error inside RunWithTraps then stops the run with kIntegerDivide.
  virtual void TakeDivideTrap() {}
  virtual void GiveBackDivideTrap() {}
  // Environment strings, "NAME=value", ending with a null pointer.
  virtual const char* const* Environment() = 0;
  // Whether the processor has the coprocessor (the x87) that the walk's hardware arithmetic uses.
  virtual bool HasCoprocessor() { return true; }
  // Load the control word 0x1332 (and the matching exception mask for the other unit) for the
  // program's thread, saving what was there. False when taking over the exception interrupt fails.
  virtual bool SetUpFloatingPoint(FloatingPointMode mode) = 0;
  // Exception flags cleared, control word 0x1332 loaded again.
  virtual void ResetFloatingPoint() {}
  // Gives back what SetUpFloatingPoint took.
  virtual void ShutDownFloatingPoint() {}
  // Processor traps, and the host's requests to end the process, which go to
  // frame.RequestTermination.
  virtual void InstallTraps(Frame& frame) { (void)frame; }
  virtual void RemoveTraps() {}
  virtual StartUpDisplay RecordStartUpDisplay() { return {}; }
  // False when the data area would end below the top of the stack.
  virtual bool DataAreaFits() { return true; }
  virtual bool StandardOutputIsConsole() = 0;
  virtual bool StandardInputIsConsole() = 0;
  virtual void SaveAndDisableBreakChecking() {}
  virtual void RestoreBreakChecking() {}

  // Runs the program (or start-up's steps 4 to 6); returns when it returns or a processor trap
  // stopped it (C++ exceptions pass through).
  virtual Trap RunWithTraps(void (*program)(void*), void* context) = 0;

  // The keyboard watch: installed by the first statement check, removed at the end of the run.
  virtual void InstallKeyboardWatch(KeyboardWatch& watch) = 0;
  virtual void RemoveKeyboardWatch() = 0;
  virtual void DiscardTypeAhead() = 0;
  // Waits a little (a few milliseconds) for the next keyboard event; the frame looks at its flags
  // again after every wait.
  virtual void WaitForKeyboardEvent() = 0;
  // The busy pause before the key prompt's wait.
  virtual void BusyPause() {}
  // Waits for one key and reads it without echo; gives up early once `cancel` is set.
  virtual void WaitForKey(const std::atomic<std::uint8_t>& cancel) = 0;
  // False when there is nothing left to show a key prompt on (the window was closed).
  virtual bool CanShowKeyPrompt() { return true; }

  // Console output: standard output, one character at a time.
  virtual void ConsoleOut(char c) = 0;
  virtual void FlushConsole() {}

  // The display goes back to the text screen in use at start.
  virtual void RestoreDisplay() {}
};

}  // namespace morvane::frame
