// What the frame needs of the platform, in two halves: the process (start-up, floating point and
// its traps, signals, the console) and the view (the keyboard the frame waits on, the waits, the
// display to restore). Each step that has no counterpart on a host does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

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

// The process: what the operating system gives the program. One a process; a new platform
// writes this class (about 20 small methods, most of them optional) and reuses every view.
class Process {
 public:
  virtual ~Process() = default;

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
  // The host's own break (SIGINT, Ctrl+C in a console): off while the program runs, the break
  // then reaching the watch given (null: none yet, or no more).
  virtual void SaveAndDisableBreakChecking() {}
  virtual void RestoreBreakChecking() {}
  virtual void WatchBreaks(KeyboardWatch* watch) { (void)watch; }

  // Runs the program (or start-up's steps 4 to 6); returns when it returns or a processor trap
  // stopped it (C++ exceptions pass through).
  virtual Trap RunWithTraps(void (*program)(void*), void* context) = 0;

  // Console output: standard output, one character at a time.
  virtual void ConsoleOut(char c) = 0;
  virtual void FlushConsole() {}
};

// The view: the keyboard and the screen the frame waits on. A view that shows nothing and has no
// keyboard (the record tool) overrides nothing.
class View {
 public:
  virtual ~View() = default;

  // The keyboard watch: installed by the first statement check, removed at the end of the run.
  virtual void InstallKeyboardWatch(KeyboardWatch& watch) { (void)watch; }
  virtual void RemoveKeyboardWatch() {}
  virtual void DiscardTypeAhead() {}
  // Waits for the next keyboard event (or a few milliseconds); the frame looks at its flags again
  // after every wait.
  virtual void WaitForKeyboardEvent() {}
  // The busy pause before the key prompt's wait.
  virtual void BusyPause() {}
  // Waits for one key and reads it without echo; gives up early once `cancel` is set.
  virtual void WaitForKey(const std::atomic<std::uint8_t>& cancel) { (void)cancel; }
  // False when there is nothing left to show a key prompt on (the window was closed).
  virtual bool CanShowKeyPrompt() { return true; }
  // Console output while the view holds the screen the console is on (a terminal): true when the
  // view keeps the character, to draw on its picture and to hand back from RestoreDisplay.
  virtual bool KeepConsoleOutput(char c) {
    (void)c;
    return false;
  }
  // The display goes back to the text screen in use at start; what it kept of the console goes
  // out now.
  virtual std::string RestoreDisplay() { return {}; }
};

// Both halves in one: the record tool's host and the tests'.
class Host : public Process, public View {};

}  // namespace morvane::frame
