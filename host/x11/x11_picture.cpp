/*
 * Draws a palette raster into a window through one client-side image kept between frames. Start
 * converts the palette to the visual's pixels, Resize records the size, and Present draws: after a
 * new size or aspect it lays out again, rebuilds the image and repaints the borders, otherwise it
 * rescales and sends only the altered rectangle. Present does nothing until Start has succeeded
 * and Resize has given a positive size, and Stop must run while the display is still open.
 */
#include "host/x11/x11_picture.h"

#include <bit>

#include "display/palette.h"

namespace morvane::host {
namespace {

// A channel mask of 8 bits on a byte's boundary: its shift; -1 otherwise.
int ByteShift(unsigned long mask) {
  // A zero mask counts at least 32 zeros, so it is refused before the shift by that count.
  // 0xFF0000 gives 16; 0xF800 gives 11, off a byte's boundary, so -1.
  const int shift = std::countr_zero(mask);
  if (shift >= 32 || shift % 8 != 0 || (mask >> shift) != 0xFFu) return -1;
  return shift;
}

}  // namespace

X11Picture::~X11Picture() {
  Stop();
}

void X11Picture::Stop() {
  ReleaseImage();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  gc_ = nullptr;
  // Without a display Present does nothing, and a second Stop, as from the destructor, finds
  // nothing to free.
  display_ = nullptr;
  width_ = 0;
  height_ = 0;
  fresh_ = true;
}

bool X11Picture::Start(Display* display, Window window, Visual* visual, int depth,
                       std::string& error) {
  const int red = ByteShift(visual->red_mask);
  const int green = ByteShift(visual->green_mask);
  const int blue = ByteShift(visual->blue_mask);
  if (visual->c_class != TrueColor || depth < 24 || red < 0 || green < 0 || blue < 0) {
    error = "the window's visual is not true colour with 8 bits a channel (depth " +
            std::to_string(depth) + ")";
    return false;
  }
  display_ = display;
  window_ = window;
  visual_ = visual;
  depth_ = depth;
  // A 32-bit visual's fourth byte is alpha: opaque.
  const auto channels =
      static_cast<std::uint32_t>(visual->red_mask | visual->green_mask | visual->blue_mask);
  // With colour masks covering 0xFFFFFF this is 0xFF000000.
  const std::uint32_t opaque = depth == 32 ? ~channels : 0;
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    const std::uint32_t argb = display::PaletteArgb(static_cast<display::ColourIndex>(i));
    colours_[i] = (((argb >> 16) & 0xFFu) << red) | (((argb >> 8) & 0xFFu) << green) |
                  ((argb & 0xFFu) << blue) | opaque;
  }
  XGCValues values{};
  values.foreground = opaque;  // black in a true-colour visual
  values.graphics_exposures = False;
  gc_ = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
  return true;
}

void X11Picture::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  fresh_ = true;
}

void X11Picture::ReleaseImage() {
  if (image_ == nullptr) return;
  image_->data = nullptr;  // pixels_ owns the pixels
  XDestroyImage(image_);
  image_ = nullptr;
}

void X11Picture::Prepare(Aspect aspect) {
  aspect_ = aspect;
  layout_ = ComputeLayout(width_, height_, aspect);
  scaler_.Configure(layout_);
  // The old image points into pixels_, whose storage assign may move, so it goes first.
  ReleaseImage();
  const OutputRect& picture = layout_.picture;
  pixels_.assign(static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h), 0);
  image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                        reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(picture.w),
                        static_cast<unsigned>(picture.h), 32, picture.w * 4);
  if (image_ != nullptr) {
    // The pixels as this processor stores them; Xlib swaps them for a server of the other order.
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  }
}

// The letterbox around the picture, black.
void X11Picture::FillBorders() {
  const OutputRect& p = layout_.picture;
  const auto fill = [&](int x, int y, int w, int h) {
    if (w > 0 && h > 0) {
      XFillRectangle(display_, window_, gc_, x, y, static_cast<unsigned>(w),
                     static_cast<unsigned>(h));
    }
  };
  // A 640x480 picture at (80, 0) in an 800x480 window leaves bars of 80x480 at x 0 and x 720; the
  // top and bottom have no height and are skipped.
  fill(0, 0, width_, p.y);
  fill(0, p.y + p.h, width_, height_ - p.y - p.h);
  fill(0, p.y, p.x, p.h);
  fill(p.x + p.w, p.y, width_ - p.x - p.w, p.h);
}

void X11Picture::Present(const display::Raster& raster, Aspect aspect, bool all) {
  if (display_ == nullptr || width_ <= 0 || height_ <= 0) return;
  const bool fresh = all || fresh_ || aspect != aspect_;
  if (fresh) {
    Prepare(aspect);
    FillBorders();
  }
  fresh_ = false;
  if (image_ == nullptr) return;
  const display::PixelRect changed = fresh ? shown_.TakeAll(raster) : shown_.TakeChanges(raster);
  const OutputRect area = scaler_.Affected(changed);
  if (area.w == 0 || area.h == 0) return;
  const OutputRect& picture = layout_.picture;
  scaler_.Draw(shown_, colours_, area, pixels_.data(), picture.w);
  // The area is relative to the picture: it is the source as it stands, and the destination once
  // the picture's corner is added, so (10, 20) in a picture at (80, 0) lands at (90, 20).
  XPutImage(display_, window_, gc_, image_, area.x, area.y, picture.x + area.x, picture.y + area.y,
            static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
}

}  // namespace morvane::host
