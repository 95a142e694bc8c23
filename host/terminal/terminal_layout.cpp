/*
 * Fits a 4:3 picture into the terminal's area in pixels, then rounds it down to whole cells and
 * centres it. A terminal that is too small gets the default layout, with `fits` false.
 */
#include "host/terminal/terminal_layout.h"

#include <algorithm>
#include <cstdint>

namespace morvane::host {

PictureLayout ComputeTerminalLayout(const TerminalSize& size, TerminalWay way) {
  PictureLayout layout;
  if (size.columns < kMinimumColumns || size.rows < kMinimumRows) return layout;
  const bool known = size.cellWidth > 0 && size.cellHeight > 0;
  const std::int64_t cellWidth = known ? size.cellWidth : kAssumedCellWidth;
  const std::int64_t cellHeight = known ? size.cellHeight : kAssumedCellHeight;
  const int usableRows = way == TerminalWay::kSymbols ? size.rows : size.rows - 1;
  // The area in pixels, and in it the largest 4:3 picture.
  const std::int64_t areaWidth = size.columns * cellWidth;
  const std::int64_t areaHeight = usableRows * cellHeight;
  // Width first, then height if that is too tall. For symbols on 80 x 24 cells of 8 x 16, the area
  // is 640 x 384; 480 is too high, so the picture is 512 x 384: 64 columns, 24 rows, left 8, top
  // 0.
  std::int64_t width = areaWidth;
  std::int64_t height = areaWidth * 3 / 4;
  if (height > areaHeight) {
    height = areaHeight;
    width = areaHeight * 4 / 3;
  }
  layout.columns = static_cast<int>(std::max<std::int64_t>(1, width / cellWidth));
  layout.rows = static_cast<int>(std::max<std::int64_t>(1, height / cellHeight));
  layout.left = (size.columns - layout.columns) / 2;
  layout.top = (usableRows - layout.rows) / 2;
  if (way == TerminalWay::kSymbols) {
    layout.cellWidth = 1;
    layout.cellHeight = 2;
  } else {
    layout.cellWidth = static_cast<int>(cellWidth);
    layout.cellHeight = static_cast<int>(cellHeight);
  }
  // Taken from the rounded cells, so the picture fills them exactly.
  layout.width = layout.columns * layout.cellWidth;
  layout.height = layout.rows * layout.cellHeight;
  layout.fits = true;
  return layout;
}

}  // namespace morvane::host
