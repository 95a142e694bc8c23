#include "app/record/record.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/record/run_output.h"
#include "app/record/run_tally.h"
#include "app/record/walk_run.h"
#include "host/clock/run_check.h"
#include "host/clock/shown.h"

namespace morvane::record {
namespace {

// In a replay, the stop after the picture's plots: the raster is kept as it is then and the break
// key pressed; at the plot after, the tally (if any) and the clock's reads are kept as they are
// before that plot's statement is noted. The outputs are asked nothing past the stop.
class ReplayStop : public PlotTaker {
 public:
  ReplayStop(std::uint64_t plots, RecordClock& clock, display::Surface& surface,
             const RunTally* tally)
      : stopAt_(plots), clock_(clock), surface_(surface), tally_(tally) {}
  std::uint64_t First() override {
    if (stopAt_ != 0) return stopAt_;
    picture_ = surface_.raster();
    readsAtPicture_ = 0;
    atStop_ = true;
    return 1;
  }
  std::uint64_t Spent() override {
    if (!atStop_) {
      picture_ = surface_.raster();
      readsAtPicture_ = clock_.reads();
      clock_.Break();
      atStop_ = true;
      return 1;
    }
    if (tally_ != nullptr) tallyAtStop_.emplace(*tally_);
    readsAtStop_ = clock_.reads();
    if (stopAt_ == 0) clock_.Break();
    passed_ = true;
    return kUnlimitedPlots;
  }

  std::uint64_t stopAt() const { return stopAt_; }
  // Plots beyond the stop have been made.
  bool passed() const { return passed_; }
  // The raster as it was at the stop, if the run reached it, and the reads made by then.
  const std::optional<display::Raster>& picture() const { return picture_; }
  std::uint64_t readsAtPicture() const { return readsAtPicture_; }
  // The tally and the reads at the stop, when plots followed it.
  const std::optional<RunTally>& tallyAtStop() const { return tallyAtStop_; }
  std::optional<std::uint64_t> readsAtStop() const { return readsAtStop_; }

 private:
  std::uint64_t stopAt_;
  RecordClock& clock_;
  display::Surface& surface_;
  const RunTally* tally_;
  bool atStop_ = false;
  bool passed_ = false;
  std::optional<display::Raster> picture_;
  std::uint64_t readsAtPicture_ = 0;
  std::optional<RunTally> tallyAtStop_;
  std::optional<std::uint64_t> readsAtStop_;
};

// The end of the run right after the Nth plot.
class PlotLimit : public PlotTaker {
 public:
  explicit PlotLimit(std::uint64_t plots) : plots_(plots) {}
  std::uint64_t First() override { return plots_; }
  std::uint64_t Spent() override { throw PlotsDone{}; }

 private:
  std::uint64_t plots_;
};

// The run's screen: its plot budget is the nearest of its takers', the replay's stop first, then
// the outputs, then --plots's end. Past the stop the outputs are asked nothing more, and an
// output whose file is lost ends the run at its next step. Every plot of the picture goes to the
// outputs that want them.
class RunScreen : public OffScreen, public display::PlotObserver {
 public:
  // The takers of `run`, which outlive the screen; false with `error` set when an output cannot
  // begin.
  bool Begin(WalkRun& run, ReplayStop* stop, OutputList& outputs, PlotLimit* limit,
             std::string& error) {
    run_ = &run;
    if (stop != nullptr) {
      takers_.push_back(Taker{stop, nullptr, 0});
      stopAt_ = stop->stopAt();
      stop_ = stop;
    }
    for (auto& output : outputs) {
      if (!output->Begin(run.surface().raster(), error)) return false;
      takers_.push_back(Taker{output.get(), output.get(), 0});
      if (output->WantsPlots()) plotted_.push_back(output.get());
    }
    if (limit != nullptr) takers_.push_back(Taker{limit, nullptr, 0});
    given_ = kUnlimitedPlots;
    for (Taker& t : takers_) {
      t.left = t.taker->First();
      given_ = std::min(given_, t.left);
    }
    run.surface().set_plot_budget(given_);
    if (!plotted_.empty()) run.surface().set_observer(this);
    return true;
  }

  std::uint64_t PlotBudgetSpent() override {
    const std::uint64_t given = given_;
    spent_ += given;
    given_ = 0;  // until the takers have been called: one may end the run here
    std::uint64_t next = kUnlimitedPlots;
    for (Taker& t : takers_) {
      t.left -= given;
      if (t.left == 0) {
        if (t.output != nullptr && stop_ != nullptr && stop_->passed()) {
          t.left = kUnlimitedPlots;
        } else {
          t.left = t.taker->Spent();
          if (t.output != nullptr && t.output->Lost()) run_->clock().EndSoon();
        }
      }
      next = std::min(next, t.left);
    }
    given_ = next;
    return next;
  }

