// The GIF's frames: every N plots, the rectangle of the raster that changed since the last frame.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "host/image/gif_file.h"
#include "host/image/indexed_image.h"

namespace morvane::record {

class FrameSampler {
 public:
  FrameSampler(const display::Raster& raster, host::GifWriter& gif)
      : raster_(raster), gif_(gif), canvas_(display::kColumns, display::kRows) {}

  // A pixel was drawn: only pixels drawn since the last frame can have changed.
  void Touched(int column, int row) {
    if (column < left_) left_ = column;
    if (column > right_) right_ = column;
    if (row < top_) top_ = row;
    if (row > bottom_) bottom_ = row;
  }
  // Writes a frame of the raster as it is now; false when the GIF could not take it.
  bool Sample();

  int frames() const { return frames_; }

 private:
  host::Rect ChangedRect() const;
  void ResetTouched();

  const display::Raster& raster_;
  host::GifWriter& gif_;
  host::IndexedImage canvas_;  // the picture the frames so far compose to
  int frames_ = 0;
  int left_ = display::kColumns;
  int top_ = display::kRows;
  int right_ = -1;
  int bottom_ = -1;
};

}  // namespace morvane::record
