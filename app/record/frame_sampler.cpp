/*
 * Writes GIF frames that hold only what changed. After a full first frame, Sample compares the
 * raster with canvas_ inside the box grown by Touched, copies the differing rectangle into canvas_
 * and passes it to the writer. The box is then emptied for the next frame.
 */
#include "app/record/frame_sampler.h"

#include <algorithm>

namespace morvane::record {

// Pixels drawn back to their old colour do not count. With nothing touched, bottom_ is below top_
// and the loops are skipped.
host::Rect FrameSampler::ChangedRect() const {
  int left = display::kColumns;
  int right = -1;
  int top = display::kRows;
  int bottom = -1;
  for (int row = top_; row <= bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) {
      if (display::AttributeOf(raster_.At(column, row)) == canvas_.at(column, row)) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (right < 0) return host::Rect{};
  // Both edges are inclusive: columns 10 to 12 give width 3.
  return host::Rect{left, top, right - left + 1, bottom - top + 1};
}

void FrameSampler::ResetTouched() {
  left_ = display::kColumns;
  top_ = display::kRows;
  right_ = -1;
  bottom_ = -1;
}

bool FrameSampler::Sample() {
  host::Rect rect;
  if (frames_ == 0) {
    // The first frame covers the whole screen.
    rect = host::Rect{0, 0, display::kColumns, display::kRows};
  } else {
    rect = ChangedRect();
    // Nothing changed: a one-pixel frame that repeats what is there.
    if (rect.empty()) rect = host::Rect{0, 0, 1, 1};
  }
  for (int row = rect.top; row < rect.top + rect.height; ++row) {
    for (int column = rect.left; column < rect.left + rect.width; ++column) {
      canvas_.at(column, row) = display::AttributeOf(raster_.At(column, row));
    }
  }
  ResetTouched();
  ++frames_;
  return gif_.AddFrame(canvas_, rect);
}

}  // namespace morvane::record
