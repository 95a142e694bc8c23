// Where the 640 x 350 raster goes in the window: its shape (4:3 or square pixels), whole-number
// scaling with nearest, then linear to the window's size (sharp bilinear), letterboxed.
#pragma once

namespace morvane::host {

struct OutputRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const OutputRect&, const OutputRect&) = default;
};

struct Layout {
  OutputRect picture{};  // in output pixels
  int scaleX = 1;        // whole-number scale of the intermediate picture
  int scaleY = 1;
  bool exact = false;  // the picture is the intermediate's size: nearest alone
  friend bool operator==(const Layout&, const Layout&) = default;
};

enum class Aspect { kFourByThree, kSquarePixels };

// Shown at 4:3 on the period monitor: each pixel 480/350 (about 1.37) times as tall as wide.
inline constexpr int kFourByThreeHeight = 480;

Layout ComputeLayout(int outputWidth, int outputHeight, Aspect aspect);

// The largest whole multiple of 640 x 480 that fits the usable desktop with room to spare.
int InitialWindowScale(int usableWidth, int usableHeight);

}  // namespace morvane::host
