#include "host/posix/floating_point.h"

namespace morvane::host {

void LoadProgramFloatingPoint() {
  const std::uint16_t controlWord = kProgramControlWord;
  const std::uint32_t mxcsr = kProgramMxcsr;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(controlWord));
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

std::uint16_t CurrentControlWord() {
  std::uint16_t controlWord = 0;
  asm volatile("fnstcw %0" : "=m"(controlWord));
  return controlWord;
}

std::uint32_t CurrentMxcsr() {
  std::uint32_t mxcsr = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  return mxcsr;
}

DefaultFloatingPointScope::DefaultFloatingPointScope() {
  std::fegetenv(&saved_);
  std::fesetenv(FE_DFL_ENV);
}

DefaultFloatingPointScope::~DefaultFloatingPointScope() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(&saved_);
}

}  // namespace morvane::host
