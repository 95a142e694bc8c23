// The run-time frame: start-up, the end-of-run sequence, the statement check's slow path and the
// error reports.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "frame/host.h"
#include "frame/keyboard_watch.h"
#include "frame/run_time_error.h"
#include "frame/statement_check.h"

namespace morvane::frame {

class Frame : public StatementChecker {
 public:
  Frame(Host& host, display::Surface& surface) : host_(host), surface_(surface) {}

  // StartUp: the start-up sequence, then the program, then the end-of-run sequence. Returns the
  // exit code that Terminate hands to the host.
  int StartUp(void (*program)(void* context), void* context);

  // Asynchronous requests from the host (signal-safe: they only set atomic flags).
  void RequestTermination(int exitCode);

 private:
  Host& host_;
  display::Surface& surface_;
};

}  // namespace morvane::frame
