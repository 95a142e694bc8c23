#include "app/record/record.h"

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

// A GIF frame whenever the surface's plot budget is spent.
class SamplingScreen : public OffScreen {
 public:
  explicit SamplingScreen(std::uint64_t plotsPerFrame) : plotsPerFrame_(plotsPerFrame) {}
  std::uint64_t PlotBudgetSpent() override {
    if (sampler_ != nullptr && !sampler_->Sample() && clock_ != nullptr) clock_->EndSoon();
    return plotsPerFrame_;
  }
  void Attach(FrameSampler* sampler, RecordClock* clock) {
    sampler_ = sampler;
    clock_ = clock;
  }

 private:
  std::uint64_t plotsPerFrame_;
  FrameSampler* sampler_ = nullptr;
  RecordClock* clock_ = nullptr;
};

// Every plot goes to the trace and to the GIF's record of touched pixels.
class RunObserver : public display::PlotObserver {
 public:
  RunObserver(const frame::StatementChecker& checker, RecordClock& clock, TraceWriter* trace,
              FrameSampler* sampler)
      : checker_(checker), clock_(clock), trace_(trace), sampler_(sampler) {}

  void Plotted(const display::PlotRecord& record) override {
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

RecordResult Record(const Options& options) {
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

  const RunSettings settings{options.steps, options.clockStart, options.readsPerTick,
                             options.tickCs, options.arithmetic};
  SamplingScreen screen(options.frameEvery);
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
    screen.Attach(&*sampler, &run.clock());
    run.surface().set_plot_budget(options.frameEvery);
  }
  std::optional<RunTally> tally;
  if (statsFile != nullptr || heatmapFile != nullptr) {
    tally.emplace(heatmapFile != nullptr);
    run.clock().set_tally(&*tally);
  }
  RunObserver observer(run.checker(), run.clock(), trace ? &*trace : nullptr,
                       sampler ? &*sampler : nullptr);
  if (trace || sampler) run.surface().set_observer(&observer);

  result.exitCode = run.Run();
  result.console = run.host().console();
  run.surface().set_observer(nullptr);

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
    const ClockCounts clock{
        run.clock().reads(),
        DistinctReadings(options.readsPerTick, options.tickCs, run.clock().reads())};
    const std::string json = StatsJson(*tally, clock);
    written = WriteBytes(*statsFile, json.data(), json.size(), error) && written;
  }
  if (heatmapFile != nullptr)
    written = WriteHeatmap(*heatmapFile, tally->heads(), error) && written;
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
