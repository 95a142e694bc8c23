#include <cstring>

#include "host/image/png_file.h"

namespace morvane::host {

IndexedImage StretchRows(const IndexedImage& image, int height) {
  IndexedImage out(image.width, height);
  for (int row = 0; row < height; ++row) {
    // The source row whose span holds the centre of this row.
    const int source = static_cast<int>((2 * static_cast<long>(row) + 1) * image.height /
                                        (2 * static_cast<long>(height)));
    std::memcpy(&out.at(0, row), image.from(0, source), static_cast<std::size_t>(image.width));
  }
  return out;
}

}  // namespace morvane::host
