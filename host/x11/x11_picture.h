// The walk's picture drawn into an X window with Xlib alone: the sharp 4:3 picture (or square
// pixels) made in software at the window's size, letterboxed in black, and only the part that
// changed sent, with XPutImage. For TrueColor visuals of 8 bits a channel in 32-bit pixels.
#pragma once

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/shown_picture.h"
#include "display/surface.h"
#include "host/view/layout.h"
#include "host/view/sharp_scaler.h"

namespace morvane::host {

class X11Picture {
 public:
  X11Picture() = default;
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;
  ~X11Picture();

  // For `window` of `visual` and `depth`; false, with `error` saying why, when the visual is not
  // one this draws in.
  bool Start(Display* display, Window window, Visual* visual, int depth, std::string& error);
  // Lets go of what it holds on the display, before the connection closes.
  void Stop();
  // The window's size now; the next Present draws everything.
  void Resize(int width, int height);
  // Sends what changed in the raster since the last call; everything when `all`.
  void Present(const display::Raster& raster, Aspect aspect, bool all);

  const Layout& layout() const { return layout_; }

 private:
  void Prepare(Aspect aspect);
  void FillBorders();
  void ReleaseImage();

  Display* display_ = nullptr;
  Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool fresh_ = true;  // the next Present draws everything
  Aspect aspect_ = Aspect::kFourByThree;
  Layout layout_{};
  SharpScaler scaler_;
  std::array<std::uint32_t, 16> colours_{};  // in the visual's pixel format
  std::vector<std::uint32_t> pixels_;        // the picture, its width a row
  XImage* image_ = nullptr;                  // over pixels_
  display::ShownPicture shown_;
};

}  // namespace morvane::host
