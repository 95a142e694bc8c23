/*
 * Fits the raster's shape into an output size in integer arithmetic, centres it and derives the
 * whole-number scales from the result.
 */
#include "host/view/layout.h"

#include <algorithm>
#include <cstdint>

#include "display/surface.h"

namespace morvane::host {

Layout ComputeLayout(int outputWidth, int outputHeight, Aspect aspect) {
  Layout layout;
  // An empty output keeps the default layout: an empty picture at scale 1.
  if (outputWidth <= 0 || outputHeight <= 0) return layout;
  const std::int64_t shapeW = display::kColumns;
  const std::int64_t shapeH = aspect == Aspect::kFourByThree ? kFourByThreeHeight : display::kRows;
  const std::int64_t w = outputWidth;
  const std::int64_t h = outputHeight;
  std::int64_t pictureW = 0;
  std::int64_t pictureH = 0;
  // Compares the two width-to-height ratios without dividing. 1440 x 900 at 4:3 is too wide
  // (691200 > 576000), so the height stays 900, the width becomes 1200 and x is 120; the scales
  // are 1 and 2.
  if (w * shapeH <= h * shapeW) {
    pictureW = w;
    pictureH = (w * shapeH * 2 + shapeW) / (shapeW * 2);  // rounded
  } else {
    pictureH = h;
    pictureW = (h * shapeW * 2 + shapeH) / (shapeH * 2);
  }
  pictureW = std::max<std::int64_t>(pictureW, 1);
  pictureH = std::max<std::int64_t>(pictureH, 1);
  layout.picture =
      OutputRect{static_cast<int>((w - pictureW) / 2), static_cast<int>((h - pictureH) / 2),
                 static_cast<int>(pictureW), static_cast<int>(pictureH)};
  layout.scaleX = std::max(1, layout.picture.w / display::kColumns);
  layout.scaleY = std::max(1, layout.picture.h / display::kRows);
  layout.exact = layout.picture.w == layout.scaleX * display::kColumns &&
                 layout.picture.h == layout.scaleY * display::kRows;
  return layout;
}

int InitialWindowScale(int usableWidth, int usableHeight) {
  // Room to spare: a tenth of the desktop stays free for frames and panels.
  const int roomW = usableWidth - usableWidth / 10;
  const int roomH = usableHeight - usableHeight / 10;
  // 2560 x 1440 leaves 2304 x 1296: 3 fit across but 2 down, so 2. A desktop too small for one
  // still gets 1.
  return std::max(1, std::min(roomW / display::kColumns, roomH / kFourByThreeHeight));
}

}  // namespace morvane::host
