/*
 * Draws console characters as pixels on the surface's raster and moves the text cursor held in its
 * state. WriteCharacter is the way in: a printable character is drawn at the current cursor, and
 * only then does the cursor advance. At the bottom of the window NextRow has the pixels themselves
 * scrolled before it settles the row. Cursor columns and rows count from 1, pixels from 0.
 */
#include "display/text_grid.h"

namespace morvane::display {

namespace glyphs {
// Converted at build time from the console fonts Lat15-VGA14 and Lat15-VGA8.
extern const std::uint8_t k8x14[256][14];
extern const std::uint8_t k8x8[256][8];
}  // namespace glyphs

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kBackspace = '\b';
constexpr char kBell = '\a';

// The text window: rows 1 to the one before the legend row.
int LastWindowRow(const SurfaceState& state) {
  return state.textRows - 1;
}

void DrawGlyph(Surface& surface, std::uint8_t character) {
  const SurfaceState& state = surface.state();
  // Column 3 of row 2 with cells 14 high starts at pixel (16, 14).
  const int left = (state.cursorColumn - 1) * kCellWidth;
  const int top = (state.cursorRow - 1) * state.cellHeight;
  for (int row = 0; row < state.cellHeight; ++row) {
    const std::uint8_t bits = GlyphRow(character, row, state.cellHeight);
    for (int column = 0; column < kCellWidth; ++column) {
      const bool on = (bits & (0x80u >> column)) != 0;
      surface.raster().Set(left + column, top + row, on ? kTextColour : kTextBackground);
    }
  }
}

// Rows 2 to the last window row move up one row; the last window row becomes blank.
void ScrollWindow(Surface& surface) {
  const SurfaceState& state = surface.state();
  Raster& raster = surface.raster();
  const int bottom = LastWindowRow(state) * state.cellHeight;  // first pixel row below the window
  // Goes top to bottom so that each row is read before it is overwritten. With 25 text rows of 14
  // pixels, bottom is 336 and pixel rows 14 to 335 land on 0 to 321.
  for (int row = 0; row + state.cellHeight < bottom; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      raster.Set(column, row, raster.At(column, row + state.cellHeight));
    }
  }
  for (int row = bottom - state.cellHeight; row < bottom; ++row) {
    for (int column = 0; column < kColumns; ++column) raster.Set(column, row, kTextBackground);
  }
}

void NextRow(Surface& surface) {
  SurfaceState& state = surface.mutable_state();
  // A cursor already on the legend row also scrolls the window and is brought back into it.
  if (state.cursorRow >= LastWindowRow(state)) {
    ScrollWindow(surface);
    state.cursorRow = static_cast<std::uint8_t>(LastWindowRow(state));
  } else {
    ++state.cursorRow;
  }
}

}  // namespace

std::uint8_t GlyphRow(std::uint8_t character, int row, int cellHeight) {
  const auto r = static_cast<std::size_t>(row);
  return cellHeight == 8 ? glyphs::k8x8[character][r] : glyphs::k8x14[character][r];
}

void WriteCharacter(Surface& surface, char character) {
  SurfaceState& state = surface.mutable_state();
  switch (character) {
    case kCarriageReturn:
      state.cursorColumn = 1;
      return;
    case kLineFeed:
      NextRow(surface);
      break;
    case kBackspace:
      if (state.cursorColumn > 1) --state.cursorColumn;
      return;
    case kBell:
      return;
    default:
      // The cast keeps codes from 128 up from becoming negative table indexes where char is
      // signed.
      DrawGlyph(surface, static_cast<std::uint8_t>(character));
      if (state.cursorColumn >= state.textColumns) {
        state.cursorColumn = 1;
        NextRow(surface);
      } else {
        ++state.cursorColumn;
      }
      break;
  }
  surface.NoteChange();
}

}  // namespace morvane::display
