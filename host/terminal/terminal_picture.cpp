/*
 * Turns the indexed raster into the escape sequences that bring a terminal's picture up to date,
 * sending just what changed since the last call. SetLayout must come first, since it sizes the
 * tile grid, the text overlay and the record of what is shown. Update then scales the raster,
 * compares it tile by tile with the image last sent, and passes changed tiles to the symbol or the
 * image drawing. Both of these append to the caller's string and share the remembered cursor
 * position and the scratch pixel buffer. Symbol tiles are compared once more cell by cell, with
 * the report's text laid over the picture.
 */
#include "host/terminal/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "display/palette.h"
#include "display/text_grid.h"
#include "host/terminal/kitty.h"
#include "host/terminal/picture_scale.h"
#include "host/terminal/sixel.h"

namespace morvane::host {
namespace {

constexpr gunichar kUpperHalf = 0x2580;
constexpr gunichar kLowerHalf = 0x2584;
constexpr gunichar kFullBlock = 0x2588;
// U+2580 in UTF-8, the one block character written out. The lower half and the full block are only
// read back from chafa and turned into colours for this one or for a space.
constexpr std::string_view kUpperHalfUtf8 = "\xe2\x96\x80";
// A cell that shows a report character, with the character as its other half.
constexpr std::int32_t kTextMark = INT32_MIN;
// Chafa's symbols are matched on cells of 8 x 8 pixels.
constexpr int kSymbolCellPixels = 8;

// Sixteen bytes hold any 32-bit int: the longest, -2147483648, takes 11 characters and the
// terminating zero.
void AppendNumber(int number, std::string& out) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", number);
  out.append(digits, static_cast<std::size_t>(length));
}

// Writes four bytes at `at`. Alpha is full, so chafa has nothing to blend with the canvas
// background.
void PutRgba(std::uint8_t index, std::uint8_t* at) {
  const display::Rgb rgb = display::PaletteRgb(display::ColourIndex{index});
  at[0] = rgb.r;
  at[1] = rgb.g;
  at[2] = rgb.b;
  at[3] = 0xFF;
}

// For symbols the mode also decides what DrawSymbolTile reads back and SetColour writes: packed
// RGB for true colour, palette indices for the other two. The modes here and the cases there have
// to change together.
ChafaCanvasMode CanvasMode(TerminalWay way, SymbolColours colours) {
  if (way != TerminalWay::kSymbols) return CHAFA_CANVAS_MODE_TRUECOLOR;
  switch (colours) {
    case SymbolColours::kTrueColour:
      return CHAFA_CANVAS_MODE_TRUECOLOR;
    case SymbolColours::k256:
      return CHAFA_CANVAS_MODE_INDEXED_240;  // the 6 x 6 x 6 cube and the greys, not the 16
    case SymbolColours::k16:
      return CHAFA_CANVAS_MODE_INDEXED_16;
  }
  return CHAFA_CANVAS_MODE_TRUECOLOR;
}

ChafaPixelMode PixelMode(TerminalWay way) {
  switch (way) {
    case TerminalWay::kSymbols:
      return CHAFA_PIXEL_MODE_SYMBOLS;
    case TerminalWay::kSixel:
      return CHAFA_PIXEL_MODE_SIXELS;
    case TerminalWay::kKitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case TerminalWay::kIterm2:
      return CHAFA_PIXEL_MODE_ITERM2;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

}  // namespace

TerminalPicture::TerminalPicture(TerminalWay way, SymbolColours colours, ChafaTermInfo* termInfo)
    : way_(way), colours_(colours), termInfo_(termInfo) {
  // The picture holds its own reference, released in the destructor, so the caller may drop its
  // own at any time after this.
  chafa_term_info_ref(termInfo_);
  // A tile is small: chafa's threads would cost more than they save.
  chafa_set_n_threads(1);
  // With just the space and the three blocks to choose from, each cell comes back as at most two
  // colours split at the middle, which is what a HalfCell can hold. Another symbol added here
  // would be drawn as if it were an upper half block.
  symbols_ = chafa_symbol_map_new();
  chafa_symbol_map_add_by_range(symbols_, ' ', ' ');
  chafa_symbol_map_add_by_range(symbols_, kUpperHalf, kUpperHalf);
  chafa_symbol_map_add_by_range(symbols_, kLowerHalf, kLowerHalf);
  chafa_symbol_map_add_by_range(symbols_, kFullBlock, kFullBlock);
}

TerminalPicture::~TerminalPicture() {
  for (const auto& [size, canvas] : canvases_) chafa_canvas_unref(canvas);
  chafa_symbol_map_unref(symbols_);
  chafa_term_info_unref(termInfo_);
}

void TerminalPicture::SetLayout(const PictureLayout& layout) {
  layout_ = layout;
  // The canvases carry the old layout's cell geometry, and the cache key is only their size in
  // cells, so one kept over a new layout could be returned with the wrong cell size.
  for (const auto& [size, canvas] : canvases_) chafa_canvas_unref(canvas);
  canvases_.clear();
  const bool symbols = way_ == TerminalWay::kSymbols;
  const int tileColumns = symbols ? kSymbolTileColumns : kImageTileColumns;
  const int tileRows = symbols ? kSymbolTileRows : kImageTileRows;
  // Rounded up, so a remainder gets a tile of its own, which Update cuts to the layout: 64 columns
  // in tiles of 10 would make 7 tiles, the last 4 columns wide.
  tileColumns_ = (layout.columns + tileColumns - 1) / tileColumns;
  tileRows_ = (layout.rows + tileRows - 1) / tileRows;
  PlaceText();
  Invalidate();
}

void TerminalPicture::SetText(const std::vector<TextCharacter>& text) {
  // Without this return, setting the same text again would empty shown_ and make the next Update
  // go through every tile.
  if (text == text_) return;
  text_ = text;
  PlaceText();
  shown_ = IndexedImage();  // every tile looked at again; only the cells that changed go out
}

// Each line of the report stands whole from the picture cell under its first glyph, a third of
// the way down (where the letters' bodies start, so that a line two picture rows high takes the
// upper one): the glyphs cover more cells than there are characters, and spread out over them the
// words would fall apart. In a picture of fewer rows than the text has, a line that would fall in
// the row of the line above goes in the row below it instead. The other cells under the glyphs
// are blank.
void TerminalPicture::PlaceText() {
  // In textCells_ a zero lets the picture show through, a space blanks the cell, and anything else
  // is the character to draw. For image ways, and when the layout does not fit, it stays all
  // zeros.
  textCells_.assign(
      static_cast<std::size_t>(layout_.columns) * static_cast<std::size_t>(layout_.rows), '\0');
  if (way_ != TerminalWay::kSymbols || !layout_.fits) return;
  // The picture cell that raster pixel (x, y) falls in, -1 outside the raster.
  const auto cellAt = [&](int x, int y) -> int {
    // Past this check x is at most kColumns - 1, so x * width / kColumns is at most width - 1, and
    // likewise for y. The cell is therefore always a valid index into textCells_. Multiplying
    // before dividing keeps the fraction that decides the cell.
    if (x < 0 || x >= display::kColumns || y < 0 || y >= display::kRows) return -1;
    const int column = x * layout_.width / display::kColumns / layout_.cellWidth;
    const int row = y * layout_.height / display::kRows / layout_.cellHeight;
    return row * layout_.columns + column;
  };
  // All cells under glyphs are blanked before any character is placed. Done line by line instead,
  // the blanks of one line could wipe out letters already placed for another.
  for (const TextCharacter& c : text_) {
    for (int y = c.top; y < c.top + c.height; ++y) {
      for (int x = c.left; x < c.left + c.width; ++x) {
        const int cell = cellAt(x, y);
        if (cell >= 0) textCells_[static_cast<std::size_t>(cell)] = ' ';
      }
    }
  }
  std::vector<TextCharacter> text = text_;
  // The run search below needs neighbours in order from left to right, and the row bookkeeping
  // needs text rows from top to bottom. Sorting a copy leaves text_ in the caller's order, which
  // SetText compares with.
  std::sort(text.begin(), text.end(), [](const TextCharacter& a, const TextCharacter& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  int lastTop = -1;  // the text row last placed, and the picture row it took
  int lastRow = -1;
  for (std::size_t i = 0; i < text.size();) {
    // A run of characters side by side in one text row.
    std::size_t end = i + 1;
    // A run ends at a new text row or at a gap between glyphs, so words set apart in the raster
    // each start from their own place in the picture.
    while (end < text.size() && text[end].top == text[i].top &&
           text[end].left == text[end - 1].left + text[end - 1].width) {
      ++end;
    }
    const int first = cellAt(text[i].left + text[i].width / 2, text[i].top + text[i].height / 3);
    int row = first / layout_.columns;
    if (text[i].top != lastTop && row <= lastRow) row = lastRow + 1;
    // A run is left out when its first glyph's sample point lies off the raster (cellAt gave -1)
    // or when its row falls below the picture. Only a placed run moves lastTop and lastRow on.
    if (first >= 0 && row < layout_.rows) {
      lastTop = text[i].top;
      lastRow = row;
      const int column = first % layout_.columns;
      // Characters past the right edge are dropped. Without the column check they would run on
      // into the start of the next picture row, as the cells lie row after row in one array.
      for (std::size_t k = i; k < end && column + static_cast<int>(k - i) < layout_.columns; ++k) {
        textCells_[static_cast<std::size_t>(row * layout_.columns + column) + (k - i)] =
            text[k].character;
      }
    }
    i = end;
  }
}

// Forgets both records of what the terminal shows. Emptying shown_ alone makes Update visit all
// tiles, but symbol cells equal to their shownCells_ entry would still be skipped, which is what
// SetText relies on.
void TerminalPicture::Invalidate() {
  shown_ = IndexedImage();
  shownCells_.assign(
      static_cast<std::size_t>(layout_.columns) * static_cast<std::size_t>(layout_.rows),
      HalfCell{});
}

// The cache owns the canvases and the caller must not unref the result. One layout needs at most
// four sizes: the full tile, the right edge, the bottom edge and the corner.
ChafaCanvas* TerminalPicture::CanvasFor(int columns, int rows) {
  const auto found = canvases_.find({columns, rows});
  if (found != canvases_.end()) return found->second;
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, columns, rows);
  chafa_canvas_config_set_pixel_mode(config, PixelMode(way_));
  chafa_canvas_config_set_canvas_mode(config, CanvasMode(way_, colours_));
  // Tiles are drawn apart from each other, so colours must come out the same wherever a pixel
  // lies. Dithering or preprocessing would alter the palette's colours and could make tile borders
  // visible.
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_bg_color(config, 0x000000);
  if (way_ == TerminalWay::kSymbols) {
    chafa_canvas_config_set_symbol_map(config, symbols_);
    chafa_canvas_config_set_cell_geometry(config, kSymbolCellPixels, kSymbolCellPixels);
  } else {
    chafa_canvas_config_set_cell_geometry(config, layout_.cellWidth, layout_.cellHeight);
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  // The canvas keeps what it needs of the configuration, so this function's reference can go at
  // once.
  chafa_canvas_config_unref(config);
  canvases_[{columns, rows}] = canvas;
  return canvas;
}

void TerminalPicture::Update(const IndexedImage& raster, std::string& out) {
  if (!layout_.fits) return;
  IndexedImage scaled = ScaleByHighestColour(raster, layout_.width, layout_.height);
  const bool symbols = way_ == TerminalWay::kSymbols;
  const int tileColumns = symbols ? kSymbolTileColumns : kImageTileColumns;
  const int tileRows = symbols ? kSymbolTileRows : kImageTileRows;
  // After Invalidate or SetText shown_ is an empty image of another size. This flag then marks
  // each tile as changed, and the comparison loop, which would read outside shown_, is not
  // entered.
  const bool everything = shown_.width != scaled.width || shown_.height != scaled.height;
  // Other output may have moved the cursor or changed the colours since the last call. As -1
  // matches no cell and no colour, the first move and the first colour are always written out.
  cursorColumn_ = -1;
  cursorRow_ = -1;
  penForeground_ = -1;
  penBackground_ = -1;
  const std::size_t before = out.size();
  for (int tileRow = 0; tileRow < tileRows_; ++tileRow) {
    for (int tileColumn = 0; tileColumn < tileColumns_; ++tileColumn) {
      const int left = tileColumn * tileColumns;
      const int top = tileRow * tileRows;
      const int columns = std::min(tileColumns, layout_.columns - left);
      const int rows = std::min(tileRows, layout_.rows - top);
      bool changed = everything;
      for (int y = top * layout_.cellHeight; !changed && y < (top + rows) * layout_.cellHeight;
           ++y) {
        const int x = left * layout_.cellWidth;
        const int width = columns * layout_.cellWidth;
        // One differing pixel is enough: the loop stops at the first pixel row that differs and
        // the whole tile is drawn.
        changed = !std::equal(scaled.from(x, y), scaled.from(x, y) + width, shown_.from(x, y));
      }
      if (!changed) continue;
      if (symbols) {
        DrawSymbolTile(scaled, left, top, columns, rows, out);
      } else {
        DrawImageTile(scaled, left, top, columns, rows, out);
      }
    }
  }
  // Leaves the terminal with default colours for whatever is written next. An unchanged picture
  // adds no bytes at all, not even this reset.
  if (out.size() != before) out.append("\x1b[0m");
  shown_ = std::move(scaled);
}

void TerminalPicture::DrawSymbolTile(const IndexedImage& scaled, int left, int top, int columns,
                                     int rows, std::string& out) {
  // Each cell as 8 x 8 pixels, its upper half the upper pixel's colour, so that chafa scales
  // nothing and matches the half blocks exactly.
  const int width = columns * kSymbolCellPixels;
  const int height = rows * kSymbolCellPixels;
  rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const int cellRow = y / kSymbolCellPixels;
    // Pixel rows 0 to 3 of a cell give 0 and rows 4 to 7 give 1. With top 4 and y 13, cellRow is 1
    // and half is 5 * 2 / 8 = 1, so the source is scaled row (4 + 1) * 2 + 1 = 11.
    const int half = (y % kSymbolCellPixels) * 2 / kSymbolCellPixels;
    const std::uint8_t* source = scaled.from(left, (top + cellRow) * 2 + half);
    std::uint8_t* at = &rgba_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
    for (int x = 0; x < width; ++x, at += 4) PutRgba(source[x / kSymbolCellPixels], at);
  }
  ChafaCanvas* canvas = CanvasFor(columns, rows);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), width, height,
                               width * 4);
  const bool rgb = colours_ == SymbolColours::kTrueColour;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const gunichar symbol = chafa_canvas_get_char_at(canvas, column, row);
      gint foreground = 0;
      gint background = 0;
      // Packed 0xRRGGBB for true colour; for the indexed modes the raw call gives the palette
      // index, which is what SetColour puts into its sequence.
      if (rgb) {
        chafa_canvas_get_colors_at(canvas, column, row, &foreground, &background);
      } else {
        chafa_canvas_get_raw_colors_at(canvas, column, row, &foreground, &background);
      }
      // Brought to one form, upper colour then lower, whichever symbol chafa chose. Colour 1 over
      // 4 may come as an upper half of 1 on 4 or a lower half of 4 on 1; both become {1, 4}, so a
      // mere change of symbol sends nothing.
      HalfCell cell{foreground, background};
      if (symbol == kLowerHalf) cell = {background, foreground};
      if (symbol == kFullBlock) cell = {foreground, foreground};
      if (symbol == ' ') cell = {background, background};
      const std::size_t index =
          static_cast<std::size_t>(top + row) * static_cast<std::size_t>(layout_.columns) +
          static_cast<std::size_t>(left + column);
      const char text = textCells_[index];
      // The mark cannot equal a colour, since indices and packed RGB are not negative. Text cells
      // thus compare by character, and picture changes beneath them send nothing.
      if (text != '\0') cell = {kTextMark, text};
      HalfCell& shown = shownCells_[index];
      if (cell == shown) continue;
      shown = cell;
      MoveTo(layout_.left + left + column, layout_.top + top + row, out);
      // Has to be tested before the colours are compared or used: in a marked cell `bottom` is a
      // character, not a colour.
      if (cell.top == kTextMark) {
        // The report's grey on black: 7 and 0 of the 16 colours, 248 and 16 of the 256.
        const display::Rgb grey = display::PaletteRgb(display::kTextColour);
        const std::int32_t packed = grey.r << 16 | grey.g << 8 | grey.b;
        const bool sixteen = colours_ == SymbolColours::k16;
        const bool indexed = colours_ == SymbolColours::k256;
        SetColour(sixteen ? 7 : indexed ? 248 : packed, false, out);
        SetColour(sixteen ? 0 : indexed ? 16 : 0x000000, true, out);
        out.push_back(static_cast<char>(cell.bottom));
      } else if (cell.top == cell.bottom) {
        // A single colour needs only the background, so the foreground pen stays as it was and may
        // save a sequence later.
        SetColour(cell.top, true, out);
        out.push_back(' ');
      } else {
        SetColour(cell.top, false, out);
        SetColour(cell.bottom, true, out);
        out.append(kUpperHalfUtf8);
      }
      // Printing moves the terminal's cursor one cell right, so the next changed cell needs no
      // move if it is the direct neighbour.
      ++cursorColumn_;
    }
  }
}

