// The window's video recording (Ctrl+Alt+F5): what the window shows, at its pace, as an MP4 file in
// the pictures folder beside the screenshots, named as they are; the outcome as a line for the
// title, failures also on standard error.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "display/surface.h"

namespace morvane::host {

class VideoRecording;

class WindowRecorder {
 public:
  WindowRecorder();
  ~WindowRecorder();
  WindowRecorder(const WindowRecorder&) = delete;
  WindowRecorder& operator=(const WindowRecorder&) = delete;

  // Starts a recording, or stops the one going: the title's line about it ("saved PATH",
  // "recording failed: why"; empty when one has started, which the title shows as recording).
  std::string Toggle(const display::Raster& raster, std::chrono::steady_clock::time_point now);
  // Each refresh while recording: the frames due. False with `status` set when it has failed,
  // and is over.
  bool Refresh(const display::Raster& raster, std::string& status);
  // At the end of the run: a recording still going is finished and kept; false with `status`
  // set when that fails.
  bool End(const display::Raster& raster, std::string& status);

  bool recording() const;

 private:
  std::string Failed(const std::string& why);
  std::unique_ptr<VideoRecording> recording_;
};

}  // namespace morvane::host
