/*
 * Checks the way from a 640 x 350 raster of palette indices to the bytes a terminal receives. The
 * scaling and the layout are tested by their numbers; the output is tested by decoding it again,
 * with a small sixel reader, a base64 and zlib unpacking for kitty, and Play, which acts as the
 * terminal for symbols. A TerminalPicture is given a layout first, then optionally text, then a
 * raster at each Update. It remembers what it has sent, so the later tests look at a second Update
 * for what changed and nothing more.
 */
#include <chafa.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "display/palette.h"
#include "host/terminal/kitty.h"
#include "host/terminal/picture_scale.h"
#include "host/terminal/sixel.h"
#include "host/terminal/terminal_layout.h"
#include "host/terminal/terminal_picture.h"

namespace morvane::host {
namespace {

// A blank raster. The tests rely on its pixels starting as colour 0, which counts as unlit and
// loses to any other colour when scaled.
IndexedImage Screen() {
  return IndexedImage(640, 350);
}

// The end of a span is exclusive and the cuts are rounded down: 3 into 2 cuts at 3 / 2 = 1, which
// gives [0, 1) and [1, 3).
TEST(PictureScale, SpansPartTheSource) {
  const std::vector<SourceSpan> halves = SourceSpans(4, 2);
  EXPECT_EQ(halves[0].first, 0);
  EXPECT_EQ(halves[0].end, 2);
  EXPECT_EQ(halves[1].first, 2);
  EXPECT_EQ(halves[1].end, 4);
  // Three into two: one and two.
  const std::vector<SourceSpan> thirds = SourceSpans(3, 2);
  EXPECT_EQ(thirds[0].end, 1);
  EXPECT_EQ(thirds[1].first, 1);
  EXPECT_EQ(thirds[1].end, 3);
  // Shrinking, each source pixel falls in exactly one target pixel.
  int next = 0;
  for (const SourceSpan span : SourceSpans(640, 133)) {
    EXPECT_EQ(span.first, next);
    EXPECT_LT(span.first, span.end);
    next = span.end;
  }
  EXPECT_EQ(next, 640);
  // Growing: every target pixel has at least one source pixel, within the source.
  for (const SourceSpan span : SourceSpans(350, 507)) {
    EXPECT_LT(span.first, span.end);
    EXPECT_LE(span.end, 350);
  }
}

TEST(PictureScale, TheHighestColourWinsSoALonePointStays) {
  IndexedImage screen = Screen();
  screen.at(320, 175) = 15;  // the seed
  screen.at(98, 40) = 1;     // the trail's last point beside its head
  screen.at(99, 41) = 14;
  // The two trail points fall in one target pixel: 98 and 99 times 133 / 640 both give 20, 40 and
  // 41 times 100 / 350 both give 11. Colour 14 beats 1 there, so with the seed two pixels are lit
  // and not three.
  const IndexedImage small = ScaleByHighestColour(screen, 133, 100);
  int lit = 0;
  for (const std::uint8_t pixel : small.pixels) lit += pixel != 0 ? 1 : 0;
  EXPECT_EQ(lit, 2);
  EXPECT_EQ(small.at(320 * 133 / 640, 175 * 100 / 350), 15);
  EXPECT_EQ(small.at(98 * 133 / 640, 40 * 100 / 350), 14);

  // Grown, each pixel takes one of its source pixels' colours: nothing new appears.
  const IndexedImage large = ScaleByHighestColour(screen, 676, 507);
  for (const std::uint8_t pixel : large.pixels) {
    EXPECT_TRUE(pixel == 0 || pixel == 1 || pixel == 14 || pixel == 15);
  }
  // The + 1 steps over the rounding: 175 * 507 / 350 is 253.5, cut to 253, and that target row
  // still begins in source row 174 (253 * 350 / 507 = 174.6). Row 254 begins in 175.
  EXPECT_EQ(large.at(320 * 676 / 640 + 1, 175 * 507 / 350 + 1), 15);
}

TEST(TerminalLayout, LargestFourByThreeInWholeCellsCentred) {
  // left, top, columns and rows count cells; width and height count picture pixels. Symbols have
  // one pixel across and two down in a cell (133 x 50 cells, 133 x 100 pixels), images the cell's
  // own pixels (113 * 6 = 678, 39 * 13 = 507).
  struct Case {
    TerminalSize size;
    TerminalWay way;
    int left, top, columns, rows, width, height;
  };
  // The side that is not the limit is rounded to the nearest cell. With 39 rows of 13 pixels the
  // height is 507 and the 4:3 width 676, or 112.7 cells of 6, so 113 columns. With 45 columns of 8
  // the width is 360 and the height 270, or 16.9 cells of 16, so 17 rows.
  const std::vector<Case> cases = {
      // Cells of unknown size are taken as 8 x 16: 50 rows are 800 pixels, 1066 wide.
      {{160, 50, 0, 0}, TerminalWay::kSymbols, 13, 0, 133, 50, 133, 100},
      // A wide terminal is limited by its height, a tall one by its width.
      {{80, 60, 0, 0}, TerminalWay::kSymbols, 0, 15, 80, 30, 80, 60},
      {{45, 20, 0, 0}, TerminalWay::kSymbols, 0, 1, 45, 17, 45, 34},
      // Images keep the last row free and use the cells' pixels.
      {{120, 40, 6, 13}, TerminalWay::kSixel, 3, 0, 113, 39, 678, 507},
      {{100, 30, 10, 20}, TerminalWay::kKitty, 11, 0, 77, 29, 770, 580},
  };
  for (const Case& c : cases) {
    const PictureLayout layout = ComputeTerminalLayout(c.size, c.way);
    EXPECT_TRUE(layout.fits);
    EXPECT_EQ(layout.left, c.left) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(layout.top, c.top) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(layout.columns, c.columns) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(layout.rows, c.rows) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(layout.width, c.width) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(layout.height, c.height) << c.size.columns << "x" << c.size.rows;
  }
  EXPECT_TRUE(ComputeTerminalLayout({kMinimumColumns, kMinimumRows}, TerminalWay::kSymbols).fits);
  EXPECT_FALSE(ComputeTerminalLayout({kMinimumColumns - 1, 50}, TerminalWay::kSymbols).fits);
  EXPECT_FALSE(ComputeTerminalLayout({160, kMinimumRows - 1}, TerminalWay::kSixel).fits);
}

// Whichever side limits it, the picture's cells are 4:3 within half a cell, and one row more
// would not be: the terminal's height or its width (half a cell over) stops it.
TEST(TerminalLayout, FourByThreeWithinHalfACellForEverySize) {
  const std::vector<TerminalSize> sizes = {
      {40, 15, 0, 0},   {45, 20, 0, 0},   {50, 18, 0, 0},  {100, 40, 0, 0},  {81, 61, 0, 0},
      {200, 30, 0, 0},  {47, 100, 0, 0},  {160, 50, 0, 0}, {40, 15, 9, 18},  {123, 41, 7, 15},
      {90, 70, 10, 20}, {300, 20, 6, 13}, {41, 200, 8, 8}, {64, 24, 12, 25},
  };
  for (const TerminalWay way : {TerminalWay::kSymbols, TerminalWay::kSixel}) {
    for (const TerminalSize& size : sizes) {
      const PictureLayout layout = ComputeTerminalLayout(size, way);
      const bool known = size.cellWidth > 0;
      const std::int64_t cellWidth = known ? size.cellWidth : kAssumedCellWidth;
      const std::int64_t cellHeight = known ? size.cellHeight : kAssumedCellHeight;
      const int usableRows = way == TerminalWay::kSymbols ? size.rows : size.rows - 1;
      // Width and 4:3 width in sixths of a pixel, to stay in integers.
      const std::int64_t width6 = 6 * layout.columns * cellWidth;
      // The 4:3 width is rows * cellHeight * 4 / 3, six times that is 8 * rows * cellHeight, and
      // half a cell is 3 * cellWidth. For 45 x 20 in symbols: 6 * 45 * 8 = 2160 against 8 * 17 *
      // 16 = 2176, 16 apart where 24 is allowed.
      const std::int64_t fourByThree6 = 8 * layout.rows * cellHeight;
      const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                               (way == TerminalWay::kSymbols ? " symbols" : " image");
      ASSERT_TRUE(layout.fits) << name;
      EXPECT_LE(std::abs(width6 - fourByThree6), 3 * cellWidth) << name;
      // If rows are left over, one more must need over half a cell more than the terminal's width.
      // With 45 columns, 18 rows come to 8 * 18 * 16 = 2304, past (270 + 3) * 8 = 2184.
      EXPECT_TRUE(layout.rows == usableRows ||
                  8 * (layout.rows + 1) * cellHeight > (6 * size.columns + 3) * cellWidth)
          << name << ": " << layout.rows << " rows";
      EXPECT_LE(layout.columns, size.columns) << name;
      EXPECT_LE(layout.rows, usableRows) << name;
      EXPECT_EQ(layout.left, (size.columns - layout.columns) / 2) << name;
      EXPECT_EQ(layout.top, (usableRows - layout.rows) / 2) << name;
    }
  }
}

// A sixel image decoded: the colour of each pixel as its register's percentages, -1 where none
// was set.
struct SixelPicture {
  int width = 0;
  int height = 0;
  std::map<int, std::array<int, 3>> registers;
  std::vector<int> pixels;  // register numbers
};

// Reads the one form the encoder is expected to write: introducer, q, raster attributes with a 1:1
// aspect and the size, then data up to the closing escape and backslash. Pixels start at -1, so
// one that was never painted differs from one painted in colour 0.
SixelPicture DecodeSixel(const std::string& text) {
  SixelPicture picture;
  std::size_t at = text.find('q');
  EXPECT_EQ(text.substr(0, 2), "\x1bP");
  EXPECT_EQ(text.substr(text.size() - 2), "\x1b\\");
  auto number = [&](std::size_t& i) {
    int value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = value * 10 + (text[i++] - '0');
    }
    return value;
  };
  std::size_t i = at + 1;
  EXPECT_EQ(text.substr(i, 5), "\"1;1;");
  i += 5;
  picture.width = number(i);
  ++i;
  picture.height = number(i);
  picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), -1);
  int colour = 0;
  int x = 0;
  int band = 0;
  while (i < text.size() - 2) {
    const char c = text[i];
    // A number alone selects a register; a number followed by ;2; and three percentages defines it
    // as RGB as well. Either way it becomes the current colour, and x stays where it is.
    if (c == '#') {
      ++i;
      colour = number(i);
      if (text[i] == ';') {
        ++i;
        EXPECT_EQ(number(i), 2);
        std::array<int, 3> rgb{};
        for (int& channel : rgb) {
          ++i;
          channel = number(i);
        }
        picture.registers[colour] = rgb;
      }
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++i;
      repeat = number(i);
    }
    const char sixel = text[i++];
    // A dollar sign goes back to the left edge of the same band, so that another colour can be
    // laid over it; a minus sign goes on to the next band, six rows down.
    if (sixel == '$') {
      x = 0;
    } else if (sixel == '-') {
      x = 0;
      band += 6;
    } else {
      // A data character is '?' plus six bits, the lowest bit being the top row: '~' is 126 - 63 =
      // 63, all six rows. Clear bits leave the pixel as it was, which is what lets several colours
      // share a band.
      const int bits = sixel - '?';
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((bits & (1 << bit)) == 0) continue;
          EXPECT_LT(x, picture.width);
          EXPECT_LT(band + bit, picture.height);
          picture.pixels[static_cast<std::size_t>((band + bit) * picture.width + x)] = colour;
        }
      }
    }
  }
  return picture;
}

