// Indexed (palette) PNG files through libpng.
#pragma once

#include <string>
#include <vector>

#include "host/image/indexed_image.h"

namespace morvane::host {

// Encodes `image` as a palette PNG with the exact colours of `palette`. False with `error` set when
// libpng refuses.
bool EncodePng(const IndexedImage& image, const Palette& palette, std::vector<unsigned char>& png,
               std::string& error);

// Rows repeated nearest: the picture as a display of `height` rows shows it.
IndexedImage StretchRows(const IndexedImage& image, int height);

}  // namespace morvane::host
