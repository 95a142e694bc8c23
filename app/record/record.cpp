#include "app/record/record.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/record/frame_sampler.h"
#include "app/record/heatmap.h"
#include "app/record/run_tally.h"
#include "app/record/stats_file.h"
#include "app/record/trace_writer.h"
#include "app/record/walk_run.h"
#include "host/image/gif_file.h"
#include "host/image/output_file.h"
#include "host/image/png_file.h"

namespace morvane::record {
namespace {

// What happens at given plot counts: a GIF frame every N plots, and in a replay the stop after the
// picture's plots. The surface's plot budget runs to the next of them.
class RecordScreen : public OffScreen {
 public:
  // `plotsPerFrame` 0: no frames. The stop's plot count, if any, is set by StopAt.
  explicit RecordScreen(std::uint64_t plotsPerFrame)
      : plotsPerFrame_(plotsPerFrame), nextFrame_(plotsPerFrame) {}
  void Attach(FrameSampler* sampler, RecordClock* clock, display::Surface* surface) {
    sampler_ = sampler;
    clock_ = clock;
    surface_ = surface;
  }
  // After `plots` plots the raster is kept as it is then and the break key pressed; at the plot
  // after, the tally (if any) and the clock's reads are kept as they are before that plot's
  // statement is noted.
  void StopAt(std::uint64_t plots, const RunTally* tally) {
    stopAt_ = plots;
    tally_ = tally;
    if (plots == 0) picture_ = host::RasterImage(surface_->raster());
  }
  // The plots until the first event.
  std::uint64_t FirstBudget() { return Budget(); }

  std::uint64_t PlotBudgetSpent() override {
    plots_ = next_;
    if (sampler_ != nullptr && plots_ == nextFrame_) {
      if (plots_ <= stopAt_ && !sampler_->Sample()) clock_->EndSoon();
      nextFrame_ += plotsPerFrame_;
    }
    if (plots_ == stopAt_) {
      picture_ = host::RasterImage(surface_->raster());
      clock_->Break();
    } else if (plots_ == stopAt_ + 1) {
      if (tally_ != nullptr) tallyAtStop_.emplace(*tally_);
      readsAtStop_ = clock_->reads();
      if (stopAt_ == 0) clock_->Break();
    }
    return Budget();
  }

  // The raster as it was at the stop, if the run reached it.
  const std::optional<host::IndexedImage>& picture() const { return picture_; }
  // The tally and the reads at the stop, when plots followed it.
  const std::optional<RunTally>& tallyAtStop() const { return tallyAtStop_; }
  std::optional<std::uint64_t> readsAtStop() const { return readsAtStop_; }
  // Plots past the stop are not the picture's.
  bool PastStop(std::uint64_t plots) const { return plots > stopAt_; }

 private:
  std::uint64_t Budget() {
    std::uint64_t next = kUnlimitedPlots;
    if (sampler_ != nullptr && nextFrame_ <= stopAt_) next = nextFrame_;
    if (stopAt_ != kUnlimitedPlots) {
      if (stopAt_ > plots_) {
        next = std::min(next, stopAt_);
      } else if (stopAt_ + 1 > plots_) {
        next = std::min(next, stopAt_ + 1);
      }
    }
    if (next == kUnlimitedPlots) return kUnlimitedPlots;
    next_ = next;
    return next - plots_;
  }

  std::uint64_t plotsPerFrame_;
  std::uint64_t nextFrame_;
  std::uint64_t stopAt_ = kUnlimitedPlots;
  std::uint64_t plots_ = 0;
  std::uint64_t next_ = 0;
  FrameSampler* sampler_ = nullptr;
  RecordClock* clock_ = nullptr;
  display::Surface* surface_ = nullptr;
  const RunTally* tally_ = nullptr;
  std::optional<host::IndexedImage> picture_;
  std::optional<RunTally> tallyAtStop_;
  std::optional<std::uint64_t> readsAtStop_;
};

// Every plot goes to the trace and to the GIF's record of touched pixels.
class RunObserver : public display::PlotObserver {
 public:
  RunObserver(const frame::StatementChecker& checker, RecordClock& clock, TraceWriter* trace,
              FrameSampler* sampler, const RecordScreen& screen)
      : checker_(checker), clock_(clock), trace_(trace), sampler_(sampler), screen_(screen) {}