TEST(Sixel, EveryPixelInItsPaletteColourAtTheImagesOwnHeight) {
  // 20 x 13: two full bands and one of a single row; runs long and short.
  IndexedImage picture(30, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) picture.at(x, y) = static_cast<std::uint8_t>((x / 7 + y) % 16);
  }
  // In the image this is column 7, row 12: the lone row of the third band, where just the lowest
  // bit may be set. It replaces a 15 and so breaks a run of seven into five, one and one.
  picture.at(12, 14) = 14;
  std::string out;
  AppendSixelImage(picture, 5, 2, 20, 13, out);
  const SixelPicture decoded = DecodeSixel(out);
  ASSERT_EQ(decoded.width, 20);
  ASSERT_EQ(decoded.height, 13);
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 20; ++x) {
      const int colour = picture.at(5 + x, 2 + y);
      ASSERT_EQ(decoded.pixels[static_cast<std::size_t>(y * 20 + x)], colour) << x << "," << y;
      const display::Rgb rgb =
          display::PaletteRgb(display::ColourIndex{static_cast<std::uint8_t>(colour)});
      EXPECT_EQ(
          decoded.registers.at(colour),
          (std::array<int, 3>{SixelPercent(rgb.r), SixelPercent(rgb.g), SixelPercent(rgb.b)}));
    }
  }
  // Percentages are rounded to the nearest: 170 / 255 is 66.7 and becomes 67, 85 / 255 is 33.3 and
  // becomes 33.
  EXPECT_EQ(SixelPercent(0xFF), 100);
  EXPECT_EQ(SixelPercent(0xAA), 67);
  EXPECT_EQ(SixelPercent(0x55), 33);
  EXPECT_EQ(SixelPercent(0x00), 0);
}

