// The trace, the PNG, the GIF, the statistics and the heatmap as outputs of a run.
#include <optional>

#include "app/record/frame_sampler.h"
#include "app/record/heatmap.h"
#include "app/record/record.h"
#include "app/record/run_output.h"
#include "app/record/stats_file.h"
#include "app/record/trace_writer.h"
#include "host/image/gif_file.h"
#include "host/image/png_file.h"

namespace morvane::record {
namespace {

// An encoding failure is reported before anything is written to `out`. An error that is already
// set is kept, so the message is about the first output that failed.
bool WritePng(host::OutputFile& out, const host::IndexedImage& image, std::string& error) {
  std::vector<unsigned char> png;
  std::string why;
  if (!host::EncodePng(image, host::ScreenPalette(), png, why)) {
    if (error.empty()) error = "cannot write " + out.path() + ": " + why;
    return false;
  }
  return WriteBytes(out, png, error);
}

class TraceOutput : public RunOutput {
 public:
  explicit TraceOutput(host::OutputFile& file) : trace_(file) {}
  bool WantsPlots() const override { return true; }
  bool Plotted(std::uint16_t line, const display::PlotRecord& record) override {
    trace_.Add(line, record);
    // False makes RunScreen end the run at its next step, so a lost trace does not cost the rest
    // of the walk.
    return !trace_.failed();
  }
  // Leaves the error string alone on failure; FinishOutputs then takes the message from the file
  // that failed.
  bool Finish(const RunEnd&, std::string&) override { return trace_.Flush(); }

 private:
  TraceWriter trace_;
};

// The raster, and with --scale 4:3 also as the 4:3 display shows it.
class PngOutput : public RunOutput {
 public:
  PngOutput(host::OutputFile& file, host::OutputFile* scaled) : file_(file), scaled_(scaled) {}
  bool Finish(const RunEnd& end, std::string& error) override {
    const host::IndexedImage raster = host::RasterImage(end.picture);
    bool written = WritePng(file_, raster, error);
    if (scaled_ != nullptr) {
      // The call stands before `&& written`, so the scaled picture is attempted even when the
      // first one failed.
      written = WritePng(*scaled_, host::StretchRows(raster, 480), error) && written;
    }
    return written;
  }

 private:
  host::OutputFile& file_;
  // Null without --scale 4:3.
  host::OutputFile* scaled_;
};

// A frame every N plots, and the last one at the end.
class GifOutput : public RunOutput {
 public:
  // Milliseconds become hundredths: 20 gives 2, and the largest delay, 655350, gives 65535, which
  // still fits a GIF's 16 bits.
  GifOutput(host::OutputFile& file, const Options& options)
      : file_(file), plotsPerFrame_(options.frameEvery), delayCs_(options.frameMs / 10) {}
  bool Begin(const display::Raster& raster, std::string& error) override {
    if (!gif_.Begin(file_, display::kColumns, display::kRows, host::ScreenPalette(),
                    static_cast<int>(delayCs_))) {
      if (error.empty()) error = file_.error();
      return false;
    }
    // The sampler needs the raster, so it cannot exist before this. Begin must therefore succeed
    // before Plotted, Spent or Finish is called, as they use the sampler without testing for it.
    sampler_.emplace(raster, gif_);
    return true;
  }
  bool WantsPlots() const override { return true; }
  bool Plotted(std::uint16_t, const display::PlotRecord& record) override {
    // Plots outside the viewport change no pixel, so the sampler hears only of the drawn ones.
    // They still count towards the frame interval, which runs on the plot budget.
    if (record.drawn) sampler_->Touched(record.column, record.row);
    return true;
  }
  std::uint64_t First() override { return plotsPerFrame_; }
  std::uint64_t Spent() override {
    // RunScreen asks Lost right after Spent, so a failed frame is remembered here for that
    // question.
    lost_ = !sampler_->Sample();
    return plotsPerFrame_;
  }
  bool Lost() const override { return lost_; }
  // A run whose length is a multiple of the interval already has its last frame from Spent. With a
  // frame every 500 plots, a run of 1200 gets frames at 500 and 1000 and a last one here, while a
  // run of 1000 gets no second copy.
  bool Finish(const RunEnd& end, std::string& error) override {
    // The last frame shows the raster as the run left it.
    bool written = end.plots % plotsPerFrame_ == 0 || sampler_->Sample();
    // End is called first, so the GIF is closed off even when the last frame failed.
    written = gif_.End() && written;
    if (!written && error.empty()) {
      // If the file itself is fine the failure came from the GIF writer, so its message is used
      // and the path added.
      error = file_.ok() ? "cannot write " + file_.path() + ": " + gif_.error() : file_.error();
    }
    return written;
  }

