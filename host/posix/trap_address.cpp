// The faulting instruction's address from a SIGFPE handler's context.
#include <ucontext.h>

#include "host/posix/floating_point.h"

namespace morvane::host {

#if defined(__x86_64__)

std::uintptr_t TrapAddress(const void* signalContext) {
  const auto* machine = static_cast<const ucontext_t*>(signalContext);
  return static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
}

#else

std::uintptr_t TrapAddress(const void*) {
  return 0;
}

#endif

}  // namespace morvane::host
