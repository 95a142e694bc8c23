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
#include "host/clock/run_check.h"
#include "host/clock/shown.h"
#include "host/image/gif_file.h"
#include "host/image/output_file.h"
#include "host/image/png_file.h"
#if MORVANE_VIDEO
#include "app/record/video_frames.h"
#include "host/video/video_plugin.h"
#endif

namespace morvane::record {
namespace {

constexpr std::uint64_t kUnlimitedPlots = display::Screen::kUnlimitedPlots;

// What wants to be called after a number of plots: the GIF's frames, the video's pace, the end at
// a plot count.
class PlotTaker {
 public:
  virtual ~PlotTaker() = default;
  // The plots until the first call of Spent.
  virtual std::uint64_t First() = 0;
  // Those plots are made: the plots until the next call.
  virtual std::uint64_t Spent() = 0;
};

// The surface's plot budget is the nearest of its takers'; they are called in the order they
// were added.
class BudgetScreen : public OffScreen {
 public:
  void Add(PlotTaker& taker) { takers_.push_back(Taker{&taker, 0}); }
  // The first budget.
  std::uint64_t Start() {
    given_ = kUnlimitedPlots;
    for (Taker& t : takers_) {
      t.left = t.taker->First();
      given_ = std::min(given_, t.left);
    }
    return given_;
  }
  std::uint64_t PlotBudgetSpent() override {
    const std::uint64_t given = given_;
    spent_ += given;
    given_ = 0;  // until the takers have been called: one may end the run here
    std::uint64_t next = kUnlimitedPlots;
    for (Taker& t : takers_) {
      t.left -= given;
      if (t.left == 0) t.left = t.taker->Spent();
      next = std::min(next, t.left);
    }
    given_ = next;
    return next;
  }
  // Every plot so far, when the surface has `budgetLeft` of its budget left.
  std::uint64_t Plots(std::uint64_t budgetLeft) const { return spent_ + given_ - budgetLeft; }

 private:
  struct Taker {
    PlotTaker* taker;
    std::uint64_t left;
  };
  std::vector<Taker> takers_;
  std::uint64_t given_ = kUnlimitedPlots;
  std::uint64_t spent_ = 0;
};

// In a replay, the stop after the picture's plots: the raster is kept as it is then and the break
// key pressed; at the plot after, the tally (if any) and the clock's reads are kept as they are
// before that plot's statement is noted. Added before the frames' takers, which show nothing past
// the stop.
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

bool Passed(const ReplayStop* stop) {
  return stop != nullptr && stop->passed();
}

// A GIF frame every N plots.
class GifFrames : public PlotTaker {
 public:
  GifFrames(FrameSampler& sampler, RecordClock& clock, std::uint64_t plotsPerFrame,
            const ReplayStop* stop)
      : sampler_(sampler), clock_(clock), plotsPerFrame_(plotsPerFrame), stop_(stop) {}
  std::uint64_t First() override { return plotsPerFrame_; }
  std::uint64_t Spent() override {
    if (Passed(stop_)) return kUnlimitedPlots;
    if (!sampler_.Sample()) clock_.EndSoon();
    return plotsPerFrame_;
  }

 private:
  FrameSampler& sampler_;
  RecordClock& clock_;
  std::uint64_t plotsPerFrame_;
  const ReplayStop* stop_;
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

#if MORVANE_VIDEO
// The video's frames as the window's pace has them due.
class VideoTaker : public PlotTaker {
 public:
  VideoTaker(VideoFrames& frames, RecordClock& clock, const ReplayStop* stop)
      : frames_(frames), clock_(clock), stop_(stop) {}
  std::uint64_t First() override { return frames_.FirstBudget(); }
  std::uint64_t Spent() override {
    if (Passed(stop_)) return kUnlimitedPlots;
    std::uint64_t budget = 0;
    if (!frames_.Spent(budget)) clock_.EndSoon();  // the file is lost
    return budget;
  }

 private:
  VideoFrames& frames_;
  RecordClock& clock_;
  const ReplayStop* stop_;
};

host::VideoSettings VideoSettingsFor(const Options& options) {
  host::VideoSettings settings;
  host::VideoFormatFor(options.videoPath, settings.format);
  settings.width = options.videoWidth;
  settings.height = options.videoHeight;
  settings.fps = static_cast<int>(options.fps);
  if (host::RasterMultiple(settings.width, settings.height) != 0) {
    settings.aspectWidth = host::kSampleAspectWidth;
    settings.aspectHeight = host::kSampleAspectHeight;
  }
  return settings;
}
#endif

// Every plot goes to the trace and to the GIF's record of touched pixels.
class RunObserver : public display::PlotObserver {
 public:
  // Plots after the `stopAt`th are not the picture's.
  RunObserver(const frame::StatementChecker& checker, RecordClock& clock, TraceWriter* trace,
              FrameSampler* sampler, std::uint64_t stopAt)
      : checker_(checker), clock_(clock), trace_(trace), sampler_(sampler), stopAt_(stopAt) {}

