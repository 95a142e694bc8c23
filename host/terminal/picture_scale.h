// The picture scaled to the terminal's pixels: each pixel of the scaled picture takes the highest
// colour index among the raster pixels its area touches. The walk draws what matters in the high
// indices (the white seed 15, the yellow head 14, the trail 12, 10, 9 and 1) over black 0, so a
// lone point never vanishes when the picture shrinks, and every pixel keeps an exact palette
// colour.
#pragma once

#include <vector>

#include "host/image/indexed_image.h"

namespace morvane::host {

// The source pixels that target pixel `index` of `target` pixels covers, of `source` pixels:
// [first, end), never empty.
struct SourceSpan {
  int first = 0;
  int end = 0;
};
std::vector<SourceSpan> SourceSpans(int source, int target);

// `picture` scaled to width x height by the rule above.
IndexedImage ScaleByHighestColour(const IndexedImage& picture, int width, int height);

}  // namespace morvane::host