TEST(Kitty, ChunkedCompressedRgbOfTheTileUnderItsId) {
  // Noise, so that the data takes several chunks.
  IndexedImage picture(200, 120);
  // A fixed start gives the same noise at every run. The top four bits of each step are taken, so
  // the values stay within the 16 palette colours.
  std::uint32_t noise = 1;
  for (std::uint8_t& pixel : picture.pixels) {
    noise = noise * 1103515245u + 12345u;
    pixel = static_cast<std::uint8_t>(noise >> 28);
  }
  std::string out;
  AppendKittyImage(picture, 10, 20, 150, 90, 7, out);
  // Every chunk an escape sequence; the first carries the keys, all but the last m=1.
  std::string data;
  std::size_t at = 0;
  int chunks = 0;
  while (at < out.size()) {
    ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0);
    const std::size_t end = out.find("\x1b\\", at);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    const std::string keys = body.substr(0, semicolon);
    if (chunks == 0) {
      // s and v must be the size of the tile, not of the whole picture, and i the id passed in.
      // C=1 keeps the cursor where it is and q=2 keeps the terminal from answering, as an answer
      // would arrive among the keys.
      EXPECT_EQ(keys.substr(0, keys.find(",m=")), "a=T,f=24,o=z,s=150,v=90,i=7,C=1,q=2");
    }
    const bool more = keys.ends_with("m=1");
    EXPECT_TRUE(more || keys.ends_with("m=0"));
    EXPECT_LE(body.size() - semicolon - 1, 4096u);
    data += body.substr(semicolon + 1);
    ++chunks;
    at = end + 2;
    // The m flag must agree with what follows: m=1 on the last chunk would leave a terminal
    // waiting, m=0 earlier would end the image too soon.
    EXPECT_EQ(more, at < out.size());
  }
  EXPECT_GT(chunks, 1);
  // Base64 by hand: each digit adds six bits, and a byte is taken off the top once eight are
  // there. Over four digits the count left goes 6, 4, 2, 0, which gives three bytes. Older bits
  // stay in the word, and the cast to a byte drops them.
  std::vector<unsigned char> packed;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : data) {
    if (c == '=') break;
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    bits = bits << 6 | static_cast<std::uint32_t>(digits.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      packed.push_back(static_cast<unsigned char>(bits >> count));
    }
  }
  std::vector<unsigned char> rgb(150 * 90 * 3);
  // uncompress takes the room available in size and leaves the length written there. Data that is
  // too long fails the call; data that is too short is caught by comparing the sizes.
  uLongf size = static_cast<uLongf>(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 150; ++x) {
      const display::Rgb expected =
          display::PaletteRgb(display::ColourIndex{picture.at(10 + x, 20 + y)});
      const std::size_t i = static_cast<std::size_t>(y * 150 + x) * 3;
      ASSERT_EQ((display::Rgb{rgb[i], rgb[i + 1], rgb[i + 2]}), expected) << x << "," << y;
    }
  }
}

