/*
 * Keeps one frame buffer between calls and redraws just the part that a new raster affects. The
 * constructor fixes the layout and the 16 colours; each Update then takes the raster's changes and
 * has the scaler draw them into the buffer.
 */
#include "host/video/video_picture.h"

#include "display/palette.h"

namespace morvane::host {

int RasterMultiple(int width, int height) {
  const int k = width / display::kColumns;
  return k >= 1 && width == k * display::kColumns && height == k * display::kRows ? k : 0;
}

VideoPicture::VideoPicture(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {
  // 1280 x 700 gives k = 2, each raster pixel doubled; 1440 x 1080 gives 0, since 2 x 640 is not
  // 1440, and takes the 4:3 layout.
  if (const int k = RasterMultiple(width, height); k != 0) {
    // Nearest alone.
    layout_.picture = OutputRect{0, 0, width, height};
    layout_.scaleX = layout_.scaleY = k;
    layout_.exact = true;
  } else {
    layout_ = ComputeLayout(width, height, Aspect::kFourByThree);
  }
  scaler_.Configure(layout_);
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = display::PaletteArgb(static_cast<display::ColourIndex>(i)) & 0x00FFFFFFu;
  }
}

OutputRect VideoPicture::Update(const display::Raster& raster) {
  const display::PixelRect changed = first_ ? shown_.TakeAll(raster) : shown_.TakeChanges(raster);
  const OutputRect area = scaler_.Affected(changed);
  std::uint32_t* picture =
      pixels_.data() + static_cast<std::ptrdiff_t>(layout_.picture.y) * width_ + layout_.picture.x;
  scaler_.Draw(shown_, colours_, area, picture, width_);
  if (first_) {
    first_ = false;
    return OutputRect{0, 0, width_, height_};
  }
  if (area.w <= 0 || area.h <= 0) return OutputRect{};
  // The scaler's area counts from the picture's corner; adding the corner gives frame coordinates.
  return OutputRect{area.x + layout_.picture.x, area.y + layout_.picture.y, area.w, area.h};
}

}  // namespace morvane::host
