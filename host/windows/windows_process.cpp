#include "host/windows/windows_process.h"

#include <windows.h>

#include <cstdlib>

#include "frame/frame.h"
#include "host/keys/set1_keys.h"

namespace morvane::host {
namespace {

constexpr DWORD kEventWait_ms = 10;
constexpr DWORD kKeyPoll_ms = 10;
constexpr DWORD kBusyPause_ms = 200;    // 200 x 1000 countdown steps on the PC
constexpr DWORD kCloseGrace_ms = 4000;  // Windows ends the process 5 s after a console's close

// SSE's exceptions arrive as these; the flags in MXCSR say which.
constexpr DWORD kFloatMultipleFaults = 0xC00002B4;
constexpr DWORD kFloatMultipleTraps = 0xC00002B5;
constexpr DWORD kMxcsrDivideFlag = 0x0004;
constexpr DWORD kMxcsrFlags = 0x003F;
constexpr WORD kX87StatusFlags = 0x80FF;  // busy, error summary, stack fault and the six flags

// What the handlers reach. Set and cleared by the program thread around the run.
std::atomic<frame::KeyboardWatch*> gWatch{nullptr};
std::atomic<frame::Frame*> gFrame{nullptr};
std::atomic<HANDLE> gWakeEvent{nullptr};

void WakeView() {
  const HANDLE event = gWakeEvent.load(std::memory_order_acquire);
  if (event != nullptr) SetEvent(event);
}

// The trap: armed while the program runs inside RunWithTraps. The exception handler clears the
// faulting state and sends the thread to TrapLanding, which jumps back to RunWithTraps.
void* gTrapJump[5];
std::atomic<int> gTrapArmed{0};
std::atomic<DWORD> gTrapThread{0};
std::atomic<frame::TrapKind> gTrapKind{frame::TrapKind::kNone};
std::atomic<std::uintptr_t> gTrapAddress{0};

[[noreturn]] void TrapLanding() {
  __builtin_longjmp(gTrapJump, 1);
}

frame::TrapKind KindOf(const EXCEPTION_RECORD& record, const CONTEXT& context) {
  switch (record.ExceptionCode) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return frame::TrapKind::kIntegerDivide;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return frame::TrapKind::kDivideByZero;
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_INT_OVERFLOW:
      return frame::TrapKind::kInvalidOrOverflow;
    case kFloatMultipleFaults:
    case kFloatMultipleTraps:
      return (context.MxCsr & kMxcsrDivideFlag) != 0 ? frame::TrapKind::kDivideByZero
                                                     : frame::TrapKind::kInvalidOrOverflow;
    default:
      return frame::TrapKind::kNone;
  }
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
  if (gTrapArmed.load(std::memory_order_acquire) == 0 ||
      gTrapThread.load(std::memory_order_relaxed) != GetCurrentThreadId()) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  CONTEXT& context = *exception->ContextRecord;
  const frame::TrapKind kind = KindOf(*exception->ExceptionRecord, context);
  if (kind == frame::TrapKind::kNone) return EXCEPTION_CONTINUE_SEARCH;
  gTrapKind.store(kind, std::memory_order_relaxed);
  gTrapAddress.store(static_cast<std::uintptr_t>(context.Rip), std::memory_order_relaxed);
  gTrapArmed.store(0, std::memory_order_release);
  // Resumed without the pending exception, at the landing, as if called from the fault.
  context.FltSave.StatusWord &= static_cast<WORD>(~kX87StatusFlags);
  context.FltSave.MxCsr &= ~kMxcsrFlags;
  context.MxCsr &= ~kMxcsrFlags;
  context.Rsp = ((context.Rsp - 128) & ~DWORD64{15}) - 8;
  context.Rip = reinterpret_cast<DWORD64>(&TrapLanding);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Ctrl+C and Ctrl+Break are the break key: Ctrl held, then the Break key's codes E0 46 E0 C6
// through the watch. The console's close, logoff and shutdown end the run; Windows ends the
// process once this returns, so it waits a little for the run to end.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    frame::KeyboardWatch* watch = gWatch.load(std::memory_order_acquire);
    if (watch != nullptr) {
      FeedBreakKey(
          [watch](std::uint8_t code, frame::ShiftState shift) { watch->OnScanCode(code, shift); });
      WakeView();
    }
    return TRUE;
  }
  frame::Frame* frame = gFrame.load(std::memory_order_acquire);
  if (frame == nullptr) return FALSE;
  frame->RequestTermination(event == CTRL_CLOSE_EVENT ? 129 : 143);  // as SIGHUP, SIGTERM
  WakeView();
  for (DWORD waited = 0; waited < kCloseGrace_ms && gFrame.load() != nullptr; waited += 50) {
    Sleep(50);
  }
  return TRUE;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

WindowsProcess::WindowsProcess(WindowsProcessOptions options) : options_(options) {}

WindowsProcess::~WindowsProcess() {
  gWakeEvent.store(nullptr, std::memory_order_release);
  if (trapHandler_ != nullptr) RemoveVectoredExceptionHandler(trapHandler_);
  if (divideTrapHandler_ != nullptr) RemoveVectoredExceptionHandler(divideTrapHandler_);
  if (breakHandlerSet_) SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

void WindowsProcess::set_wake_event(void* event) {
  gWakeEvent.store(static_cast<HANDLE>(event), std::memory_order_release);
}

// The system's own version, which GetVersionEx hides from programs without a manifest.
frame::HostVersion WindowsProcess::Version() {
  using GetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return {};
  const auto get = reinterpret_cast<GetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (get == nullptr || get(&info) != 0) return {};
  return frame::HostVersion{static_cast<int>(info.dwMajorVersion),
                            static_cast<int>(info.dwMinorVersion)};
}

const char* const* WindowsProcess::Environment() {
  return _environ;
}

// The processor's control words, as on Linux: the software arithmetic uses the processor's binary64
// and binary32 operations too, and traps the same exceptions.
bool WindowsProcess::SetUpFloatingPoint(frame::FloatingPointMode) {
  savedFloatingPoint_ = SaveFloatingPointControl();
  LoadProgramFloatingPoint();
  return true;
}

void WindowsProcess::ResetFloatingPoint() {
  LoadProgramFloatingPoint();
}

void WindowsProcess::ShutDownFloatingPoint() {
  LoadFloatingPointControl(savedFloatingPoint_);
}

void WindowsProcess::TakeDivideTrap() {
  if (divideTrapHandler_ == nullptr)
    divideTrapHandler_ = AddVectoredExceptionHandler(1, OnException);
}

void WindowsProcess::GiveBackDivideTrap() {
  if (divideTrapHandler_ != nullptr) RemoveVectoredExceptionHandler(divideTrapHandler_);
  divideTrapHandler_ = nullptr;
}

void WindowsProcess::InstallTraps(frame::Frame& frame) {
  gFrame.store(&frame, std::memory_order_release);
  if (trapHandler_ == nullptr) trapHandler_ = AddVectoredExceptionHandler(1, OnException);
}

void WindowsProcess::RemoveTraps() {
  if (trapHandler_ != nullptr) RemoveVectoredExceptionHandler(trapHandler_);
  trapHandler_ = nullptr;
  gFrame.store(nullptr, std::memory_order_release);
}

frame::StartUpDisplay WindowsProcess::RecordStartUpDisplay() {
  frame::StartUpDisplay display{};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!options_.consoleRedirected &&
      GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) &&
      info.srWindow.Bottom - info.srWindow.Top + 1 == 43) {
    display.textRows = 43;
  }
  return display;
}

