/*
 * Runs the walker program once on a given screen and ends it after the wanted steps. When one step
 * too many begins, the clock presses the break key through the host. Without a keyboard watch it
 * throws StepsDone instead, and Run catches that and returns 0.
 */
#include "app/record/walk_run.h"

#include "host/keys/set1_keys.h"
#include "walk/program.h"

namespace morvane::record {
namespace {

// Unwinds the program when there is no keyboard watch to take the break.
struct StepsDone {};

}  // namespace

void RecordClock::EndOfSteps() {
  if (!host_.PressBreak()) throw StepsDone{};
}

bool RecordHost::PressBreak() {
  if (watch_ == nullptr) return false;
  host::FeedBreakKey(
      [this](std::uint8_t code, frame::ShiftState shift) { watch_->OnScanCode(code, shift); });
  return true;
}

// The order of the members matters: frame_ takes host_ and *surface_, and clock_ takes frame_.
WalkRun::WalkRun(const RunSettings& settings, display::Screen& screen)
    : host_(settings.arithmetic == extended::ArithmeticKind::kX87),
      surface_(std::make_unique<display::Surface>(screen)),
      frame_(host_, host_, *surface_),
      clock_(settings, frame_, host_) {}

int WalkRun::Run() {
  walk::BasicMachine<RecordClock> machine{*surface_, generator_, clock_, frame_, variables_};
  try {
    return walk::RunOnFrame(frame_, machine);
  } catch (const StepsDone&) {
    return 0;
  } catch (const PlotsDone&) {
    return 0;
  }
}

}  // namespace morvane::record