  void Plotted(const display::PlotRecord& record) override {
    if (screen_.PastStop(plots_ + 1)) return;
    ++plots_;
    if (trace_ != nullptr) {
      trace_->Add(checker_.line(), record);
      if (trace_->failed()) [[unlikely]]
        clock_.EndSoon();  // the file is lost: end the run at the next step
    }
    if (sampler_ != nullptr && record.drawn) sampler_->Touched(record.column, record.row);
  }
  std::uint64_t plots() const { return plots_; }

 private:
  const frame::StatementChecker& checker_;
  RecordClock& clock_;
  TraceWriter* trace_;
  FrameSampler* sampler_;
  const RecordScreen& screen_;
  std::uint64_t plots_ = 0;
};

struct Outputs {
  std::vector<std::unique_ptr<host::OutputFile>> files;

  host::OutputFile* Open(const std::string& path, std::string& error) {
    if (path.empty()) return nullptr;
    auto file = std::make_unique<host::OutputFile>();
    if (!file->Open(path)) {
      if (error.empty()) error = file->error();
      return nullptr;
    }
    files.push_back(std::move(file));
    return files.back().get();
  }
  // Finishes every file, then renames them all; on the first failure the rest are removed.
  bool Complete(std::string& error) {
    for (auto& file : files) {
      if (!file->Finish()) return Abandon(*file, error);
    }
    for (auto& file : files) {
      if (!file->Commit()) return Abandon(*file, error);
    }
    return true;
  }
  bool Abandon(const host::OutputFile& failed, std::string& error) {
    if (error.empty()) error = failed.error();
    for (auto& file : files) file->Discard();
    return false;
  }
};

bool WriteBytes(host::OutputFile& out, const void* data, std::size_t size, std::string& error) {
  if (out.Write(data, size)) return true;
  error = out.error();
  return false;
}

bool WritePng(host::OutputFile& out, const host::IndexedImage& image, std::string& error) {
  std::vector<unsigned char> png;
  std::string why;
  if (!host::EncodePng(image, host::ScreenPalette(), png, why)) {
    error = "cannot write " + out.path() + ": " + why;
    return false;
  }
  return WriteBytes(out, png.data(), png.size(), error);
}

bool WriteHeatmap(host::OutputFile& out, const HeadCounts& heads, std::string& error) {
  std::vector<unsigned char> png;
  std::string why;
  if (!host::EncodePng(HeatmapImage(heads), png, why)) {
    error = "cannot write " + out.path() + ": " + why;
    return false;
  }
  return WriteBytes(out, png.data(), png.size(), error);
}

}  // namespace

RecordResult Record(const Options& options, const host::RunRecord* replayed) {
  RecordResult result;
  Outputs outputs;
  std::string& error = result.error;
  host::OutputFile* traceFile = outputs.Open(options.tracePath, error);
  host::OutputFile* pngFile = outputs.Open(options.pngPath, error);
  host::OutputFile* scaledFile =
      options.scale4x3 ? outputs.Open(ScaledPath(options.pngPath), error) : nullptr;
  host::OutputFile* gifFile = outputs.Open(options.gifPath, error);
  host::OutputFile* statsFile = outputs.Open(options.statsPath, error);
  host::OutputFile* heatmapFile = outputs.Open(options.heatmapPath, error);
  if (!error.empty()) {
    result.exitCode = kExitCannotWrite;
    return result;
  }

  std::optional<Replay> replay;
  if (replayed != nullptr) replay.emplace(ReplayOf(*replayed));
  RunSettings settings{options.steps,  options.clockStart, options.readsPerTick,
                       options.tickCs, options.arithmetic, replay ? &*replay : nullptr};
  // A replay without --steps runs until its picture's plots are made.
  const bool stopAtPlots = replayed != nullptr && !options.stepsGiven;
  if (stopAtPlots) settings.steps = ~std::uint64_t{0};
  RecordScreen screen(options.frameEvery);
  WalkRun run(settings, screen);

  std::optional<TraceWriter> trace;
  if (traceFile != nullptr) trace.emplace(*traceFile);
  host::GifWriter gif;
  std::optional<FrameSampler> sampler;
  if (gifFile != nullptr) {
    if (!gif.Begin(*gifFile, display::kColumns, display::kRows, host::ScreenPalette(),
                   static_cast<int>(options.frameMs / 10))) {
      outputs.Abandon(*gifFile, error);
      result.exitCode = kExitCannotWrite;
      return result;
    }
    sampler.emplace(run.surface().raster(), gif);
  }
  std::optional<RunTally> tally;
  if (statsFile != nullptr || heatmapFile != nullptr) {
    tally.emplace(heatmapFile != nullptr);
    run.clock().set_tally(&*tally);
  }
  screen.Attach(sampler ? &*sampler : nullptr, &run.clock(), &run.surface());
  if (stopAtPlots) screen.StopAt(replayed->plots, tally ? &*tally : nullptr);
  run.surface().set_plot_budget(screen.FirstBudget());
  RunObserver observer(run.checker(), run.clock(), trace ? &*trace : nullptr,
                       sampler ? &*sampler : nullptr, screen);
  if (trace || sampler) run.surface().set_observer(&observer);

  result.exitCode = run.Run();
  result.console = run.host().console();
  run.surface().set_observer(nullptr);
  // The picture is the raster at the stop; the counts are those of the statements made by then.
  if (screen.picture()) {
    const host::IndexedImage& picture = *screen.picture();
    for (int row = 0; row < picture.height; ++row) {
      for (int column = 0; column < picture.width; ++column)
        run.surface().raster().Set(column, row, display::ColourIndex{picture.at(column, row)});
    }
  }
  const RunTally* counted = screen.tallyAtStop() ? &*screen.tallyAtStop()
                            : tally              ? &*tally
                                                 : nullptr;
  const std::uint64_t reads = screen.readsAtStop().value_or(run.clock().reads());

  bool written = true;
  if (trace) written = trace->Flush();
  if (sampler) {
    // The last frame shows the raster as the run left it.
    if (observer.plots() % options.frameEvery != 0) written = sampler->Sample() && written;
    written = gif.End() && written;
    if (!written && error.empty()) {
      error =
          gifFile->ok() ? "cannot write " + gifFile->path() + ": " + gif.error() : gifFile->error();
    }
  }
  if (statsFile != nullptr) {
    const ClockCounts clock{reads,
                            replay ? DistinctReadings(*replay, reads)
                                   : DistinctReadings(options.readsPerTick, options.tickCs, reads)};
    const std::string json = StatsJson(*counted, clock);
    written = WriteBytes(*statsFile, json.data(), json.size(), error) && written;
  }
  if (heatmapFile != nullptr)
    written = WriteHeatmap(*heatmapFile, counted->heads(), error) && written;
  if (pngFile != nullptr) {
    const host::IndexedImage raster = host::RasterImage(run.surface().raster());
    written = WritePng(*pngFile, raster, error) && written;
    if (scaledFile != nullptr) {
      written = WritePng(*scaledFile, host::StretchRows(raster, 480), error) && written;
    }
  }
  if (!written && error.empty()) {
    for (const auto& file : outputs.files) {
      if (!file->ok()) {
        error = file->error();
        break;
      }
    }
  }
  if (!written || !outputs.Complete(error)) {
    for (auto& file : outputs.files) file->Discard();
    result.exitCode = kExitCannotWrite;
  }
  return result;
}

}  // namespace morvane::record
