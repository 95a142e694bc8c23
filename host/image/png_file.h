// PNG files (through libpng; the WebAssembly build has an encoder of its own): indexed (palette)
// pictures of the screen, and RGB pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/image/indexed_image.h"

namespace morvane::host {

// Encodes `image` as a palette PNG with the exact colours of `palette`. False with `error` set when
// libpng refuses.
bool EncodePng(const IndexedImage& image, const Palette& palette, std::vector<unsigned char>& png,
               std::string& error);

// Three bytes a pixel, red, green and blue, row after row from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  RgbImage() = default;
  RgbImage(int w, int h)
      : width(w), height(h), rgb(3 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  void Set(int column, int row, display::Rgb colour) {
    const std::size_t at = 3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(column));
    rgb[at] = colour.r;
    rgb[at + 1] = colour.g;
    rgb[at + 2] = colour.b;
  }
  display::Rgb At(int column, int row) const {
    const std::size_t at = 3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(column));
    return display::Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

// Encodes `image` as an 8-bit RGB PNG. False with `error` set when libpng refuses.
bool EncodePng(const RgbImage& image, std::vector<unsigned char>& png, std::string& error);

// Decodes a PNG of at most mostWidth x mostHeight pixels to RGB, any colour type flattened onto
// black. False with `error` set to the decoder's reason, or to the picture's size when larger.
bool DecodePng(const unsigned char* data, std::size_t size, int mostWidth, int mostHeight,
               RgbImage& image, std::string& error);

// Rows repeated nearest: the picture as a display of `height` rows shows it.
IndexedImage StretchRows(const IndexedImage& image, int height);

}  // namespace morvane::host