 private:
  host::OutputFile& file_;
  std::uint64_t plotsPerFrame_;
  std::uint32_t delayCs_;
  host::GifWriter gif_;
  std::optional<FrameSampler> sampler_;
  bool lost_ = false;
};

// Finish reads the tally through a pointer, so the run must have kept one; Record does so whenever
// --stats or --heatmap is given.
class StatsOutput : public RunOutput {
 public:
  explicit StatsOutput(host::OutputFile& file) : file_(file) {}
  bool Finish(const RunEnd& end, std::string& error) override {
    const std::string json = StatsJson(*end.tally, ClockCounts{end.reads, end.distinctReadings});
    return WriteBytes(file_, std::vector<unsigned char>(json.begin(), json.end()), error);
  }

 private:
  host::OutputFile& file_;
};

// Needs the tally's head counts as well, which Record asks for only when a heatmap path is set.
class HeatmapOutput : public RunOutput {
 public:
  explicit HeatmapOutput(host::OutputFile& file) : file_(file) {}
  bool Finish(const RunEnd& end, std::string& error) override {
    std::vector<unsigned char> png;
    std::string why;
    if (!host::EncodePng(HeatmapImage(end.tally->heads()), png, why)) {
      if (error.empty()) error = "cannot write " + file_.path() + ": " + why;
      return false;
    }
    return WriteBytes(file_, png, error);
  }

 private:
  host::OutputFile& file_;
};

}  // namespace

// Opens every file before making the outputs, so a path that cannot be opened is reported before
// the walk begins. The outputs keep references to files held by `files`, which must outlive them;
// Record declares it first for that reason.
int OpenOutputs(const Options& options, OutputFiles& files, OutputList& outputs,
                std::string& error) {
  // Null means either that no video was asked for or that it failed, and only the error string
  // tells the two apart. It is tested before the other files are opened because a video failure
  // has its own exit code, that of bad arguments.
  if (std::unique_ptr<RunOutput> video = VideoOutput(options, files, error)) {
    outputs.push_back(std::move(video));
  }
  if (!error.empty()) return kExitBadArguments;
  host::OutputFile* trace = files.Open(options.tracePath, error);
  host::OutputFile* png = files.Open(options.pngPath, error);
  host::OutputFile* scaled =
      options.scale4x3 ? files.Open(ScaledPath(options.pngPath), error) : nullptr;
  host::OutputFile* gif = files.Open(options.gifPath, error);
  host::OutputFile* stats = files.Open(options.statsPath, error);
  host::OutputFile* heatmap = files.Open(options.heatmapPath, error);
  // One test serves all the Open calls above, as they share the error string.
  if (!error.empty()) return kExitCannotWrite;
  // The order of these lines is the order in which RunScreen calls the outputs and FinishOutputs
  // finishes them.
  if (trace != nullptr) outputs.push_back(std::make_unique<TraceOutput>(*trace));
  if (png != nullptr) outputs.push_back(std::make_unique<PngOutput>(*png, scaled));
  if (gif != nullptr) outputs.push_back(std::make_unique<GifOutput>(*gif, options));
  if (stats != nullptr) outputs.push_back(std::make_unique<StatsOutput>(*stats));
  if (heatmap != nullptr) outputs.push_back(std::make_unique<HeatmapOutput>(*heatmap));
  return kExitDone;
}

}  // namespace morvane::record
