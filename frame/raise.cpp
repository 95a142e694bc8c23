/*
 * Throws a copy of the caller's error, so handlers catch RunTimeError.
 */
#include "frame/run_time_error.h"

namespace morvane::frame {

void RaiseError(const RunTimeError& error) {
  throw error;
}

}  // namespace morvane::frame