// What a terminal shows after some output: each cell's upper and lower colour (truecolour), from
// cursor moves, colours and the half blocks and blanks the picture writes.
struct Shown {
  // Play adds to these maps and never takes a cell out, so one Shown can follow several updates. A
  // character also stays listed after its cell is drawn over; to see which characters are there
  // now, start with a new Shown.
  std::map<std::pair<int, int>, std::pair<int, int>> cells;  // (column, row) -> (top, bottom)
  std::map<std::pair<int, int>, char> characters;            // other characters, by cell
  int moves = 0;
};

// Cursor and colours start afresh at each call, with -1 for a colour not yet set. Output that
// relied on the state left by the update before it would therefore show wrong cells here.
void Play(const std::string& out, Shown& shown) {
  int column = 0;
  int row = 0;
  int fg = -1;
  int bg = -1;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b') {
      // Understands sequences of the form escape, bracket, numbers, then H or m, and starts at the
      // first number, two bytes in.
      const std::size_t end = out.find_first_of("Hm", i);
      std::vector<int> numbers{0};
      for (std::size_t j = i + 2; j < end; ++j) {
        if (out[j] == ';') {
          numbers.push_back(0);
        } else {
          numbers.back() = numbers.back() * 10 + (out[j] - '0');
        }
      }
      // Cursor positions are row before column and count from 1. A colour is taken just from a
      // sequence of five numbers, 38 or 48, 2, r, g, b, so foreground and background must come in
      // sequences of their own; other m sequences, a reset among them, change nothing here.
      if (out[end] == 'H') {
        row = numbers[0] - 1;
        column = numbers[1] - 1;
        ++shown.moves;
      } else if (numbers.size() == 5 && numbers[0] == 38) {
        fg = numbers[2] << 16 | numbers[3] << 8 | numbers[4];
      } else if (numbers.size() == 5 && numbers[0] == 48) {
        bg = numbers[2] << 16 | numbers[3] << 8 | numbers[4];
      }
      i = end + 1;
    } else if (out.compare(i, 3, "\xe2\x96\x80") == 0) {
      // The upper half block takes three bytes but one cell: the foreground is its top pixel, the
      // background its bottom one.
      shown.cells[{column++, row}] = {fg, bg};
      i += 3;
    } else {
      if (out[i] != ' ') shown.characters[{column, row}] = out[i];
      shown.cells[{column++, row}] = {out[i] == ' ' ? bg : fg, bg};
      ++i;
    }
  }
}

