// The picture scaled to the terminal's pixels: each pixel of the scaled picture takes the highest
// colour index among the raster pixels that fall in it (shrinking), or the colour of the one it
// falls in (growing). The walk draws what matters in the high
// indices (the white seed 15, the yellow head 14, the trail 12, 10, 9 and 1) over black 0, so a
// lone point never vanishes when the picture shrinks, and every pixel keeps an exact palette
// colour.
#pragma once

#include <vector>

#include "host/image/indexed_image.h"

namespace morvane::host {

// The source pixels that fall in each of `target` pixels, of `source` pixels: [first, end) from
// floor(i * source / target) to floor((i + 1) * source / target), or the one pixel at `first`
// when that is empty. Shrinking, each source pixel falls in exactly one.
struct SourceSpan {
  int first = 0;
  int end = 0;
};
std::vector<SourceSpan> SourceSpans(int source, int target);

// `picture` scaled to width x height by the rule above.
IndexedImage ScaleByHighestColour(const IndexedImage& picture, int width, int height);

}  // namespace morvane::host
