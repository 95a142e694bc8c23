#include "host/posix/floating_point.h"

namespace morvane::host {
namespace {

constexpr std::uint16_t kReservedControlBit = 0x0040;
constexpr std::uint32_t kMxcsrFlags = 0x003F;
constexpr FloatingPointControl kDefaultControl{0x037F, 0x1F80};

}  // namespace

void LoadFloatingPointControl(FloatingPointControl control) {
  const std::uint32_t mxcsr = control.mxcsr & ~kMxcsrFlags;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control.controlWord));
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

FloatingPointControl SaveFloatingPointControl() {
  return FloatingPointControl{CurrentControlWord(), CurrentMxcsr()};
}

void LoadProgramFloatingPoint() {
  LoadFloatingPointControl(FloatingPointControl{kProgramControlWord, kProgramMxcsr});
}

std::uint16_t CurrentControlWord() {
  std::uint16_t controlWord = 0;
  asm volatile("fnstcw %0" : "=m"(controlWord));
  return static_cast<std::uint16_t>(controlWord & ~kReservedControlBit);
}

std::uint32_t CurrentMxcsr() {
  std::uint32_t mxcsr = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  return mxcsr;
}

DefaultFloatingPointScope::DefaultFloatingPointScope() : saved_(SaveFloatingPointControl()) {
  LoadFloatingPointControl(kDefaultControl);
}

DefaultFloatingPointScope::~DefaultFloatingPointScope() {
  LoadFloatingPointControl(saved_);
}

}  // namespace morvane::host
