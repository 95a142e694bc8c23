// One recorded run of the walker program: an off-screen surface, the scripted clock, the frame with
// the record host, and the end of the run after exactly N steps.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "app/record/record_host.h"
#include "app/record/run_tally.h"
#include "display/surface.h"
#include "extended/arithmetic.h"
#include "frame/frame.h"
#include "host/clock/scripted_clock.h"
#include "random/generator.h"
#include "walk/walker_program.h"

namespace morvane::record {

struct RunSettings {
  std::uint64_t steps = 0;
  std::uint32_t clockStart = 0;  // hundredths since midnight
  std::uint64_t readsPerTick = 1;
  std::uint32_t tickCs = 1;
  extended::ArithmeticKind arithmetic = extended::ArithmeticKind::kX87;
  // A live run's readings instead of the script above; it outlives the run.
  const host::Replay* replay = nullptr;
};

// Thrown by a screen's PlotBudgetSpent to end the run right after that plot.
struct PlotsDone {};

// A screen that is always there; hosts that sample the picture override PlotBudgetSpent.
class OffScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

// The clock the program reads. A step begins with line 50's read; the read that begins step N + 1
// also presses the break key, so the statement check of the next line ends the run as a user's
// break does, before anything of that step is plotted.
class RecordClock final : public random::Clock {
 public:
  RecordClock(const RunSettings& settings, const frame::StatementChecker& checker, RecordHost& host)
      : script_(
            settings.replay != nullptr
                ? host::ScriptedClock(*settings.replay)
                : host::ScriptedClock(settings.clockStart, settings.readsPerTick, settings.tickCs)),
        checker_(checker),
        host_(host),
        steps_(settings.steps) {}

  std::uint32_t ReadHundredths() override {
    if (checker_.line() == kStepLine && ++stepsBegun_ > steps_) [[unlikely]]
      EndOfSteps();
    ++reads_;
    return script_.NextHundredths();
  }

  // The program's plots go to the tally, when there is one: a step's in line, the rarer ones out
  // of line.
  void set_tally(RunTally* tally) { tally_ = tally; }
  template <typename Plotted>
  requires requires(RunTally& tally, const Plotted& plotted) { tally.Note(plotted); }
  void Note(const Plotted& plotted) {
    if (tally_ != nullptr) Tally(plotted);
  }

  // Ends the run when the next step begins.
  void EndSoon() { steps_ = stepsBegun_; }
  // Ends the run at the next statement check, as the break key does.
  void Break() { host_.PressBreak(); }
  // Every read of the run, launches included.
  std::uint64_t reads() const { return reads_; }

  static constexpr std::uint16_t kStepLine = 50;
  // Its reads are in line: the program's steps work on its own variables.
  static constexpr bool kReadsInLine = true;

 private:
  [[gnu::cold]] void EndOfSteps();
  template <typename Plotted>
  [[gnu::noinline]] void Tally(const Plotted& plotted) {
    tally_->Note(plotted);
  }

  host::ScriptedClock script_;
  const frame::StatementChecker& checker_;
  RecordHost& host_;
  std::uint64_t steps_;
  std::uint64_t stepsBegun_ = 0;
  std::uint64_t reads_ = 0;
  RunTally* tally_ = nullptr;
};

class WalkRun {
 public:
  WalkRun(const RunSettings& settings, display::Screen& screen);

  // Runs the set-up, the first launch and N steps; returns the frame's exit code.
  int Run();

  display::Surface& surface() { return *surface_; }
  const frame::StatementChecker& checker() const { return frame_; }
  RecordClock& clock() { return clock_; }
  const RecordHost& host() const { return host_; }

 private:
  RecordHost host_;
  std::unique_ptr<display::Surface> surface_;
  frame::Frame frame_;
  random::Generator generator_;
  RecordClock clock_;
  walk::ProgramVariables variables_;
};

}  // namespace morvane::record
