#include "frame/frame.h"

#include <cstring>

#include "display/text_grid.h"
#include "extended/arithmetic.h"
#include "extended/extended.h"

namespace morvane::frame {
namespace {

constexpr HostVersion kRequiredVersion{2, 10};
constexpr std::string_view kSoftwareFloatingPointEntry = "NO87=";
constexpr int kLowerLevelExitCode = 255;

bool Below(HostVersion version, HostVersion required) {
  return version.major < required.major ||
         (version.major == required.major && version.minor < required.minor);
}

// The value of the first environment string that begins with exactly "NO87=", or null.
const char* FindSoftwareFloatingPointEntry(const char* const* environment) {
  if (environment == nullptr) return nullptr;
  for (; *environment != nullptr; ++environment) {
    const char* entry = *environment;
    if (std::strncmp(entry, kSoftwareFloatingPointEntry.data(),
                     kSoftwareFloatingPointEntry.size()) == 0) {
      return entry + kSoftwareFloatingPointEntry.size();
    }
  }
  return nullptr;
}

RecordedReport ReportOf(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNumbered:
      return RecordedReport::kRunTimeError;
    case ErrorKind::kUnnumbered:
      return RecordedReport::kUnnumbered;
    case ErrorKind::kStartUpFailure:
      return RecordedReport::kStartUpFailure;
    case ErrorKind::kLowerLevelFailure:
      return RecordedReport::kLowerLevelFailure;
  }
  return RecordedReport::kRunTimeError;
}

// The software arithmetic's unmasked exceptions, reported as the coprocessor's are: division by
// zero is error 11, an invalid operation or an overflow error 6, in the line of the last statement
// check. The address is where the arithmetic found the exception.
[[noreturn, gnu::noinline]] void RaiseArithmeticError(std::uint8_t flags) {
  RaiseNumbered((flags & extended::kZeroDivide) != 0 ? kDivisionByZero : kOverflow,
                __builtin_return_address(0));
}

}  // namespace

int Frame::Run(void (*program)(void* context), void* context) {
  program_ = program;
  context_ = context;
  try {
    if (!RunStartUpSequence()) return 0;  // host version 1: ended at once, no message
    EnterProgram();
    return EndRun();  // the program returned (the walker never does)
  } catch (const RunTimeError& error) {
    return ReportError(error);
  } catch (const BreakActedOn&) {
    return EndRun();
  } catch (const TerminationTaken&) {
    return Terminate(terminationExitCode_.load(std::memory_order_relaxed));
  }
}

// False when the host is too old to run at all.
bool Frame::RunStartUpSequence() {
  // 1. Host version: below 2 the process ends with no message.
  hostVersion_ = process_.Version();
  if (hostVersion_.major < kRequiredVersion.major) return false;
  // 2. Memory beyond the data area goes back to the host; the result is not checked.
  process_.GiveBackMemory();
  // 3. The frame state is zeroed; the program's variables start zeroed with their owner.
  recordedReport_ = RecordedReport::kNone;
  terminating_ = false;
  printerEcho_ = false;
  // Just before step 4 the divide trap is taken over: until step 6 has run, a divide error is
  // R6003.
  process_.TakeDivideTrap();
  divideTrapTaken_ = true;
  const Trap trap = process_.RunWithTraps(&Frame::EnterStartUpUnderDivideTrap, this);
  if (trap.kind == TrapKind::kIntegerDivide) {
    RaiseError(RunTimeError{ErrorKind::kLowerLevelFailure, 0, kIntegerDivideByZero, nullptr});
  }
  if (trap.kind != TrapKind::kNone) RaiseTrap(trap);
  // 7. Screen: the start-up display state. This host's terminal is never scrolled.
  startUpDisplay_ = process_.RecordStartUpDisplay();
  surface_.SetStartUpTextRows(startUpDisplay_.textRows);
  // 8. Memory.
  if (!process_.DataAreaFits()) {
    RaiseError(RunTimeError{ErrorKind::kStartUpFailure, 0, kOutOfMemoryAtStart, nullptr});
  }
  // 9. Console, and host break checking off for the run.
  outputRedirected_ = !process_.StandardOutputIsConsole();
  inputRedirected_ = !process_.StandardInputIsConsole();
  process_.SaveAndDisableBreakChecking();
  breakCheckingTaken_ = true;
  // 10. Keyboard polling: the first statement check takes the slow path and installs the watch.
  keyboard().eventsPending.store(1, std::memory_order_release);
  return true;
}

