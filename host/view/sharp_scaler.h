// The sharp 4:3 picture made in software, pixel for pixel as the renderer makes it: the raster
// enlarged by whole numbers with nearest (the intermediate picture), then filtered linearly to the
// picture's size. The linear filter is the renderer's: each output pixel centre mapped into the
// intermediate picture, its position rounded to 1/256 of a pixel (halves up), and each colour
// channel interpolated as a + (((b - a) * weight + 128) >> 8), across first, then down.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/shown_picture.h"
#include "host/view/layout.h"

namespace morvane::host {

// One output pixel's two raster pixels along an axis, and the second one's weight in 256ths.
struct Tap {
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::uint32_t weight = 0;  // 0 when both are the same raster pixel
  friend bool operator==(const Tap&, const Tap&) = default;
};

// The taps of `outputs` pixels filtered from `rasterPixels` raster pixels enlarged `scale` times.
std::vector<Tap> LinearTaps(int outputs, int rasterPixels, int scale);

// Each byte of the 32-bit pixels interpolated on its own.
std::uint32_t LerpBytes(std::uint32_t a, std::uint32_t b, std::uint32_t weight);

class SharpScaler {
 public:
  // The picture's size and whole-number scales; the picture's position is left to the caller.
  void Configure(const Layout& layout);

  // The picture's pixels (relative to its top left) that depend on the raster pixels in `changed`.
  OutputRect Affected(const display::PixelRect& changed) const;

  // Draws `area` of the picture (relative to its top left, within it) from `shown`, each colour
  // index as `colours` gives it, into `picture`: the picture's top left pixel, `pitch` pixels a
  // row.
  void Draw(const display::ShownPicture& shown, const std::array<std::uint32_t, 16>& colours,
            const OutputRect& area, std::uint32_t* picture, int pitch) const;

 private:
  void DrawRasterRow(const display::ShownPicture& shown,
                     const std::array<std::uint32_t, 16>& colours, int row, int left, int right,
                     std::uint32_t* out) const;

  int width_ = 0;
  int height_ = 0;
  std::vector<Tap> across_;
  std::vector<Tap> down_;
  mutable std::vector<std::uint32_t> upper_;  // rows across, reused between calls
  mutable std::vector<std::uint32_t> lower_;
};

}  // namespace morvane::host
