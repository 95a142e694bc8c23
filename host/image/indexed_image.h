// A picture of palette indices, one byte a pixel, row after row from the top.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/palette.h"
#include "display/surface.h"

namespace morvane::host {

using Palette = std::array<display::Rgb, 16>;

// The 16 colours of screen mode 9.
inline Palette ScreenPalette() {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = display::PaletteRgb(static_cast<display::ColourIndex>(i));
  }
  return palette;
}

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height indices

  IndexedImage() = default;
  IndexedImage(int w, int h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  std::uint8_t& at(int column, int row) { return pixels[Index(column, row)]; }
  std::uint8_t at(int column, int row) const { return pixels[Index(column, row)]; }
  const std::uint8_t* from(int column, int row) const { return &pixels[Index(column, row)]; }

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column);
  }
};

// The screen as it stands in the raster.
IndexedImage RasterImage(const display::Raster& raster);

// A rectangle of pixels: left and top included, width and height at least 1 when not empty.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace morvane::host
