/*
 * Spreads batches of plots over video frames. After each batch the pacing moves its own clock to
 * the start of the next one and counts the frames due before it; these are encoded from the raster
 * as it stands, so Spent must come before any plot of the next batch. FirstBudget must come before
 * the first Spent, which counts the budget it gave.
 */
#include "app/record/video_frames.h"

namespace morvane::record {

VideoPacing::Step VideoPacing::Spent() {
  const host::PaceSchedule::Due due = schedule_.SpentAt(pointsPerSecond_, nowMs_);
  nowMs_ += due.waitMs;
  Step step{0, due.budget};
  // Strictly less: at 50 fps, with the next batch at 40 ms, frames 0 and 1 (0 and 20 ms) are due
  // now, and frame 2 waits to show that batch.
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
  plotted_ += lastBudget_;
  const VideoPacing::Step step = pacing_.Spent();
  lastBudget_ = budget = step.budget;
  return AddFrames(step.frames);
}

bool VideoFrames::End(std::uint64_t plots) {
  // The true count replaces the sum of budgets, since the last batch may have been cut short.
  plotted_ = plots;
  if (encoder_.frames() == 0 || shown_ != plots) {
    if (!AddFrames(1)) return false;
  }
  return encoder_.End();
}

}  // namespace morvane::record