void TerminalPicture::DrawImageTile(const IndexedImage& scaled, int left, int top, int columns,
                                    int rows, std::string& out) {
  const int x0 = left * layout_.cellWidth;
  const int y0 = top * layout_.cellHeight;
  const int width = columns * layout_.cellWidth;
  const int height = rows * layout_.cellHeight;
  if (way_ == TerminalWay::kSixel || way_ == TerminalWay::kKitty) {
    // An unknown column makes MoveTo write the position even if the remembered one happens to
    // match.
    cursorColumn_ = -1;
    MoveTo(layout_.left + left, layout_.top + top, out);
    if (way_ == TerminalWay::kSixel) {
      AppendSixelImage(scaled, x0, y0, width, height, out);
    } else {
      // One image id a tile, from 1.
      const int tilesAcross = (layout_.columns + kImageTileColumns - 1) / kImageTileColumns;
      // The id depends only on the tile's place, so a tile drawn again under the same layout keeps
      // it. With 4 tiles across, the tile in tile row 2 and tile column 1 gets 2 * 4 + 1 + 1 = 10.
      const auto id = static_cast<std::uint32_t>((top / kImageTileRows) * tilesAcross +
                                                 left / kImageTileColumns + 1);
      AppendKittyImage(scaled, x0, y0, width, height, id, out);
    }
    // Where the cursor stands after an image is not tracked, so it counts as unknown from here.
    cursorColumn_ = -1;
    cursorRow_ = -1;
    return;
  }
  rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = scaled.from(x0, y0 + y);
    std::uint8_t* at = &rgba_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
    for (int x = 0; x < width; ++x, at += 4) PutRgba(source[x], at);
  }
  ChafaCanvas* canvas = CanvasFor(columns, rows);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), width, height,
                               width * 4);
  // The caller owns the printed string: its bytes are copied to `out` first, then TRUE frees the
  // text along with the GString.
  GString* printed = chafa_canvas_print(canvas, termInfo_);
  cursorColumn_ = -1;
  MoveTo(layout_.left + left, layout_.top + top, out);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  cursorColumn_ = -1;
  cursorRow_ = -1;
}