int Packed(std::uint8_t index) {
  const display::Rgb rgb = display::PaletteRgb(display::ColourIndex{index});
  return rgb.r << 16 | rgb.g << 8 | rgb.b;
}

TEST(TerminalPicture, SymbolsShowTheScaledPictureThenOnlyTheCellsThatChange) {
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  TerminalPicture picture(TerminalWay::kSymbols, SymbolColours::kTrueColour, info);
  // The test gives up its reference before the first Update, so the picture cannot count on the
  // caller to keep info alive.
  chafa_term_info_unref(info);
  const PictureLayout layout = ComputeTerminalLayout({160, 50, 0, 0}, TerminalWay::kSymbols);
  picture.SetLayout(layout);

  IndexedImage screen = Screen();
  // At 133 x 100 pixels, (200, 100) scales to (41, 28) and (200, 104) to (41, 29), the two halves
  // of cell row 14. The last one, (639, 349), is the raster's far corner and checks that the edge
  // is not cut off.
  screen.at(320, 175) = 15;
  screen.at(200, 100) = 14;
  screen.at(200, 104) = 12;  // the cell's other half
  screen.at(639, 349) = 9;
  std::string out;
  picture.Update(screen, out);
  Shown shown;
  Play(out, shown);
  const IndexedImage scaled = ScaleByHighestColour(screen, layout.width, layout.height);
  ASSERT_EQ(shown.cells.size(), static_cast<std::size_t>(layout.columns * layout.rows));
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      const std::pair<int, int> expected{Packed(scaled.at(column, row * 2)),
                                         Packed(scaled.at(column, row * 2 + 1))};
      ASSERT_EQ(shown.cells.at({layout.left + column, layout.top + row}), expected)
          << column << "," << row;
    }
  }

  // Nothing changed: nothing is sent. One pixel changed: one cell, after one move.
  out.clear();
  picture.Update(screen, out);
  EXPECT_EQ(out, "");
  screen.at(200, 100) = 0;
  picture.Update(screen, out);
  Shown changed;
  Play(out, changed);
  EXPECT_EQ(changed.moves, 1);
  ASSERT_EQ(changed.cells.size(), 1u);
  // Cell 13 + 41 = 54 across and 28 / 2 = 14 down. Its lower half keeps colour 12, so the cell is
  // written again with both colours even though one half changed.
  const int cellColumn = layout.left + 200 * layout.width / 640;
  const int cellRow = layout.top + 100 * layout.height / 350 / 2;
  EXPECT_EQ(changed.cells.begin()->first, std::make_pair(cellColumn, cellRow));
  // Room for one move, two colour sequences of at most 19 bytes each and a three-byte half block,
  // but not for a redrawn row.
  EXPECT_LT(out.size(), 60u);
}

