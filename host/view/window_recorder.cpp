/*
 * Drives one video recording at a time, held by a pointer that is reset when the recording is
 * stopped or fails. Toggle starts or finishes it, Refresh offers it the current raster, and End
 * finishes it if it is still going. Failures in all three go through Failed, which drops the
 * recording, so a later Toggle starts afresh. Without video support the same methods are stubs,
 * and callers need no conditional code.
 */
#include "host/view/window_recorder.h"

#include <cstdio>
#include <ctime>

#include "host/view/screenshot.h"
#if MORVANE_VIDEO
#include "host/video/video_recording.h"
#endif

namespace morvane::host {

#if MORVANE_VIDEO

// Defined here because the header only declares VideoRecording, and unique_ptr needs the complete
// type to delete it.
WindowRecorder::WindowRecorder() = default;
WindowRecorder::~WindowRecorder() = default;

bool WindowRecorder::recording() const {
  return recording_ != nullptr && recording_->recording();
}

std::string WindowRecorder::Failed(const std::string& why) {
  std::string status = "recording failed: " + why;  // before `why`, the recording's, goes with it
  std::fprintf(stderr, "morvane: %s\n", status.c_str());
  recording_.reset();
  return status;
}

std::string WindowRecorder::Toggle(const display::Raster& raster,
                                   std::chrono::steady_clock::time_point now) {
  if (recording()) {
    if (!recording_->Stop(raster, now)) return Failed(recording_->error());
    // Builds the line while the recording, which holds the path, still exists.
    const std::string saved = "saved " + recording_->path();
    recording_.reset();
    return saved;
  }
  recording_ = std::make_unique<VideoRecording>();
  if (!recording_->Start(FindPicturesFolder(), ScreenshotStemNow(), now)) {
    return Failed(recording_->error());
  }
  return "";
}

bool WindowRecorder::Refresh(const display::Raster& raster, std::string& status) {
  if (!recording()) return true;
  // A failure is reported once: Failed empties the pointer, so the next call returns true at the
  // check above.
  if (recording_->Offer(raster, VideoRecording::Clock::now())) return true;
  status = Failed(recording_->error());
  return false;
}

// On success `status` is left untouched.
bool WindowRecorder::End(const display::Raster& raster, std::string& status) {
  if (!recording()) return true;
  if (!recording_->Stop(raster, VideoRecording::Clock::now())) {
    status = Failed(recording_->error());
    return false;
  }
  recording_.reset();
  return true;
}

#else  // a build without FFmpeg's libraries

// Completes the type for the unique_ptr's destructor; the pointer stays null in this build.
class VideoRecording {};
WindowRecorder::WindowRecorder() = default;
WindowRecorder::~WindowRecorder() = default;
bool WindowRecorder::recording() const {
  return false;
}
std::string WindowRecorder::Failed(const std::string& why) {
  std::fprintf(stderr, "morvane: recording failed: %s\n", why.c_str());
  return "recording failed: " + why;
}
std::string WindowRecorder::Toggle(const display::Raster&, std::chrono::steady_clock::time_point) {
  return Failed("this build has no video (it was built without FFmpeg)");
}
bool WindowRecorder::Refresh(const display::Raster&, std::string&) {
  return true;
}
bool WindowRecorder::End(const display::Raster&, std::string&) {
  return true;
}

#endif

}  // namespace morvane::host
