/*
 * Saves, loads and reads the calling thread's floating-point control, through the x87 and SSE
 * control registers on x86-64 and through the C library elsewhere. The default and program loads
 * differ only on x86-64, and DefaultFloatingPointScope pairs a save with a later load.
 */
#include "host/posix/floating_point.h"

namespace morvane::host {

#if defined(__x86_64__)

namespace {

constexpr std::uint16_t kReservedControlBit = 0x0040;
constexpr std::uint32_t kMxcsrFlags = 0x003F;

}  // namespace

void LoadFloatingPointControl(const FloatingPointControl& control) {
  // Drops the sticky flags in bits 0 to 5, so a saved 0x1921 is loaded as 0x1900.
  const std::uint32_t mxcsr = control.mxcsr & ~kMxcsrFlags;
  // Flags are cleared first: one left pending would trap once fldcw unmasks its exception.
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control.controlWord));
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

FloatingPointControl SaveFloatingPointControl() {
  return FloatingPointControl{CurrentControlWord(), CurrentMxcsr()};
}

void LoadDefaultFloatingPoint() {
  LoadFloatingPointControl(FloatingPointControl{0x037F, 0x1F80});
}

void LoadProgramFloatingPoint() {
  LoadFloatingPointControl(FloatingPointControl{kProgramControlWord, kProgramMxcsr});
}

std::uint16_t CurrentControlWord() {
  std::uint16_t controlWord = 0;
  asm volatile("fnstcw %0" : "=m"(controlWord));
  // A word loaded as 0x1332 may read back as 0x1372; without bit 6 it compares equal to
  // kProgramControlWord.
  return static_cast<std::uint16_t>(controlWord & ~kReservedControlBit);
}

std::uint32_t CurrentMxcsr() {
  std::uint32_t mxcsr = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  return mxcsr;
}

#else

void LoadFloatingPointControl(const FloatingPointControl& control) {
  // The saved environment brings its old exception flags back, so they are cleared after the load,
  // not before.
  std::fesetenv(&control.environment);
  std::feclearexcept(FE_ALL_EXCEPT);
}

FloatingPointControl SaveFloatingPointControl() {
  FloatingPointControl control;
  std::fegetenv(&control.environment);
  return control;
}

void LoadDefaultFloatingPoint() {
  std::fesetenv(FE_DFL_ENV);
}

// The program's environment is the default one: its exceptions are the software arithmetic's.
void LoadProgramFloatingPoint() {
  LoadDefaultFloatingPoint();
}

std::uint16_t CurrentControlWord() {
  return 0;
}

std::uint32_t CurrentMxcsr() {
  return 0;
}

#endif

DefaultFloatingPointScope::DefaultFloatingPointScope() : saved_(SaveFloatingPointControl()) {
  LoadDefaultFloatingPoint();
}

DefaultFloatingPointScope::~DefaultFloatingPointScope() {
  LoadFloatingPointControl(saved_);
}

}  // namespace morvane::host