// The report's lines in symbols: each whole from the cell under its first glyph, in grey on black,
// the other cells under its glyphs blank; gone again when the text goes.
TEST(TerminalPicture, SymbolsWriteTheReportAsCharacters) {
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  TerminalPicture picture(TerminalWay::kSymbols, SymbolColours::kTrueColour, info);
  chafa_term_info_unref(info);
  const PictureLayout layout = ComputeTerminalLayout({160, 50, 0, 0}, TerminalWay::kSymbols);
  picture.SetLayout(layout);
  IndexedImage screen = Screen();
  // Any three neighbours in a row hold one pixel of colour 7, so wherever the raster shrinks onto
  // these glyphs the scaled pixel is 7. That makes the grey at the end of the test certain.
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 56; ++x) screen.at(x, y) = (x + y) % 3 == 0 ? 7 : 0;  // glyph pixels
  }
  screen.at(100, 3) = 14;  // a walker beside the text
  std::vector<TerminalPicture::TextCharacter> text;
  for (int i = 0; i < 7; ++i) text.push_back({i * 8, 0, 8, 14, "*Break*"[i]});
  text.push_back({0, 14, 8, 14, 'H'});
  text.push_back({8, 14, 8, 14, 'i'});
  picture.SetText(text);
  std::string out;
  picture.Update(screen, out);
  Shown shown;
  Play(out, shown);
  const int grey = Packed(7);
  std::string first;
  std::string second;
  for (int column = 0; column < 7; ++column) {
    // Indexing the map adds a zero character for a cell that has none, so a missing letter fails
    // the comparison below instead of throwing.
    first += shown.characters[{layout.left + column, layout.top}];
    EXPECT_EQ(shown.cells.at({layout.left + column, layout.top}).first, grey);
    EXPECT_EQ(shown.cells.at({layout.left + column, layout.top}).second, 0);
  }
  for (int column = 0; column < 2; ++column) {
    // The second line starts at raster row 14, and 14 * 100 / 350 = 4 pixels are two cell rows,
    // hence top + 2.
    second += shown.characters[{layout.left + column, layout.top + 2}];
  }
  EXPECT_EQ(first, "*Break*");
  EXPECT_EQ(second, "Hi");
  // Under the glyphs and beyond the characters: blank; beyond the glyphs: the picture.
  const int glyphsEnd = 56 * layout.width / 640;
  // Seven glyphs of 8 pixels reach to column 56 * 133 / 640 = 11, but their characters fill just
  // seven cells. The glyph pixels under the other four must not show beside the text.
  for (int column = 7; column < glyphsEnd; ++column) {
    EXPECT_EQ(shown.cells.at({layout.left + column, layout.top}), std::make_pair(0, 0)) << column;
  }
  // Raster row 3 falls in the picture's second pixel row: the lower half of the first cell row.
  EXPECT_EQ(shown.cells.at({layout.left + 100 * layout.width / 640, layout.top}).second,
            Packed(14));

  // The raster is the same as before; taking the text away must by itself bring the covered cells
  // back.
  picture.SetText({});
  picture.Update(screen, out);
  Play(out, shown);
  EXPECT_EQ(shown.cells.at({layout.left, layout.top}).first, Packed(7));  // the glyph pixels again
}

