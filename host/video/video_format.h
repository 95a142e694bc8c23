// The kinds of video file, named by their extensions: H.264 in MP4 and VP9 in WebM (4:2:0, which
// every browser and phone plays), FFV1 in Matroska (lossless RGB).
#pragma once

#include <cctype>
#include <string>

namespace morvane::host {

enum class VideoFormat { kMp4, kWebm, kMkv };

// The format that the file name's extension (.mp4, .webm or .mkv, in any case) names; false for
// any other name, and for a hidden file's name that is only an extension (".mp4").
inline bool VideoFormatFor(const std::string& path, VideoFormat& format) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "mp4") {
    format = VideoFormat::kMp4;
  } else if (extension == "webm") {
    format = VideoFormat::kWebm;
  } else if (extension == "mkv") {
    format = VideoFormat::kMkv;
  } else {
    return false;
  }
  return true;
}

// 4:2:0 pictures have whole chroma pairs: an even width and height.
inline bool NeedsEvenSize(VideoFormat format) {
  return format != VideoFormat::kMkv;
}

}  // namespace morvane::host
