// A recording of what the window shows, as an MP4 file: a frame every 1/60 s by the clock, each
// the raster as it stands then in the window's sharp 4:3 picture at 1440 x 1080. The frames are
// scaled and encoded on a thread of the recording's own, so that neither the window nor the walk
// waits for the encoder; none is dropped or doubled, so the frames are the recording's duration
// times 60.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/surface.h"
#include "host/image/output_file.h"

namespace morvane::host {

class VideoRecording {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFps = 60;
  static constexpr int kWidth = 1440;
  static constexpr int kHeight = 1080;

  VideoRecording();
  VideoRecording(const VideoRecording&) = delete;
  VideoRecording& operator=(const VideoRecording&) = delete;
  // A recording still going is finished and kept.
  ~VideoRecording();

  // Starts a recording to be named STEM.mp4 in `folder` (STEM-2.mp4 and so on when the name is
  // taken), with its first frame at `now`. False with error() set (without the video plugin, the
  // line that says which package brings it).
  bool Start(const std::string& folder, const std::string& stem, Clock::time_point now);
  // Takes the frames due by `now` from `raster`. False once the recording has failed (a write
  // failed): it is over then, nothing is kept, and error() says why.
  bool Offer(const display::Raster& raster, Clock::time_point now);
  // Takes the frames due by `now`, finishes the file and names it. False with error() set, and
  // nothing kept.
  bool Stop(const display::Raster& raster, Clock::time_point now);

  bool recording() const { return worker_.joinable(); }
  // The file written by the last Stop.
  const std::string& path() const { return path_; }
  std::int64_t frames() const { return framesTaken_; }
  // "cannot write PATH: reason", or empty.
  const std::string& error() const { return error_; }

 private:
  using Snapshot = std::vector<display::ColourIndex>;
  struct Encoding;

  void Encode();
  bool Finish();

  std::unique_ptr<Encoding> encoding_;
  std::thread worker_;
  std::string folder_;
  std::string stem_;
  std::string path_;
  std::string error_;
  Clock::time_point start_{};
  std::int64_t framesTaken_ = 0;

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Snapshot> queue_;
  bool ending_ = false;
  bool failed_ = false;
};

}  // namespace morvane::host
