// The --heatmap picture: where the walker's head stood, counted over the run, on a logarithmic
// scale through the viridis colour map, with a legend strip below the screen.
#pragma once

#include <cstdint>
#include <string>

#include "app/record/run_tally.h"
#include "display/palette.h"
#include "display/surface.h"
#include "display/text_grid.h"
#include "host/image/png_file.h"

namespace morvane::record {

inline constexpr int kLegendRows = 64;
inline constexpr int kHeatmapRows = display::kRows + kLegendRows;

// The legend's colour bar.
inline constexpr int kBarLeft = 32;
inline constexpr int kBarWidth = 576;
inline constexpr int kBarTop = display::kRows + 26;
inline constexpr int kBarRows = 14;

inline constexpr display::Rgb kLegendText = display::PaletteRgb(display::kTextColour);

// The colour map entry of `count` (1 to `most`) on the log scale: 0 for 1, 255 for `most`, and
// round(255 * ln count / ln most) between. 255 when `most` is 1.
std::uint8_t ScaleEntry(std::uint64_t count, std::uint64_t most);

// The bar column (0 to kBarWidth - 1) at which `count` (1 to `most`) stands on the same scale.
int BarColumn(std::uint64_t count, std::uint64_t most);

// 640 x kHeatmapRows: the screen's pixels black where `heads` is 0, else their count's colour;
// below, the legend on black.
host::RgbImage HeatmapImage(const HeadCounts& heads);

// `text` in the 8 x 14 console font with its top left at (left, top); glyph pixels only.
void DrawText(host::RgbImage& image, int left, int top, const std::string& text,
              display::Rgb colour);

}  // namespace morvane::record
