#include "app/record/walk_run.h"

namespace morvane::record {
namespace {

// Unwinds the program when step N + 1 begins.
struct StepsDone {};

void RunProgram(void* context) {
  walk::WalkerProgram(*static_cast<walk::Machine*>(context));
}

}  // namespace

void RecordClock::EndOfSteps() {
  throw StepsDone{};
}

WalkRun::WalkRun(const RunSettings& settings, display::Screen& screen)
    : surface_(std::make_unique<display::Surface>(screen)),
      frame_(host_, *surface_),
      clock_(settings, frame_) {}

int WalkRun::Run() {
  walk::Machine machine{*surface_, generator_, clock_, frame_, variables_};
  try {
    return frame_.StartUp(&RunProgram, &machine);
  } catch (const StepsDone&) {
    return 0;
  }
}

}  // namespace morvane::record
