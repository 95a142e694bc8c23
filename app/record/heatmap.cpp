/*
 * Turns head counts into a picture with its own key. HeatmapImage finds the largest count, colours
 * every visited pixel relative to it, and DrawLegend then adds the bar, ticks and labels below.
 * Pixel colours and tick positions both come from ScalePosition, so a tick stands at the colour
 * its count has in the picture.
 */
#include "app/record/heatmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/record/viridis.h"
#include "display/text_grid.h"

namespace morvane::record {
namespace {

constexpr int kCellHeight = 14;
constexpr int kCaptionTop = display::kRows + 8;
constexpr int kTickTop = kBarTop + kBarRows;
constexpr int kTickRows = 3;
constexpr int kLabelTop = kTickTop + kTickRows + 2;
constexpr int kLabelGap = 8;  // at least this many columns between two labels
constexpr char kCaption[] = "Steps after which the head stood on a pixel, log scale (black: none)";

// ln count / ln most, 1 when most is 1.
double ScalePosition(std::uint64_t count, std::uint64_t most) {
  // Keeps ln 1 = 0 out of the divisor. `count` has to be at least 1, as 0 has no logarithm. For 10
  // of 1000 the result is 1/3, which is entry 85 and bar column 192.
  if (most <= 1) return 1.0;
  return std::log(static_cast<double>(count)) / std::log(static_cast<double>(most));
}

struct Label {
  int left = 0;
  int width = 0;
  bool Overlaps(const Label& other) const {
    // The gap is asked for on both sides. A label 8 wide at 100 overlaps one starting at 115, but
    // not one at 116.
    return left < other.left + other.width + kLabelGap && other.left < left + width + kLabelGap;
  }
};

void DrawLegend(host::RgbImage& image, std::uint64_t most) {
  DrawText(image, kBarLeft, kCaptionTop, kCaption, kLegendText);
  for (int column = 0; column < kBarWidth; ++column) {
    const auto entry = static_cast<std::size_t>(
        std::lround(255.0 * static_cast<double>(column) / static_cast<double>(kBarWidth - 1)));
    for (int row = kBarTop; row < kBarTop + kBarRows; ++row) {
      image.Set(kBarLeft + column, row, kViridis[entry]);
    }
  }
  // A run with no counted head still gets the caption and bar, but has no scale to mark.
  if (most == 0) return;
  // The most first, then the powers of ten below it from the largest; a label that would crowd
  // one already written is left out, its tick stays.
  std::vector<std::uint64_t> marks = {most};
  std::vector<std::uint64_t> powers;
  // The break stops before power * 10 could pass `most`, and so before it could wrap near the top
  // of 64 bits. For 250 the powers are 1, 10 and 100.
  for (std::uint64_t power = 1; power < most; power *= 10) {
    powers.push_back(power);
    if (power > most / 10) break;
  }
  marks.insert(marks.end(), powers.rbegin(), powers.rend());
  std::vector<Label> written;
  for (const std::uint64_t mark : marks) {
    const int x = kBarLeft + BarColumn(mark, most);
    for (int row = kTickTop; row < kTickTop + kTickRows; ++row) image.Set(x, row, kLegendText);
    const std::string text = std::to_string(mark);
    const int width = static_cast<int>(text.size()) * display::kCellWidth;
    // Centred under its tick, then shifted where needed to stay inside the picture.
    const Label label{std::clamp(x - width / 2, 0, display::kColumns - width), width};
    if (std::any_of(written.begin(), written.end(),
                    [&](const Label& other) { return label.Overlaps(other); })) {
      continue;
    }
    DrawText(image, label.left, kLabelTop, text, kLegendText);
    written.push_back(label);
  }
}

}  // namespace

std::uint8_t ScaleEntry(std::uint64_t count, std::uint64_t most) {
  return static_cast<std::uint8_t>(std::lround(255.0 * ScalePosition(count, most)));
}

int BarColumn(std::uint64_t count, std::uint64_t most) {
  return static_cast<int>(std::lround((kBarWidth - 1) * ScalePosition(count, most)));
}

void DrawText(host::RgbImage& image, int left, int top, const std::string& text,
              display::Rgb colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int cellLeft = left + static_cast<int>(i) * display::kCellWidth;
    for (int row = 0; row < kCellHeight; ++row) {
      const std::uint8_t bits =
          display::GlyphRow(static_cast<std::uint8_t>(text[i]), row, kCellHeight);
      // The highest bit is the leftmost pixel.
      for (int bit = 0; bit < display::kCellWidth; ++bit) {
        if ((bits & (0x80 >> bit)) != 0) image.Set(cellLeft + bit, top + row, colour);
      }
    }
  }
}

host::RgbImage HeatmapImage(const HeadCounts& heads) {
  host::RgbImage image(display::kColumns, kHeatmapRows);
  const std::uint64_t most = heads.empty() ? 0 : *std::max_element(heads.begin(), heads.end());
  for (int row = 0; row < display::kRows; ++row) {
    for (int column = 0; column < display::kColumns; ++column) {
      // `heads` is read row by row and has to hold kRows * kColumns counts.
      const std::uint64_t count = heads[static_cast<std::size_t>(row) * display::kColumns +
                                        static_cast<std::size_t>(column)];
      // Skipping 0 leaves the pixel black and keeps ScaleEntry within its range.
      if (count != 0) image.Set(column, row, kViridis[ScaleEntry(count, most)]);
    }
  }
  DrawLegend(image, most);
  return image;
}

}  // namespace morvane::record
