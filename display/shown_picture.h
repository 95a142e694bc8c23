// What a presenter last showed of the raster. Comparing the raster with it finds what changed, so
// that the program's writes need no bookkeeping of their own.
#pragma once

#include <array>
#include <cstddef>

#include "display/surface.h"

namespace morvane::display {

// A rectangle of raster pixels: columns left to right - 1, rows top to bottom - 1.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline constexpr PixelRect kWholeRaster{0, 0, kColumns, kRows};

class ShownPicture {
 public:
  // Takes the raster's pixels as they are now, and returns the smallest rectangle that holds every
  // pixel that differs from what was shown before (empty when none does). The presenter then draws
  // that rectangle from here: a pixel the program writes meanwhile differs next time.
  PixelRect TakeChanges(const Raster& raster);
  // The same, with the whole raster counted as changed.
  PixelRect TakeAll(const Raster& raster);

  ColourIndex At(int column, int row) const {
    return pixels_[static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)];
  }
  const ColourIndex* Row(int row) const {
    return pixels_.data() + static_cast<std::size_t>(row) * kColumns;
  }

 private:
  std::array<ColourIndex, static_cast<std::size_t>(kColumns) * kRows> pixels_{};
};

}  // namespace morvane::display