bool WindowsProcess::StandardOutputIsConsole() {
  return !options_.consoleRedirected && IsConsole(STD_OUTPUT_HANDLE);
}

bool WindowsProcess::StandardInputIsConsole() {
  return !options_.consoleRedirected && IsConsole(STD_INPUT_HANDLE);
}

void WindowsProcess::SaveAndDisableBreakChecking() {
  if (!breakHandlerSet_) breakHandlerSet_ = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

void WindowsProcess::RestoreBreakChecking() {
  if (breakHandlerSet_) SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  breakHandlerSet_ = false;
}

void WindowsProcess::WatchBreaks(frame::KeyboardWatch* watch) {
  gWatch.store(watch, std::memory_order_release);
}

frame::Trap WindowsProcess::RunWithTraps(void (*program)(void*), void* context) {
  if (__builtin_setjmp(gTrapJump) != 0) {
    // The handler resumed the thread at the landing with the flags cleared: load the program's
    // environment again.
    LoadProgramFloatingPoint();
    return frame::Trap{gTrapKind.load(std::memory_order_relaxed),
                       reinterpret_cast<const void*>(gTrapAddress.load(std::memory_order_relaxed))};
  }
  // Nothing with a destructor lives in this frame: the landing's jump comes back to it.
  gTrapThread.store(GetCurrentThreadId(), std::memory_order_relaxed);
  gTrapArmed.store(1, std::memory_order_release);
  try {
    program(context);
  } catch (...) {
    gTrapArmed.store(0, std::memory_order_release);
    throw;
  }
  gTrapArmed.store(0, std::memory_order_release);
  return {};
}

// One character with WriteFile. A failed write (a closed pipe, a full disk) ends the output, never
// the run.
void WindowsProcess::ConsoleOut(char c) {
  if (outputBroken_) return;
  DWORD written = 0;
  if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &c, 1, &written, nullptr) || written != 1) {
    outputBroken_ = true;
  }
}

}  // namespace morvane::host
