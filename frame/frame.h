// The run-time frame: start-up, the end-of-run sequence, the statement check's slow path and the
// error reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "display/surface.h"
#include "error/run_time_error.h"
#include "extended/extended.h"
#include "frame/host.h"
#include "frame/keyboard_watch.h"
#include "frame/report.h"
#include "frame/statement_check.h"

namespace morvane::frame {

// What the system's operations raise, and the frame reports.
using error::ErrorKind;
using error::kDivisionByZero;
using error::kIllegalFunctionCall;
using error::kOutOfMemory;
using error::kOverflow;
using error::RaiseError;
using error::RaiseNumbered;
using error::RunTimeError;

// The kind of report that ended the run.
enum class RecordedReport : std::uint8_t {
  kNone,
  kBreak,
  kRunTimeError,
  kUnnumbered,
  kStartUpFailure,
  kLowerLevelFailure,
};

// The code base of every report's address. This host has no load segment, so the base is a fixed
// value; the position is the failing call's distance from the program function's entry, taken to
// 16 bits: the same in every run of one build (address-space randomisation moves both alike) and
// different for different call sites.
inline constexpr std::uint16_t kCodeBase = 0x1000;

class Frame : public StatementChecker {
 public:
  Frame(Process& process, View& view, display::Surface& surface)
      : process_(process), view_(view), surface_(surface) {}
  Frame(Host& host, display::Surface& surface) : Frame(host, host, surface) {}
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // StartUp: the start-up sequence, then the program, then the end-of-run sequence. Returns the
  // exit code that Terminate hands to the host.
  int Run(void (*program)(void* context), void* context);

  // Ends the run at the next statement check (or the pause wait, or the key prompt's wait) through
  // the end-of-run sequence without the key prompt. Async-signal-safe: it only sets atomic flags.
  void RequestTermination(int exitCode);

  RecordedReport recordedReport() const { return recordedReport_; }
  FloatingPointMode floatingPointMode() const { return floatingPointMode_; }
  bool printerEcho() const { return printerEcho_; }

  // The report address of a failing call at `callSite` (null: position 0).
  CodeAddress AddressOf(const void* callSite) const;

 protected:
  void TakeEvents() override;

 private:
  // Thrown from a statement check to unwind the program before the end-of-run sequence.
  struct BreakActedOn {};
  struct TerminationTaken {};

  bool RunStartUpSequence();
  void StartUpUnderDivideTrap();
  static void EnterStartUpUnderDivideTrap(void* frame);
  void SetUpFloatingPoint();
  [[noreturn]] void RaiseTrap(Trap trap);
  void EnterProgram();
  int ReportError(const RunTimeError& error);

  void InstallKeyboardWatch();
  [[noreturn]] void ActOnBreak();
  bool TerminationRequested() const {
    return terminationRequested_.load(std::memory_order_acquire) != 0;
  }

  int EndRun();
  int Terminate(int exitCode);
  void ConsoleEndStep();
  void KeyPrompt();
  void RestoreDisplay();

  void Write(std::string_view text);
  void WriteCharacter(char c);

  Process& process_;
  View& view_;
  display::Surface& surface_;
  KeyboardWatch watch_{keyboard(), false};  // no network redirector on this host
  void (*program_)(void*) = nullptr;
  void* context_ = nullptr;

  // Frame state.
  HostVersion hostVersion_{};
  RecordedReport recordedReport_ = RecordedReport::kNone;
  bool terminating_ = false;
  bool outputRedirected_ = false;
  bool inputRedirected_ = false;
  bool displayUsed_ = false;
  StartUpDisplay startUpDisplay_{};
  FloatingPointMode floatingPointMode_ = FloatingPointMode::kCoprocessor;
  bool printerEcho_ = false;

  // What start-up has taken over, so that each end step gives back only that.
  bool divideTrapTaken_ = false;
  bool floatingPointTaken_ = false;
  extended::ExceptionHandler savedArithmeticHandler_ = nullptr;
  bool trapsTaken_ = false;
  bool breakCheckingTaken_ = false;

  std::atomic<std::uint8_t> terminationRequested_{0};
  std::atomic<int> terminationExitCode_{0};
  static_assert(std::atomic<int>::is_always_lock_free);
  static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
};

}  // namespace morvane::frame
