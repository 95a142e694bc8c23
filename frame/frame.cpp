#include "frame/frame.h"

namespace morvane::frame {

// A first frame: runs the program and turns a raised error into its number as the exit code. The
// full start-up and end-of-run sequences replace it.
int Frame::StartUp(void (*program)(void* context), void* context) {
  try {
    const Trap trap = host_.RunWithTraps(program, context);
    (void)trap;
    return 0;
  } catch (const RunTimeError& error) {
    return error.number;
  }
}

void Frame::RequestTermination(int exitCode) {
  (void)exitCode;
}

}  // namespace morvane::frame
