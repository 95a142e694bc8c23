// The video's frames: when each is due at the window's pace, and the frames themselves.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "host/image/output_file.h"
#include "host/video/video_encoder.h"
#include "host/video/video_picture.h"
#include "host/view/pace.h"

namespace morvane::record {

// The window's pace schedule on a clock of the video's own: the walk takes no time, so each batch
// of points is plotted at the instant the schedule has it due, and frame k (at k / fps seconds)
// shows every batch begun by then.
class VideoPacing {
 public:
  VideoPacing(std::uint64_t pointsPerSecond, std::uint32_t fps)
      : pointsPerSecond_(pointsPerSecond), fps_(fps) {}

  // The first batch, plotted at 0 s.
  std::uint64_t FirstBudget() { return schedule_.FirstBudgetAt(pointsPerSecond_); }
  // A batch is plotted: the frames due before the next batch begins, which show the raster as it
  // is now, and the next batch.
  struct Step {
    std::uint64_t frames = 0;
    std::uint64_t budget = 0;
  };
  Step Spent();

 private:
  double FrameMs(std::uint64_t frame) const {
    return 1000.0 * static_cast<double>(frame) / static_cast<double>(fps_);
  }

  host::PaceSchedule schedule_;
  std::uint64_t pointsPerSecond_;
  std::uint32_t fps_;
  double nowMs_ = 0.0;  // when the batch being plotted began
  std::uint64_t nextFrame_ = 0;
};

struct VideoRequest {
  host::VideoSettings settings;
  std::uint64_t pointsPerSecond = 0;
};

// The frames of a run, encoded as they fall due.
class VideoFrames {
 public:
  VideoFrames(const display::Raster& raster, const VideoRequest& request);

  bool Begin(host::OutputFile& out) { return encoder_.Begin(out, settings_); }
  std::uint64_t FirstBudget();
  // False when a frame could not be written.
  bool Spent(std::uint64_t& budget);
  // The run is over after `plots` plots: the last frame, unless one already shows them all, and
  // the file's end.
  bool End(std::uint64_t plots);

  std::int64_t frames() const { return encoder_.frames(); }
  const std::string& error() const { return encoder_.error(); }

 private:
  bool AddFrames(std::uint64_t count);

  const display::Raster& raster_;
  host::VideoSettings settings_;
  VideoPacing pacing_;
  host::VideoPicture picture_;
  host::VideoEncoder encoder_;
  std::uint64_t lastBudget_ = 0;
  std::uint64_t plotted_ = 0;  // the batches spent so far
  std::uint64_t shown_ = 0;    // the plots the last frame shows
};

}  // namespace morvane::record
