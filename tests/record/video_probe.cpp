// For the shell tests and benchmarks: what a video file holds, as one line:
// CODEC PIXELFORMAT WIDTHxHEIGHT FRAMES SECONDS (the container's duration).
#include <cstdio>

#include "tests/record/video_decode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: video_probe FILE\n");
    return 2;
  }
  morvane::record::testing::VideoInfo info;
  std::string error;
  if (!morvane::record::testing::DecodeVideo(argv[1], info, error)) {
    std::fprintf(stderr, "video_probe: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s %s %dx%d %d %.4f\n", info.codec.c_str(), info.pixelFormat.c_str(), info.width,
              info.height, info.frames, info.durationSeconds);
  return 0;
}
