// Sixel images of palette pictures: the 16 colours in 16 colour registers, each six-pixel band
// run-length encoded colour by colour. Chafa's own sixel encoder chooses its palette by median cut
// (distinct palette colours merge) and cuts the image to whole bands; this one keeps every pixel's
// colour and the image's height.
#pragma once

#include <cstdint>
#include <string>

#include "host/image/indexed_image.h"

namespace morvane::host {

// A sixel colour channel: a percentage, 0 to 100, the nearest to an 8-bit value.
constexpr int SixelPercent(std::uint8_t value) {
  return (value * 100 + 127) / 255;
}

// Appends the sixel image of the width x height pixels of `picture` from (left, top): a device
// control string with the raster attributes, the colour registers of the colours it uses, the
// bands. Pixels left without a colour in the last band stay as they were.
void AppendSixelImage(const IndexedImage& picture, int left, int top, int width, int height,
                      std::string& out);

}  // namespace morvane::host
