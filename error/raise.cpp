/*
 * Throws a copy of the error, so the argument may be temporary.
 */
#include "error/run_time_error.h"

namespace morvane::error {

void RaiseError(const RunTimeError& error) {
  throw error;
}

}  // namespace morvane::error
