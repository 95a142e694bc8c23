/*
 * Writes the picture's size, defines the colours it uses, then draws it in bands of six rows.
 * Within a band each colour present makes its own pass over the same rows, and together the passes
 * cover every pixel once. Indices are cut to four bits both when colours are collected and when
 * they are drawn, so no pass uses an undefined colour.
 */
#include "host/terminal/sixel.h"

#include <array>
#include <cstdio>

#include "display/palette.h"

namespace morvane::host {
namespace {

constexpr int kBand = 6;
constexpr int kColours = 16;

void AppendNumber(int number, std::string& out) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", number);
  out.append(digits, static_cast<std::size_t>(length));
}

// `count` repeats of one sixel character.
void AppendRun(char sixel, int count, std::string& out) {
  // The repeat form takes at least three characters, so it only saves from four on: "!4~" against
  // "~~~~".
  if (count > 3) {
    out.push_back('!');
    AppendNumber(count, out);
    out.push_back(sixel);
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

void AppendSixelImage(const IndexedImage& picture, int left, int top, int width, int height,
                      std::string& out) {
  out.append("\x1bP0;1;0q\"1;1;");
  AppendNumber(width, out);
  out.push_back(';');
  AppendNumber(height, out);
  std::array<bool, kColours> used{};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = picture.from(left, top + y);
    for (int x = 0; x < width; ++x) used[row[x] & 0x0F] = true;
  }
  for (int colour = 0; colour < kColours; ++colour) {
    // Colours the rectangle lacks are not defined, which keeps small tiles short.
    if (!used[static_cast<std::size_t>(colour)]) continue;
    const display::Rgb rgb =
        display::PaletteRgb(display::ColourIndex{static_cast<std::uint8_t>(colour)});
    out.push_back('#');
    AppendNumber(colour, out);
    out.append(";2;");
    AppendNumber(SixelPercent(rgb.r), out);
    out.push_back(';');
    AppendNumber(SixelPercent(rgb.g), out);
    out.push_back(';');
    AppendNumber(SixelPercent(rgb.b), out);
  }
  std::string bits(static_cast<std::size_t>(width), '\0');
  for (int band = 0; band < height; band += kBand) {
    // The last band may be shorter: a height of 20 gives bands of 6, 6, 6 and 2 rows.
    const int rows = std::min(kBand, height - band);
    bool first = true;
    for (int colour = 0; colour < kColours; ++colour) {
      bool any = false;
      for (int x = 0; x < width; ++x) {
        char sixel = 0;
        for (int r = 0; r < rows; ++r) {
          if ((picture.at(left + x, top + band + r) & 0x0F) == colour) {
            // Bit 0 is the band's top row. A colour in rows 0 and 2 gives 1 + 4 = 5, sent below as
            // '?' + 5, which is 'D'.
            sixel = static_cast<char>(sixel | (1 << r));
          }
        }
        bits[static_cast<std::size_t>(x)] = sixel;
        any = any || sixel != 0;
      }
      // A colour absent from this band writes nothing, not even its number.
      if (!any) continue;
      if (!first) out.push_back('$');  // back to the band's start for the next colour
      first = false;
      out.push_back('#');
      AppendNumber(colour, out);
      // Runs, the trailing empty run left out.
      int end = width;
      while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
      // The values 0, 0, 0, 0, 1, 1 become "!4?@@": empty columns before the last drawn one are
      // still sent, to keep the later ones in place.
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end &&
               bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)]) {
          ++run;
        }
        AppendRun(static_cast<char>('?' + bits[static_cast<std::size_t>(x)]), run, out);
        x += run;
      }
    }
    // Moves down to the next band, so it is left out after the last.
    if (band + kBand < height) out.push_back('-');
  }
  out.append("\x1b\\");
}

}  // namespace morvane::host
