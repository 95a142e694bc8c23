// The program thread's floating-point environment. On x86-64: x87 control word 0x1332 (round to
// nearest, 64-bit significand, affine infinity; invalid operation, division by zero and overflow
// unmasked) and the SSE unit's MXCSR with the same three exceptions unmasked, so that those
// exceptions trap (SIGFPE). Elsewhere there is no x87: the program runs on the software arithmetic,
// in the default environment (round to nearest, no flush to zero, nothing trapping).
#pragma once

#include <cfenv>
#include <cstdint>

namespace morvane::host {

// Whether the processor has an x87 unit (with SSE beside it), for the walk's coprocessor
// arithmetic: x86-64 does, aarch64 does not.
constexpr bool ProcessorHasX87() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

inline constexpr std::uint16_t kProgramControlWord = 0x1332;
// MXCSR: round to nearest, no flush to zero; invalid (bit 7), divide-by-zero (bit 9) and overflow
// (bit 10) unmasked; denormal, underflow and precision masked; flags clear.
inline constexpr std::uint32_t kProgramMxcsr = 0x1900;

// Clears the exception flags and loads the program's environment.
void LoadProgramFloatingPoint();

// The x87 control word (its reserved bit 6 cleared) and MXCSR now in force on the calling thread;
// 0 where ProcessorHasX87() is false.
std::uint16_t CurrentControlWord();
std::uint32_t CurrentMxcsr();

// The thread's floating-point control, saved and loaded whole. On x86-64 both control words (the C
// library's environment calls keep the x87 infinity-control bit of the thread); elsewhere the C
// library's environment.
struct FloatingPointControl {
#if defined(__x86_64__)
  std::uint16_t controlWord = 0;
  std::uint32_t mxcsr = 0;
#else
  std::fenv_t environment{};
#endif
};
FloatingPointControl SaveFloatingPointControl();
// Clears the exception flags and loads `control`.
void LoadFloatingPointControl(const FloatingPointControl& control);
// Loads the default environment: every exception masked, round to nearest, flags clear.
void LoadDefaultFloatingPoint();

// The address of the instruction that raised SIGFPE, from the handler's context; 0 where
// ProcessorHasX87() is false (no floating-point operation traps there).
std::uintptr_t TrapAddress(const void* signalContext);

// For host code called from the program thread that must not trap (a window system, a renderer):
// the default, fully masked environment for the scope, the program's own back afterwards with its
// flags clear.
class DefaultFloatingPointScope {
 public:
  DefaultFloatingPointScope();
  ~DefaultFloatingPointScope();
  DefaultFloatingPointScope(const DefaultFloatingPointScope&) = delete;
  DefaultFloatingPointScope& operator=(const DefaultFloatingPointScope&) = delete;

 private:
  FloatingPointControl saved_{};
};

}  // namespace morvane::host