  void Plotted(const display::PlotRecord& record) override {
    if (plots_ >= stopAt_) return;
    ++plots_;
    for (RunOutput* output : plotted_) {
      // A lost file ends the run at the next step.
      if (!output->Plotted(run_->checker().line(), record)) [[unlikely]]
        run_->clock().EndSoon();
    }
  }

  // Every plot so far, at most the stop's.
  std::uint64_t Plots() const {
    return std::min(spent_ + given_ - run_->surface().plot_budget(), stopAt_);
  }

 private:
  struct Taker {
    PlotTaker* taker;
    RunOutput* output;  // the same, when it is an output
    std::uint64_t left;
  };
  WalkRun* run_ = nullptr;
  const ReplayStop* stop_ = nullptr;
  std::vector<Taker> takers_;
  std::vector<RunOutput*> plotted_;
  std::uint64_t given_ = kUnlimitedPlots;
  std::uint64_t spent_ = 0;
  std::uint64_t stopAt_ = kUnlimitedPlots;
  std::uint64_t plots_ = 0;
};

RunSettings SettingsFor(const Options& options, const host::Replay* replay, bool stopAtPicture) {
  // A replay that stops at its picture runs until its plots are made.
  return RunSettings{stopAtPicture ? ~std::uint64_t{0} : options.steps,
                     options.clockStart,
                     options.readsPerTick,
                     options.tickCs,
                     options.arithmetic,
                     replay};
}

// Every output's file written, then all of them kept; else none.
bool FinishOutputs(OutputList& outputs, const RunEnd& end, OutputFiles& files, std::string& error) {
  bool written = true;
  for (auto& output : outputs) written = output->Finish(end, error) && written;
  if (!written && error.empty() && files.Failed() != nullptr) error = files.Failed()->error();
  if (written && files.Complete(error)) return true;
  files.Discard();
  return false;
}

}  // namespace

RecordResult Record(const Options& options, const host::LoadedRun* loaded) {
  RecordResult result;
  OutputFiles files;
  OutputList outputs;
  result.exitCode = OpenOutputs(options, files, outputs, result.error);
  if (result.exitCode != kExitDone) return result;

  std::optional<host::Replay> replay;
  if (loaded != nullptr) replay.emplace(host::ReplayOf(loaded->run));
  const bool stopAtPicture = loaded != nullptr && !options.stepsGiven;
  RunScreen screen;
  WalkRun run(SettingsFor(options, replay ? &*replay : nullptr, stopAtPicture), screen);
  std::optional<RunTally> tally;
  if (!options.statsPath.empty() || !options.heatmapPath.empty()) {
    tally.emplace(!options.heatmapPath.empty());
    run.clock().set_tally(&*tally);
  }
  std::optional<ReplayStop> stop;
  if (stopAtPicture)
    stop.emplace(loaded->run.plots, run.clock(), run.surface(), tally ? &*tally : nullptr);
  std::optional<PlotLimit> limit;
  if (options.plotLimit != kNoPlotLimit) limit.emplace(options.plotLimit);
  if (!screen.Begin(run, stop ? &*stop : nullptr, outputs, limit ? &*limit : nullptr,
                    result.error)) {
    files.Discard();
    result.exitCode = kExitCannotWrite;
    return result;
  }

  result.exitCode = run.Run();
  result.console = run.host().console();
  run.surface().set_observer(nullptr);
  // The picture is the raster at the stop; the counts are those of the statements made by then.
  if (stop && stop->picture()) {
    std::string& error = result.error;
    error = host::CheckAtPicture(*loaded, stop->readsAtPicture(), *stop->picture());
    if (!error.empty()) {
      error = "--run: '" + host::Shown(options.runPath) + "': " + error;
      files.Discard();
      result.console.clear();  // the refused run showed nothing
      result.exitCode = kExitBadArguments;
      return result;
    }
    run.surface().raster() = *stop->picture();
  }
  RunEnd end{run.surface().raster()};
  end.plots = screen.Plots();
  end.tally = stop && stop->tallyAtStop() ? &*stop->tallyAtStop() : tally ? &*tally : nullptr;
  end.reads = stop && stop->readsAtStop() ? *stop->readsAtStop() : run.clock().reads();
  if (!options.statsPath.empty()) {
    end.distinctReadings =
        replay ? host::DistinctReadings(*replay, end.reads)
               : host::DistinctReadings(options.readsPerTick, options.tickCs, end.reads);
  }
  if (!FinishOutputs(outputs, end, files, result.error)) result.exitCode = kExitCannotWrite;
  return result;
}

}  // namespace morvane::record