// The report and the prompt in consecutive text rows, in pictures down to the smallest: each in a
// picture row of its own, whole, in order.
TEST(TerminalPicture, SymbolsKeepEachReportLineInSmallPictures) {
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  for (const TerminalSize size :
       {TerminalSize{40, 15}, TerminalSize{50, 18}, TerminalSize{160, 50}}) {
    TerminalPicture picture(TerminalWay::kSymbols, SymbolColours::kTrueColour, info);
    const PictureLayout layout = ComputeTerminalLayout(size, TerminalWay::kSymbols);
    picture.SetLayout(layout);
    std::vector<TerminalPicture::TextCharacter> text;
    const std::string lines[] = {"*Break*", "Hit any key to return to system"};
    for (int line = 0; line < 2; ++line) {
      for (std::size_t i = 0; i < lines[line].size(); ++i) {
        text.push_back({static_cast<int>(i) * 8, line * 14, 8, 14, lines[line][i]});
      }
    }
    picture.SetText(text);
    std::string out;
    picture.Update(Screen(), out);
    Shown shown;
    Play(out, shown);
    std::vector<std::string> rows;
    for (int row = 0; row < layout.rows; ++row) {
      std::string characters;
      for (int column = 0; column < layout.columns; ++column) {
        const auto found = shown.characters.find({layout.left + column, layout.top + row});
        characters += found != shown.characters.end() ? found->second : ' ';
      }
      // Rows without characters are passed over, so the lines may stand apart, but there must be
      // two of them and in this order.
      if (characters.find_first_not_of(' ') != std::string::npos) rows.push_back(characters);
    }
    ASSERT_EQ(rows.size(), 2u) << size.columns << "x" << size.rows;
    EXPECT_TRUE(rows[0].starts_with(lines[0] + " ")) << size.columns << "x" << size.rows;
    EXPECT_TRUE(rows[1].starts_with(lines[1])) << size.columns << "x" << size.rows;
  }
  // All three pictures were made from this one info, so the test lets go of it after the loop.
  chafa_term_info_unref(info);
}

// Walker-like changes, frame after frame on the same canvases: what the terminal shows stays the
// picture.
TEST(TerminalPicture, SymbolsFollowManyChanges) {
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  TerminalPicture picture(TerminalWay::kSymbols, SymbolColours::kTrueColour, info);
  chafa_term_info_unref(info);
  const PictureLayout layout = ComputeTerminalLayout({160, 50, 0, 0}, TerminalWay::kSymbols);
  picture.SetLayout(layout);
  IndexedImage screen = Screen();
  // One Shown for the whole run: a cell that an update wrongly leaves out keeps its old colours
  // here and fails the comparison with the full scaled picture.
  Shown shown;
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  constexpr std::array<std::uint8_t, 7> kColours{0, 1, 9, 10, 12, 14, 15};
  int x = 320;
  int y = 175;
  for (int frame = 0; frame < 300; ++frame) {
    for (int step = 0; step < 20; ++step) {
      x = std::clamp(x + static_cast<int>(next(3)) - 1, 200, 440);
      y = std::clamp(y + static_cast<int>(next(3)) - 1, 75, 275);
      // Colour 0 is among the choices, so points are also erased. A scaled pixel must then fall
      // back to the highest colour left among its source pixels, which an update that just adds
      // points would miss.
      screen.at(x, y) = kColours[next(kColours.size())];
    }
    std::string out;
    picture.Update(screen, out);
    Play(out, shown);
    const IndexedImage scaled = ScaleByHighestColour(screen, layout.width, layout.height);
    for (int row = 0; row < layout.rows; ++row) {
      for (int column = 0; column < layout.columns; ++column) {
        const std::pair<int, int> expected{Packed(scaled.at(column, row * 2)),
                                           Packed(scaled.at(column, row * 2 + 1))};
        ASSERT_EQ(shown.cells.at({layout.left + column, layout.top + row}), expected)
            << "frame " << frame << ", cell " << column << "," << row;
      }
    }
  }
}

}  // namespace
}  // namespace morvane::host

