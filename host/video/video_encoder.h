// Video files, through the video plugin (video_plugin.h). The encoded bytes go to an OutputFile,
// so a video is written whole or not at all like every other file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/image/output_file.h"
#include "host/video/video_format.h"
#include "host/view/layout.h"

namespace morvane::host {

struct VideoSettings {
  VideoFormat format = VideoFormat::kMp4;
  int width = 1440;
  int height = 1080;
  int fps = 60;
  int aspectWidth = 1;  // the sample (pixel) aspect ratio
  int aspectHeight = 1;
};

class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Opens the encoder and writes the file's header to `out`. False with error() set: the
  // plugin's line (VideoUnavailable) when there is no plugin.
  bool Begin(OutputFile& out, const VideoSettings& settings);
  // One frame of `pixels` (0x00RRGGBB, width a row, height rows); `changed` is where it differs
  // from the frame before (everything for the first). False with error() set.
  bool AddFrame(const std::uint32_t* pixels, const OutputRect& changed);
  // Drains the encoder and writes the file's end; the caller then finishes and commits `out`.
  bool End();

  std::int64_t frames() const { return frames_; }
  // "cannot write PATH: reason", or empty.
  const std::string& error() const { return error_; }

 private:
  struct State;
  bool Fail(const std::string& why);

  std::unique_ptr<State> state_;
  OutputFile* out_ = nullptr;
  std::int64_t frames_ = 0;
  std::string error_;
};

}  // namespace morvane::host
