/*
 * Turns a display raster into an indexed picture of the same fixed size, storing each pixel's
 * AttributeOf value as its index.
 */
#include "host/image/indexed_image.h"

namespace morvane::host {

IndexedImage RasterImage(const display::Raster& raster) {
  IndexedImage image(display::kColumns, display::kRows);
  for (int row = 0; row < display::kRows; ++row) {
    for (int column = 0; column < display::kColumns; ++column) {
      image.at(column, row) = display::AttributeOf(raster.At(column, row));
    }
  }
  return image;
}

}  // namespace morvane::host