void Frame::EnterStartUpUnderDivideTrap(void* frame) {
  static_cast<Frame*>(frame)->StartUpUnderDivideTrap();
}

// Steps 4 to 6.
void Frame::StartUpUnderDivideTrap() {
  // 4. Floating point.
  SetUpFloatingPoint();
  // 5. Host version again.
  if (Below(hostVersion_, kRequiredVersion)) {
    RaiseError(RunTimeError{ErrorKind::kStartUpFailure, 0, kRequiresVersion, nullptr});
  }
  // 6. Traps.
  process_.InstallTraps(*this);
  trapsTaken_ = true;
}

// Step 4. The software arithmetic is the software extended number, for the walk and the surface
// alike; the coprocessor is the x87, where the processor has one. Both give the program the same
// stored results, with the same exceptions unmasked.
void Frame::SetUpFloatingPoint() {
  const char* value = FindSoftwareFloatingPointEntry(process_.Environment());
  if (value != nullptr) {
    while (*value == ' ') ++value;
    if (*value != '\0') {
      Write(value);
      Write(kLineEnd);
    }
    floatingPointMode_ = FloatingPointMode::kSoftware;
  } else {
    floatingPointMode_ =
        process_.HasCoprocessor() ? FloatingPointMode::kCoprocessor : FloatingPointMode::kSoftware;
  }
  if (!process_.SetUpFloatingPoint(floatingPointMode_)) {
    RaiseError(RunTimeError{ErrorKind::kLowerLevelFailure, 0, kFloatingPointNotLoaded, nullptr});
  }
  surface_.set_arithmetic(floatingPointMode_ == FloatingPointMode::kSoftware
                              ? extended::ArithmeticKind::kSoftware
                              : extended::ArithmeticKind::kX87);
  savedArithmeticHandler_ = extended::CurrentExceptionHandler();
  extended::SetExceptionHandler(&RaiseArithmeticError);
  extended::ClearStickyFlags();
  floatingPointTaken_ = true;
}

// 11. Enter the program. An arithmetic trap becomes error 6 or 11 at the faulting instruction.
void Frame::EnterProgram() {
  displayUsed_ = true;  // the program's first line selects the screen
  const Trap trap = process_.RunWithTraps(program_, context_);
  if (trap.kind != TrapKind::kNone) RaiseTrap(trap);
}

// The run-time error of a processor trap: the divide trap and a floating-point division by zero
// are error 11, an invalid operation or an overflow error 6.
void Frame::RaiseTrap(Trap trap) {
  if (trap.kind == TrapKind::kInvalidOrOverflow) RaiseNumbered(kOverflow, trap.address);
  RaiseNumbered(kDivisionByZero, trap.address);
}

CodeAddress Frame::AddressOf(const void* callSite) const {
  if (callSite == nullptr) return CodeAddress{kCodeBase, 0};
  const auto site = reinterpret_cast<std::uintptr_t>(callSite);
  const auto entry = reinterpret_cast<std::uintptr_t>(program_);
  return CodeAddress{kCodeBase, static_cast<std::uint16_t>((site - entry) & 0xFFFFu)};
}