// Takes cells counted from 0, while the sequence counts from 1 and names the row first: column 8,
// row 0 becomes ESC [ 1 ; 9 H.
void TerminalPicture::MoveTo(int column, int row, std::string& out) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  out.append("\x1b[");
  AppendNumber(row + 1, out);
  out.push_back(';');
  AppendNumber(column + 1, out);
  out.push_back('H');
  cursorColumn_ = column;
  cursorRow_ = row;
}

// Foreground and background are remembered apart, and a colour already set writes nothing.
// `colour` must be in the form of colours_: packed RGB or a palette index.
void TerminalPicture::SetColour(std::int32_t colour, bool background, std::string& out) {
  std::int32_t& pen = background ? penBackground_ : penForeground_;
  if (pen == colour) return;
  pen = colour;
  out.append("\x1b[");
  switch (colours_) {
    case SymbolColours::kTrueColour:
      out.append(background ? "48;2;" : "38;2;");
      AppendNumber((colour >> 16) & 0xFF, out);
      out.push_back(';');
      AppendNumber((colour >> 8) & 0xFF, out);
      out.push_back(';');
      AppendNumber(colour & 0xFF, out);
      break;
    case SymbolColours::k256:
      out.append(background ? "48;5;" : "38;5;");
      AppendNumber(colour, out);
      break;
    case SymbolColours::k16:
      // Colours 0 to 7 use the normal codes and 8 to 15 the bright ones: foreground 7 gives 30 + 7
      // = 37, background 12 gives 100 + 4 = 104.
      AppendNumber((colour < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + colour % 8,
                   out);
      break;
  }
  out.push_back('m');
}

}  // namespace morvane::host
