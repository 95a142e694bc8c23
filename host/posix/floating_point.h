// The program thread's floating-point environment: x87 control word 0x1332 (round to nearest,
// 64-bit significand, affine infinity; invalid operation, division by zero and overflow unmasked)
// and the SSE unit's MXCSR with the same three exceptions unmasked.
#pragma once

#include <cstdint>

namespace morvane::host {

inline constexpr std::uint16_t kProgramControlWord = 0x1332;
// MXCSR: round to nearest, no flush to zero; invalid (bit 7), divide-by-zero (bit 9) and overflow
// (bit 10) unmasked; denormal, underflow and precision masked; flags clear.
inline constexpr std::uint32_t kProgramMxcsr = 0x1900;

// Whether the processor has an x87 unit: the walk's coprocessor arithmetic.
constexpr bool ProcessorHasX87() {
#if defined(__x86_64__) || defined(__i386__)
  return true;
#else
  return false;
#endif
}

// Clears the exception flags of both units and loads the program's control words.
void LoadProgramFloatingPoint();

// The x87 control word (its reserved bit 6 cleared) and MXCSR now in force on the calling thread.
std::uint16_t CurrentControlWord();
std::uint32_t CurrentMxcsr();

// Both control words, saved and loaded whole (the C library's environment calls keep the x87
// infinity-control bit of the thread).
struct FloatingPointControl {
  std::uint16_t controlWord = 0;
  std::uint32_t mxcsr = 0;
};
FloatingPointControl SaveFloatingPointControl();
// Clears the exception flags of both units and loads `control`.
void LoadFloatingPointControl(FloatingPointControl control);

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
