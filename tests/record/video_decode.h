// Reads a video back with libavformat and libavcodec: what its container says, and every frame as
// RGB pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvane::record::testing {

struct VideoInfo {
  std::string codec;        // "h264", "vp9", "ffv1"
  std::string pixelFormat;  // "yuv420p", "bgr0"
  std::string profile;      // "Constrained Baseline", "Profile 0", empty where none
  int width = 0;
  int height = 0;
  int aspectWidth = 0;  // the sample aspect ratio, 0:1 when the file names none
  int aspectHeight = 1;
  double durationSeconds = 0.0;  // the container's
  int frames = 0;                // decoded
};

// 0x00RRGGBB, width a row. For 4:2:0 frames each block's chroma is taken for its four pixels,
// through the BT.709 studio-range matrix the files are tagged with.
using FrameVisitor = std::function<void(int index, const std::vector<std::uint32_t>& pixels)>;

// False with `error` set when the file cannot be read or decoded.
bool DecodeVideo(const std::string& path, VideoInfo& info, std::string& error,
                 const FrameVisitor& visit = nullptr);

}  // namespace morvane::record::testing
