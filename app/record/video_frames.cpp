/*
 * Turns a run into video frames on a timeline of the video's own, not the machine's clock.
 * VideoOutputFile receives the calls of the run: Begin builds the frames over the raster, First
 * and Spent hand out budgets of plots, and Finish closes the file. After each budget VideoPacing
 * counts the frames due before the next one, and VideoFrames encodes the raster that many times.
 * Begin has to come first, since First, Spent and Finish use what it builds.
 */
#include "app/record/video_frames.h"

#include <optional>

#include "app/record/run_output.h"
#include "host/video/video_plugin.h"

namespace morvane::record {

VideoPacing::Step VideoPacing::Spent() {
  const host::PaceSchedule::Due due = schedule_.SpentAt(pointsPerSecond_, nowMs_);
  nowMs_ += due.waitMs;
  Step step{0, due.budget};
  // A frame due exactly when the next batch begins is left for that batch. At 50 fps, with nowMs_
  // moving from 0 to 40, frames 0 and 1 (0 and 20 ms) count, and frame 2 at 40 ms waits.
  while (FrameMs(nextFrame_) < nowMs_) {
    ++nextFrame_;
    ++step.frames;
  }
  return step;
}

VideoFrames::VideoFrames(const display::Raster& raster, const VideoRequest& request)
    : raster_(raster),
      settings_(request.settings),
      pacing_(request.pointsPerSecond, static_cast<std::uint32_t>(request.settings.fps)),
      picture_(request.settings.width, request.settings.height) {}

std::uint64_t VideoFrames::FirstBudget() {
  lastBudget_ = pacing_.FirstBudget();
  return lastBudget_;
}

bool VideoFrames::AddFrames(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    const host::OutputRect changed = picture_.Update(raster_);
    if (!encoder_.AddFrame(picture_.pixels(), changed)) return false;
  }
  if (count != 0) shown_ = plotted_;
  return true;
}

bool VideoFrames::Spent(std::uint64_t& budget) {
  // Counts the batch just drawn before its size is overwritten by the next budget.
  plotted_ += lastBudget_;
  const VideoPacing::Step step = pacing_.Spent();
  lastBudget_ = budget = step.budget;
  return AddFrames(step.frames);
}

bool VideoFrames::End(std::uint64_t plots) {
  // The run can stop partway through a batch, which the sum of spent budgets leaves out.
  plotted_ = plots;
  // Even a run without plots gets one frame; shown_ and plots are both 0 there, so the comparison
  // alone would skip it.
  if (encoder_.frames() == 0 || shown_ != plots) {
    if (!AddFrames(1)) return false;
  }
  return encoder_.End();
}

}  // namespace morvane::record

namespace morvane::record {
namespace {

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

// The video's frames as the window's pace has them due.
class VideoOutputFile : public RunOutput {
 public:
  VideoOutputFile(host::OutputFile& file, const Options& options)
      : file_(file), request_{VideoSettingsFor(options), options.pace} {}
  bool Begin(const display::Raster& raster, std::string& error) override {
    frames_.emplace(raster, request_);
    if (frames_->Begin(file_)) return true;
    if (error.empty()) error = frames_->error();
    return false;
  }
  std::uint64_t First() override { return frames_->FirstBudget(); }
  std::uint64_t Spent() override {
    std::uint64_t budget = 0;
    // The return value carries only the budget, so a failed frame is kept for Lost to report.
    lost_ = !frames_->Spent(budget);
    return budget;
  }
  bool Lost() const override { return lost_; }
  bool Finish(const RunEnd& end, std::string& error) override {
    if (frames_->End(end.plots)) return true;
    if (error.empty()) error = frames_->error();
    return false;
  }

 private:
  host::OutputFile& file_;
  VideoRequest request_;
  std::optional<VideoFrames> frames_;
  bool lost_ = false;
};

}  // namespace

std::unique_ptr<RunOutput> VideoOutput(const Options& options, OutputFiles& files,
                                       std::string& error) {
  if (options.videoPath.empty()) return nullptr;
  // Without the video plugin, --video is a bad argument, as on a build without video.
  if (std::string why = host::VideoUnavailable(); !why.empty()) {
    error = "--video: " + why;
    return nullptr;
  }
  host::OutputFile* file = files.Open(options.videoPath, error);
  if (file == nullptr) return nullptr;
  return std::make_unique<VideoOutputFile>(*file, options);
}

}  // namespace morvane::record
