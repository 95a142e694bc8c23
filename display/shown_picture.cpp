/*
 * Compares the raster with a kept copy pixel by pixel, updating the copy and growing one bounding
 * rectangle in the same pass.
 */
#include "display/shown_picture.h"

#include <algorithm>

namespace morvane::display {

PixelRect ShownPicture::TakeChanges(const Raster& raster) {
  // Starts inside out, so the first changed row sets every edge; if no row changes it stays empty
  // and is returned as all zeros.
  PixelRect changed{kColumns, kRows, 0, 0};
  for (int row = 0; row < kRows; ++row) {
    ColourIndex* shown = pixels_.data() + static_cast<std::size_t>(row) * kColumns;
    int first = kColumns;
    int last = -1;
    for (int column = 0; column < kColumns; ++column) {
      const ColourIndex now = raster.At(column, row);
      if (now == shown[column]) continue;
      shown[column] = now;
      first = std::min(first, column);
      last = column;
    }
    if (last < 0) continue;
    changed.left = std::min(changed.left, first);
    changed.right = std::max(changed.right, last + 1);
    changed.top = std::min(changed.top, row);
    changed.bottom = row + 1;
  }
  return changed.empty() ? PixelRect{} : changed;
}

PixelRect ShownPicture::TakeAll(const Raster& raster) {
  TakeChanges(raster);
  return kWholeRaster;
}

}  // namespace morvane::display
