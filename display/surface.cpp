#include "display/surface.h"

#include <cmath>

#include "error/run_time_error.h"

namespace morvane::display {

void Surface::PlotWithoutScreen() {
  error::RaiseNumbered(error::kIllegalFunctionCall, __builtin_return_address(0));
}

void Surface::SetKeyLegend(std::int16_t state) {
  // Only the off state is used; the legend is off from process start, so nothing changes on screen.
  state_.keyLegendOn = state != 0;
}

[[gnu::noinline]] void Surface::SetScreenMode(std::uint8_t mode) {
  const void* callSite = __builtin_return_address(0);
  if (mode != kGraphicsMode || !screen_.Open())
    error::RaiseNumbered(error::kIllegalFunctionCall, callSite);
  if (state_.mode == kGraphicsMode)
    return;  // already in force with the same pages: keep the picture

  raster_.Fill(ColourIndex{0});
  NoteChange();
  state_.mode = kGraphicsMode;
  ResetViewportAndWindow();
  state_.backColour = ColourIndex{0};
  if (startUpTextRows_ == 43) {
    state_.textRows = 43;
    state_.cellHeight = 8;
  } else {
    state_.textRows = 25;
    state_.cellHeight = 14;
  }
  state_.textColumns = 80;
  state_.cursorRow = 1;
  state_.cursorColumn = 1;
  ResetLastPointToCentre();
}

void Surface::ResetLastPointToCentre() {
  const auto column =
      static_cast<std::int16_t>(state_.viewLeft + (state_.viewRight - state_.viewLeft + 1) / 2);
  const auto row =
      static_cast<std::int16_t>(state_.viewTop + (state_.viewBottom - state_.viewTop + 1) / 2);
  state_.lastPixel = PixelPosition{column, row};
  SetLastWorldFromPixel();
}

// The last point's world position, worked out from its pixel through the window if one is in force.
void Surface::SetLastWorldFromPixel() {
  const PixelPosition pixel = state_.lastPixel;
  if (!state_.windowOn) {
    state_.lastWorldX = pixel.column;
    state_.lastWorldY = pixel.row;
    return;
  }
  state_.lastWorldX = state_.xMin + (pixel.column - state_.viewLeft) / state_.xScale;
  state_.lastWorldY = state_.windowYDown
                          ? state_.yMin + (pixel.row - state_.viewTop) / state_.yScale
                          : state_.yMax - (pixel.row - state_.viewTop) / state_.yScale;
}

void Surface::ClearScreen() {
  // The viewport is always the whole raster in this system.
  raster_.Fill(state_.backColour);
  NoteChange();
  ResetLastPointToCentre();
  state_.cursorRow = 1;
  state_.cursorColumn = 1;
}

[[gnu::noinline]] void Surface::SetWorldWindow(float x1, float y1, float x2, float y2,
                                               std::int16_t yDown) {
  const void* callSite = __builtin_return_address(0);
  state_.windowOn = false;
  state_.windowYDown = false;
  if (state_.mode == kTextMode) error::RaiseNumbered(error::kIllegalFunctionCall, callSite);
  if (x1 == x2 || y1 == y2) error::RaiseNumbered(error::kIllegalFunctionCall, callSite);

  state_.xMin = std::fmin(x1, x2);
  state_.xMax = std::fmax(x1, x2);
  state_.yMin = std::fmin(y1, y2);
  state_.yMax = std::fmax(y1, y2);
  // Difference and quotient at 64-bit significand, the quotient then kept as binary64.
  extended::WithArithmetic(arithmetic_, [&](auto a) {
    using A = decltype(a);
    const auto width = A::Widen(state_.xMax) - A::Widen(state_.xMin);
    const auto height = A::Widen(state_.yMax) - A::Widen(state_.yMin);
    state_.xScale =
        A::ToDouble(A::Widen(static_cast<double>(state_.viewRight - state_.viewLeft)) / width);
    state_.yScale =
        A::ToDouble(A::Widen(static_cast<double>(state_.viewBottom - state_.viewTop)) / height);
  });
  state_.windowYDown = yDown != 0;
  state_.windowOn = true;
  bool smallIntegerEdges = true;
  for (double edge : {state_.xMin, state_.xMax, state_.yMin, state_.yMax}) {
    smallIntegerEdges = smallIntegerEdges && edge == std::trunc(edge) && std::fabs(edge) < 0x1p11;
  }
  fastWindow_ = FastWindow{smallIntegerEdges, state_.xMin, state_.xScale,
                           state_.windowYDown ? state_.yMin : state_.yMax,
                           state_.windowYDown ? state_.yScale : -state_.yScale};
  // The last point keeps its pixel and takes this window's world position.
  SetLastWorldFromPixel();
}

[[gnu::noinline]] void Surface::PlotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) {
  if (state_.mode == kTextMode) {
    error::RaiseNumbered(error::kIllegalFunctionCall, __builtin_return_address(0));
  }
  const WorldPoint world{static_cast<float>(x), static_cast<float>(y)};
  const PixelPosition pixel =
      state_.windowOn ? Map(world)
                      : PixelPosition{Add16(state_.viewLeft, x), Add16(state_.viewTop, y)};
  Plot(world, pixel, colour);
}

void Surface::ReturnToTextScreen() {
  state_.mode = kTextMode;
  ResetViewportAndWindow();
  state_.keyLegendOn = false;
}

// The viewport the whole raster, no world window: world coordinates are pixel positions.
void Surface::ResetViewportAndWindow() {
  state_.viewLeft = 0;
  state_.viewTop = 0;
  state_.viewRight = kColumns - 1;
  state_.viewBottom = kRows - 1;
  state_.windowOn = false;
  state_.windowYDown = false;
}

}  // namespace morvane::display