namespace morvane::host {
namespace {

// Images: a change sends the one tile it lies in again, as one image at the tile's top left cell.
TEST(TerminalPicture, ImagesSendOnlyTheTileThatChanged) {
  struct Case {
    TerminalWay way;
    std::string_view image;  // how each image begins
  };
  for (const Case c :
       {Case{TerminalWay::kSixel, "\x1bP0;1;0q"}, Case{TerminalWay::kKitty, "\x1b_Ga=T"},
        Case{TerminalWay::kIterm2, "\x1b]1337;File="}}) {
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    TerminalPicture picture(c.way, SymbolColours::kTrueColour, info);
    chafa_term_info_unref(info);
    const PictureLayout layout = ComputeTerminalLayout({120, 40, 6, 13}, c.way);
    picture.SetLayout(layout);
    IndexedImage screen = Screen();
    std::string out;
    picture.Update(screen, out);
    // Counts images, not chunks: a kitty image split into several chunks has a=T in the first one
    // alone.
    const auto count = [&](const std::string& text) {
      std::size_t n = 0;
      for (std::size_t at = text.find(c.image); at != std::string::npos;
           at = text.find(c.image, at + 1)) {
        ++n;
      }
      return n;
    };
    // Both divisions round up, since a partly filled tile at the right or bottom edge is an image
    // too.
    const std::size_t tiles =
        static_cast<std::size_t>((layout.columns + TerminalPicture::kImageTileColumns - 1) /
                                 TerminalPicture::kImageTileColumns) *
        static_cast<std::size_t>((layout.rows + TerminalPicture::kImageTileRows - 1) /
                                 TerminalPicture::kImageTileRows);
    EXPECT_EQ(count(out), tiles) << TerminalWayName(c.way);

    // The seed point at raster (199, 175): in the tile of its scaled pixel.
    screen.at(199, 175) = 15;
    out.clear();
    picture.Update(screen, out);
    EXPECT_EQ(count(out), 1u) << TerminalWayName(c.way);
    // For 678 x 507 pixels in cells of 6 x 13: 199 * 678 / 640 = 210 and 210 / 6 = 35 across, 175
    // * 507 / 350 = 253 and 253 / 13 = 19 down. The remainders taken off below lead back to the
    // tile's first cell, counted from the picture's corner and not the terminal's.
    const int cellColumn = layout.left + 199 * layout.width / 640 / layout.cellWidth;
    const int cellRow = layout.top + 175 * layout.height / 350 / layout.cellHeight;
    const int tileColumn =
        cellColumn - layout.left - (cellColumn - layout.left) % TerminalPicture::kImageTileColumns;
    const int tileRow =
        cellRow - layout.top - (cellRow - layout.top) % TerminalPicture::kImageTileRows;
    // Cursor positions count from 1, hence the + 1. The image must follow the move directly, as it
    // is drawn where the cursor stands.
    const std::string move = "\x1b[" + std::to_string(layout.top + tileRow + 1) + ";" +
                             std::to_string(layout.left + tileColumn + 1) + "H";
    EXPECT_EQ(out.substr(0, move.size() + c.image.size()), move + std::string(c.image))
        << TerminalWayName(c.way);
  }
}

}  // namespace
}  // namespace morvane::host