int Frame::ReportError(const RunTimeError& error) {
  // 1. The failing call: its line is that of the last statement check.
  const std::uint16_t failingLine = line();
  // 2. Record the report; the floating-point state starts afresh.
  recordedReport_ = ReportOf(error.kind);
  if (floatingPointTaken_) {
    process_.ResetFloatingPoint();
    extended::ClearStickyFlags();
  }
  // 3. The report in the form of its kind.
  const char* message = error.message != nullptr ? error.message : "";
  switch (error.kind) {
    case ErrorKind::kNumbered:
      Write(FullReport(FindMessage(error.number), failingLine, AddressOf(error.callSite)));
      break;
    case ErrorKind::kUnnumbered:
      Write(FullReport(message, failingLine, AddressOf(error.callSite)));
      break;
    case ErrorKind::kStartUpFailure:
      Write(StartUpFailureReport(message));
      break;
    case ErrorKind::kLowerLevelFailure:
      Write(LowerLevelReport(message));
      break;
  }
  // 4. The end of the run.
  if (error.kind == ErrorKind::kLowerLevelFailure) return Terminate(kLowerLevelExitCode);
  return EndRun();
}

void Frame::RequestTermination(int exitCode) {
  terminationExitCode_.store(exitCode, std::memory_order_relaxed);
  terminationRequested_.store(1, std::memory_order_release);
  keyboard().eventsPending.store(1, std::memory_order_release);
}

int Frame::EndRun() {
  terminating_ = true;
  return Terminate(0);
}

int Frame::Terminate(int exitCode) {
  // 1. The console end step, unless start-up or a lower-level failure ended the run.
  if (recordedReport_ != RecordedReport::kStartUpFailure &&
      recordedReport_ != RecordedReport::kLowerLevelFailure) {
    ConsoleEndStep();
  }
  if (trapsTaken_) process_.RemoveTraps();
  // 2. Floating point shut down.
  if (floatingPointTaken_) {
    extended::SetExceptionHandler(savedArithmeticHandler_);
    process_.ShutDownFloatingPoint();
  }
  // 3. The processor's divide trap as it was before start-up.
  if (divideTrapTaken_) process_.GiveBackDivideTrap();
  // 4. Back to the host.
  process_.FlushConsole();
  if (TerminationRequested()) return terminationExitCode_.load(std::memory_order_relaxed);
  return exitCode;
}

void Frame::ConsoleEndStep() {
  // 1. The key prompt, when a report was written and the console is not redirected.
  if (recordedReport_ != RecordedReport::kNone && !outputRedirected_ && !inputRedirected_ &&
      !TerminationRequested() && view_.CanShowKeyPrompt()) {
    KeyPrompt();
  }
  // 2. Display restore.
  if (displayUsed_) RestoreDisplay();
  // 3. The keyboard watch removed.
  if (keyboard().watchInstalled.exchange(0, std::memory_order_acq_rel) != 0) {
    view_.RemoveKeyboardWatch();
    process_.WatchBreaks(nullptr);
  }
  // 4. Host break checking as it was.
  if (breakCheckingTaken_) process_.RestoreBreakChecking();
}

// The watch stays in place during the wait: the break and pause keys are swallowed and do not end
// it. A termination request does.
void Frame::KeyPrompt() {
  Write(kLineEnd);
  Write(kKeyPrompt);
  process_.FlushConsole();
  view_.BusyPause();
  view_.DiscardTypeAhead();
  view_.WaitForKey(terminationRequested_);
  Write(kLineEnd);
}

void Frame::RestoreDisplay() {
  surface_.ReturnToTextScreen();
  for (const char c : view_.RestoreDisplay()) process_.ConsoleOut(c);
}

void Frame::Write(std::string_view text) {
  for (const char c : text) WriteCharacter(c);
}

// Standard output, and on a console the graphics screen at the text cursor too.
void Frame::WriteCharacter(char c) {
  if (!view_.KeepConsoleOutput(c)) process_.ConsoleOut(c);
  if (!outputRedirected_ && surface_.state().mode == display::kGraphicsMode) {
    display::WriteCharacter(surface_, c);
  }
}

}  // namespace morvane::frame
