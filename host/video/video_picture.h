// A video's picture of the raster: the window's sharp 4:3 picture at the video's size, letterboxed
// on black where the size is not 4:3; or at a whole multiple of 640 x 350 the raster itself, each
// pixel repeated as many times across and down, for players to show at 4:3.
#pragma once

#include <cstdint>
#include <vector>

#include "display/shown_picture.h"
#include "display/surface.h"
#include "host/view/layout.h"
#include "host/view/sharp_scaler.h"

namespace morvane::host {

// The raster's pixels shown at 4:3: each 35 wide for 48 tall (640 x 35 : 350 x 48 is 4 : 3).
inline constexpr int kSampleAspectWidth = 35;
inline constexpr int kSampleAspectHeight = 48;
// k when the size is k times 640 x 350, else 0.
int RasterMultiple(int width, int height);

class VideoPicture {
 public:
  VideoPicture(int width, int height);

  // Brings the picture up to the raster; returns the area that changed since the last call (the
  // whole picture on the first).
  OutputRect Update(const display::Raster& raster);

  // 0x00RRGGBB pixels, width() a row.
  const std::uint32_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  Layout layout_;
  SharpScaler scaler_;
  display::ShownPicture shown_;
  std::array<std::uint32_t, 16> colours_{};
  std::vector<std::uint32_t> pixels_;
  bool first_ = true;
};

}  // namespace morvane::host
