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
  // The most rows whose 4:3 width is at most half a cell wider than the terminal, then the
  // columns nearest that width: the picture is 4:3 within half a cell either way.
  const std::int64_t widestRows = (2 * size.columns + 1) * cellWidth * 3 / (8 * cellHeight);
  const std::int64_t rows = std::clamp<std::int64_t>(widestRows, 1, usableRows);
  const std::int64_t columns = (rows * cellHeight * 8 + 3 * cellWidth) / (6 * cellWidth);
  layout.columns = static_cast<int>(std::clamp<std::int64_t>(columns, 1, size.columns));
  layout.rows = static_cast<int>(rows);
  layout.left = (size.columns - layout.columns) / 2;
  layout.top = (usableRows - layout.rows) / 2;
  if (way == TerminalWay::kSymbols) {
    layout.cellWidth = 1;
    layout.cellHeight = 2;
  } else {
    layout.cellWidth = static_cast<int>(cellWidth);
    layout.cellHeight = static_cast<int>(cellHeight);
  }
  layout.width = layout.columns * layout.cellWidth;
  layout.height = layout.rows * layout.cellHeight;
  layout.fits = true;
  return layout;
}

}  // namespace morvane::host