  void Plotted(const display::PlotRecord& record) override {
    if (plots_ >= stopAt_) return;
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
  std::uint64_t stopAt_;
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

RecordResult Record(const Options& options, const host::LoadedRun* loaded) {
  const host::RunRecord* replayed = loaded != nullptr ? &loaded->run : nullptr;
  RecordResult result;
  Outputs outputs;
  std::string& error = result.error;
#if MORVANE_VIDEO
  // Without the video plugin, --video is a bad argument, as on a build without video.
  if (!options.videoPath.empty()) error = host::VideoUnavailable();
  if (!error.empty()) {
    error = "--video: " + error;
    result.exitCode = kExitBadArguments;
    return result;
  }
  // The video's file first: a path it cannot be written at is a bad argument, found before the
  // run.
  host::OutputFile* videoFile = outputs.Open(options.videoPath, error);
  if (!error.empty()) {
    result.exitCode = kExitBadArguments;
    return result;
  }
#endif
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

  std::optional<host::Replay> replay;
  if (replayed != nullptr) replay.emplace(host::ReplayOf(*replayed));
  RunSettings settings{options.steps,  options.clockStart, options.readsPerTick,
                       options.tickCs, options.arithmetic, replay ? &*replay : nullptr};
  // A replay without --steps runs until its picture's plots are made.
  const bool stopAtPlots = replayed != nullptr && !options.stepsGiven;
  if (stopAtPlots) settings.steps = ~std::uint64_t{0};
  BudgetScreen screen;
  WalkRun run(settings, screen);
  std::optional<RunTally> tally;
  if (statsFile != nullptr || heatmapFile != nullptr) {
    tally.emplace(heatmapFile != nullptr);
    run.clock().set_tally(&*tally);
  }
  std::optional<ReplayStop> stop;
  if (stopAtPlots) {
    stop.emplace(replayed->plots, run.clock(), run.surface(), tally ? &*tally : nullptr);
    screen.Add(*stop);  // first: the frames' takers after it see whether the stop is passed
  }
  const ReplayStop* stopped = stop ? &*stop : nullptr;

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
  std::optional<GifFrames> gifFrames;
  if (sampler) {
    gifFrames.emplace(*sampler, run.clock(), options.frameEvery, stopped);
    screen.Add(*gifFrames);
  }
#if MORVANE_VIDEO
  std::optional<VideoFrames> video;
  std::optional<VideoTaker> videoTaker;
  if (videoFile != nullptr) {
    video.emplace(run.surface().raster(), VideoRequest{VideoSettingsFor(options), options.pace});
    if (!video->Begin(*videoFile)) {
      error = video->error();
      outputs.Abandon(*videoFile, error);
      result.exitCode = kExitCannotWrite;
      return result;
    }
    videoTaker.emplace(*video, run.clock(), stopped);
    screen.Add(*videoTaker);
  }
#endif
  std::optional<PlotLimit> plotLimit;
  if (options.plotLimit != kNoPlotLimit) {
    plotLimit.emplace(options.plotLimit);
    screen.Add(*plotLimit);  // last: it ends the run
  }
  run.surface().set_plot_budget(screen.Start());
  RunObserver observer(run.checker(), run.clock(), trace ? &*trace : nullptr,
                       sampler ? &*sampler : nullptr, stop ? stop->stopAt() : kUnlimitedPlots);
  if (trace || sampler) run.surface().set_observer(&observer);

  result.exitCode = run.Run();
  result.console = run.host().console();
  run.surface().set_observer(nullptr);
  // The picture is the raster at the stop; the counts are those of the statements made by then.
  if (stop && stop->picture()) {
    error = host::CheckAtPicture(*loaded, stop->readsAtPicture(), *stop->picture());
    if (!error.empty()) {
      error = "--run: '" + host::Shown(options.runPath) + "': " + error;
      for (auto& file : outputs.files) file->Discard();
      result.console.clear();  // the refused run showed nothing
      result.exitCode = kExitBadArguments;
      return result;
    }
    run.surface().raster() = *stop->picture();
  }
  const RunTally* counted = stop && stop->tallyAtStop() ? &*stop->tallyAtStop()
                            : tally                     ? &*tally
                                                        : nullptr;
  const std::uint64_t reads =
      stop && stop->readsAtStop() ? *stop->readsAtStop() : run.clock().reads();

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
#if MORVANE_VIDEO
  if (video) {
    std::uint64_t plots = screen.Plots(run.surface().plot_budget());
    if (stop) plots = std::min(plots, stop->stopAt());
    if (!video->End(plots)) {
      written = false;
      if (error.empty()) error = video->error();
    }
  }
#endif
  if (statsFile != nullptr) {
    const ClockCounts clock{
        reads, replay ? host::DistinctReadings(*replay, reads)
                      : host::DistinctReadings(options.readsPerTick, options.tickCs, reads)};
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
