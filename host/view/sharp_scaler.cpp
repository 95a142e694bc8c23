/*
 * Resamples a raster of colour indices to 32-bit pixels at the picture's size, one axis at a time.
 * Configure works out a table of taps for each axis; Affected and Draw both read these tables, so
 * the area reported for a change matches the pixels that sample it. Draw filters raster rows
 * across into two row buffers, then blends the two down into the output. Until Configure has run
 * the size is zero, and Draw returns without writing.
 */
#include "host/view/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace morvane::host {

// Two raster pixels enlarged twice and shown on 3 outputs make `in` 4 and the positions 43, 384
// and 725; the taps become (0,0), (0,1) with weight 128, and (1,1).
std::vector<Tap> LinearTaps(int outputs, int rasterPixels, int scale) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(outputs, 0)));
  const std::int64_t in = static_cast<std::int64_t>(rasterPixels) * scale;
  const std::int64_t out = outputs;
  for (std::int64_t o = 0; o < out; ++o) {
    // The centre's position in the intermediate picture in 256ths, less half a pixel, rounded
    // halves up: ((o + 1/2) * in / out - 1/2) * 256 + 1/2, floored.
    const std::int64_t numerator = (2 * o + 1) * in * 256 - 256 * out + out;
    const std::int64_t denominator = 2 * out;
    // Integer division truncates towards zero, so a negative numerator, possible at the first
    // outputs when `out` exceeds `in`, needs its own form to be floored.
    const std::int64_t position =
        numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
    std::int64_t first = position >> 8;
    std::int64_t second = first + 1;
    auto weight = static_cast<std::uint32_t>(position & 0xFF);
    // Beyond the edges the edge pixel is taken (clamped).
    if (first < 0) first = second = 0;
    if (first >= in - 1) first = second = in - 1;
    // A second pixel without weight is dropped, so Affected does not count this output as
    // depending on it.
    if (weight == 0) second = first;
    Tap& tap = taps[static_cast<std::size_t>(o)];
    tap.first = static_cast<std::int32_t>(first / scale);
    tap.second = static_cast<std::int32_t>(second / scale);
    // Both intermediate pixels often lie in one enlarged raster pixel; weight 0 then lets drawing
    // skip the blend.
    tap.weight = tap.first == tap.second ? 0 : weight;
  }
  return taps;
}

std::uint32_t LerpBytes(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  std::uint32_t result = 0;
  const auto w = static_cast<std::int32_t>(weight);
  for (int shift = 0; shift < 32; shift += 8) {
    const auto x = static_cast<std::int32_t>((a >> shift) & 0xFF);
    const auto y = static_cast<std::int32_t>((b >> shift) & 0xFF);
    // The shift floors negative differences too: with weight 128, 10 to 20 gives 15 and 20 to 10
    // also gives 15. For weights up to 255 the result stays between x and y, so no byte spills
    // into the next.
    const std::int32_t lerped = x + (((y - x) * w + 128) >> 8);
    result |= static_cast<std::uint32_t>(lerped) << shift;
  }
  return result;
}

void SharpScaler::Configure(const Layout& layout) {
  width_ = layout.picture.w;
  height_ = layout.picture.h;
  across_ = LinearTaps(width_, display::kColumns, layout.scaleX);
  down_ = LinearTaps(height_, display::kRows, layout.scaleY);
  upper_.assign(static_cast<std::size_t>(width_), 0);
  lower_.assign(static_cast<std::size_t>(width_), 0);
}

namespace {

// The output pixels whose taps reach raster pixels first to last - 1: the taps ascend.
std::pair<int, int> Reaching(const std::vector<Tap>& taps, int first, int last) {
  const auto begin = std::partition_point(taps.begin(), taps.end(),
                                          [&](const Tap& tap) { return tap.second < first; });
  // Searching on from `begin` keeps the end from falling before it. For the taps (0,0), (0,1),
  // (1,1), a change to raster pixel 1 alone gives outputs 1 to 2.
  const auto end =
      std::partition_point(begin, taps.end(), [&](const Tap& tap) { return tap.first < last; });
  return {static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
}

}  // namespace

OutputRect SharpScaler::Affected(const display::PixelRect& changed) const {
  if (changed.empty()) return OutputRect{};
  const auto [left, right] = Reaching(across_, changed.left, changed.right);
  const auto [top, bottom] = Reaching(down_, changed.top, changed.bottom);
  if (left >= right || top >= bottom) return OutputRect{};
  return OutputRect{left, top, right - left, bottom - top};
}

void SharpScaler::DrawRasterRow(const display::ShownPicture& shown,
                                const std::array<std::uint32_t, 16>& colours, int row, int left,
                                int right, std::uint32_t* out) const {
  const display::ColourIndex* pixels = shown.Row(row);
  for (int x = left; x < right; ++x) {
    const Tap& tap = across_[static_cast<std::size_t>(x)];
    // The mask keeps the index within the 16 colours.
    const std::uint32_t a = colours[display::AttributeOf(pixels[tap.first]) & 0x0F];
    out[x] =
        tap.weight == 0
            ? a
            : LerpBytes(a, colours[display::AttributeOf(pixels[tap.second]) & 0x0F], tap.weight);
  }
}

void SharpScaler::Draw(const display::ShownPicture& shown,
                       const std::array<std::uint32_t, 16>& colours, const OutputRect& area,
                       std::uint32_t* picture, int pitch) const {
  const int left = std::max(area.x, 0);
  const int right = std::min(area.x + area.w, width_);
  const int top = std::max(area.y, 0);
  const int bottom = std::min(area.y + area.h, height_);
  if (left >= right || top >= bottom) return;
  // Forgotten between calls, because the picture, the colours and the columns filled may all
  // differ next time. The buffers belong to the object, so two calls on it must not overlap.
  int upperRow = -1;  // the raster rows now in upper_ and lower_
  int lowerRow = -1;
  const auto count = static_cast<std::size_t>(right - left);
  for (int y = top; y < bottom; ++y) {
    const Tap& tap = down_[static_cast<std::size_t>(y)];
    if (tap.first != upperRow) {
      // Going down from rows 0 and 1 to rows 1 and 2, the lower buffer becomes the upper and just
      // row 2 is drawn. The row numbers are swapped with the buffers to stay true to them.
      if (tap.first == lowerRow) {
        std::swap(upper_, lower_);
        std::swap(upperRow, lowerRow);
      } else {
        DrawRasterRow(shown, colours, tap.first, left, right, upper_.data());
        upperRow = tap.first;
      }
    }
    std::uint32_t* out = picture + static_cast<std::ptrdiff_t>(y) * pitch;
    // With no second row to blend, the upper one is copied and the lower buffer keeps its row for
    // later lines.
    if (tap.weight == 0) {
      std::memcpy(out + left, upper_.data() + left, count * sizeof(std::uint32_t));
      continue;
    }
    if (tap.second != lowerRow) {
      DrawRasterRow(shown, colours, tap.second, left, right, lower_.data());
      lowerRow = tap.second;
    }
    for (int x = left; x < right; ++x) {
      out[x] = LerpBytes(upper_[static_cast<std::size_t>(x)], lower_[static_cast<std::size_t>(x)],
                         tap.weight);
    }
  }
}

}  // namespace morvane::host
