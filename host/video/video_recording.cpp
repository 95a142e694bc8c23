/*
 * Turns rasters offered at irregular moments into a steady stream of frames, with one thread
 * taking them and a worker encoding them. Start opens the file and the encoder before the worker
 * exists; Offer queues copies of the raster by the clock; Encode drains the queue; Finish joins
 * the worker, then ends and names the file. The queue and the two flags pass between the threads
 * under mutex_, while the worker has the Encoding to itself until the join. A joinable worker_ is
 * what marks a recording as going.
 */
#include "host/video/video_recording.h"

#include "host/video/video_encoder.h"
#include "host/video/video_picture.h"
#include "host/video/video_plugin.h"

namespace morvane::host {
namespace {

// Frames waiting for the encoder (a third of a megabyte each): it keeps up easily at 60 a
// second; when the machine stalls it, the window waits rather than lose a frame.
constexpr std::size_t kMostWaiting = 120;

}  // namespace

// The encoder is given the file in Begin, so it is declared after it and destroyed before it.
struct VideoRecording::Encoding {
  OutputFile file;
  VideoEncoder encoder;
  VideoPicture picture{kWidth, kHeight};
  display::Raster raster;
};

VideoRecording::VideoRecording() = default;

VideoRecording::~VideoRecording() {
  // Destroying a std::thread that is still joinable would terminate the program.
  if (recording()) Finish();
}

bool VideoRecording::Start(const std::string& folder, const std::string& stem,
                           Clock::time_point now) {
  if (recording()) return true;
  error_ = VideoUnavailable();
  path_.clear();
  if (!error_.empty()) return false;
  folder_ = folder;
  stem_ = stem;
  encoding_ = std::make_unique<Encoding>();
  const std::string first = folder + "/" + stem + ".mp4";
  VideoSettings settings;
  settings.format = VideoFormat::kMp4;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.fps = kFps;
  if (!encoding_->file.Open(first)) {
    error_ = encoding_->file.error();
    encoding_.reset();
    return false;
  }
  if (!encoding_->encoder.Begin(encoding_->file, settings)) {
    error_ = encoding_->encoder.error();
    encoding_.reset();
    return false;
  }
  start_ = now;
  framesTaken_ = 0;
  ending_ = false;
  failed_ = false;
  queue_.clear();
  // Started last: the fields above are set without the lock because no worker is running yet.
  worker_ = std::thread([this] { Encode(); });
  return true;
}

bool VideoRecording::Offer(const display::Raster& raster, Clock::time_point now) {
  if (!recording()) return false;
  // Frame k is due at k / 60 s.
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start_);
  // Counts the frames due so far, frame 0 included: at 50 ms, 50000 * 60 / 1000000 + 1 = 4. A late
  // call queues the same snapshot for each frame it missed.
  const std::int64_t due = elapsed.count() < 0 ? 0 : elapsed.count() * kFps / 1000000 + 1;
  if (due > framesTaken_) {
    Snapshot snapshot(static_cast<std::size_t>(display::kColumns) * display::kRows);
    for (int row = 0; row < display::kRows; ++row) {
      for (int column = 0; column < display::kColumns; ++column) {
        snapshot[static_cast<std::size_t>(row) * display::kColumns +
                 static_cast<std::size_t>(column)] = raster.At(column, row);
      }
    }
    std::unique_lock lock(mutex_);
    for (; framesTaken_ < due && !failed_; ++framesTaken_) {
      // Waiting on failed_ too matters: a worker that has failed takes nothing more, so room alone
      // might never come.
      room_.wait(lock, [this] { return queue_.size() < kMostWaiting || failed_; });
      queue_.push_back(snapshot);
      ready_.notify_one();
    }
  }
  bool failed = false;
  {
    const std::lock_guard lock(mutex_);
    failed = failed_;
  }
  // Called with the lock released, since Finish takes mutex_ itself and joins the worker.
  if (failed) Finish();
  return !failed;
}

bool VideoRecording::Stop(const display::Raster& raster, Clock::time_point now) {
  if (!recording()) return false;
  Offer(raster, now);
  // Offer may already have finished a failed recording, and Finish must not run twice.
  return recording() ? Finish() : false;
}

void VideoRecording::Encode() {
  Encoding& e = *encoding_;
  for (;;) {
    Snapshot snapshot;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || ending_; });
      // Ending alone does not stop the worker: frames still queued are encoded first.
      if (queue_.empty()) return;
      snapshot = std::move(queue_.front());
      queue_.pop_front();
      room_.notify_one();
    }
    for (int row = 0; row < display::kRows; ++row) {
      for (int column = 0; column < display::kColumns; ++column) {
        e.raster.Set(column, row,
                     snapshot[static_cast<std::size_t>(row) * display::kColumns +
                              static_cast<std::size_t>(column)]);
      }
    }
    const OutputRect changed = e.picture.Update(e.raster);
    if (!e.encoder.AddFrame(e.picture.pixels(), changed)) {
      const std::lock_guard lock(mutex_);
      failed_ = true;
      queue_.clear();
      room_.notify_all();
      return;
    }
  }
}

bool VideoRecording::Finish() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  ready_.notify_all();
  // After the join this thread is alone, so failed_ and the encoding need no lock.
  worker_.join();
  std::unique_ptr<Encoding> e = std::move(encoding_);
  bool ok = !failed_ && e->encoder.End() && e->file.Finish();
  for (int number = 1; ok; ++number) {
    const std::string name =
        folder_ + "/" + stem_ + (number == 1 ? "" : "-" + std::to_string(number)) + ".mp4";
    const OutputFile::NewName placed = e->file.CommitNew(name);
    if (placed == OutputFile::NewName::kPlaced) {
      path_ = name;
      return true;
    }
    if (placed == OutputFile::NewName::kFailed) ok = false;
  }
  error_ = !e->encoder.error().empty() ? e->encoder.error() : e->file.error();
  if (error_.empty()) error_ = "cannot write " + folder_ + "/" + stem_ + ".mp4";
  e->file.Discard();
  return false;
}

}  // namespace morvane::host
