/*
 * Splits each axis into source spans, then takes the maximum in two passes, along the rows and
 * then down the columns. The highest of the row maxima is the highest of the whole block, so the
 * result is the same as searching each block at once, with fewer reads when shrinking.
 */
#include "host/terminal/picture_scale.h"

#include <algorithm>
#include <cstdint>

namespace morvane::host {

// Shrinking 5 to 3 gives [0,1), [1,3), [3,5). Growing 2 to 3 gives [0,1), [0,1), [1,2), the first
// pixel serving twice.
std::vector<SourceSpan> SourceSpans(int source, int target) {
  std::vector<SourceSpan> spans(static_cast<std::size_t>(target));
  // In 64 bits, so that the products below cannot overflow an int.
  const auto s = static_cast<std::int64_t>(source);
  const auto t = static_cast<std::int64_t>(target);
  for (std::int64_t i = 0; i < t; ++i) {
    // floor(i * s / t) to floor((i + 1) * s / t): the spans part the source between them.
    const auto first = static_cast<int>(i * s / t);
    const auto end = static_cast<int>((i + 1) * s / t);
    // Keeps at least one pixel in each span, as max_element's result is read without a check.
    spans[static_cast<std::size_t>(i)] = SourceSpan{first, std::max(end, first + 1)};
  }
  return spans;
}

IndexedImage ScaleByHighestColour(const IndexedImage& picture, int width, int height) {
  IndexedImage scaled(width, height);
  // An empty source must stop here: its spans would still hold one pixel and read outside the
  // picture.
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return scaled;
  const std::vector<SourceSpan> columns = SourceSpans(picture.width, width);
  const std::vector<SourceSpan> rows = SourceSpans(picture.height, height);
  // The highest index of each source row over each target column first, then over the rows.
  std::vector<std::uint8_t> rowMaxima(static_cast<std::size_t>(picture.height) *
                                      static_cast<std::size_t>(width));
  for (int row = 0; row < picture.height; ++row) {
    const std::uint8_t* source = picture.from(0, row);
    std::uint8_t* out = &rowMaxima[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)];
    for (int x = 0; x < width; ++x) {
      const SourceSpan span = columns[static_cast<std::size_t>(x)];
      out[x] = *std::max_element(source + span.first, source + span.end);
    }
  }
  for (int y = 0; y < height; ++y) {
    const SourceSpan span = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      // 0 is the lowest index, so any other colour in the span replaces it.
      std::uint8_t highest = 0;
      for (int row = span.first; row < span.end; ++row) {
        highest = std::max(
            highest, rowMaxima[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)]);
      }
      scaled.at(x, y) = highest;
    }
  }
  return scaled;
}

}  // namespace morvane::host
