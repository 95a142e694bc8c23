// The text grid of the graphics screen: characters drawn at the text cursor, as the console output
// of a graphics mode draws them.
#pragma once

#include <cstdint>

#include "display/surface.h"

namespace morvane::display {

// Report text is drawn in light grey on black: glyph pixels take colour 7, the rest of the cell 0.
inline constexpr ColourIndex kTextColour{7};
inline constexpr ColourIndex kTextBackground{0};
inline constexpr int kCellWidth = 8;

// One character at the text cursor. CR takes the cursor to column 1, LF to the next row (the text
// window, every row but the last, scrolls up by one row at its bottom), BS one column back, BEL
// does nothing; every other 8-bit character is drawn from the code page 437 glyphs and the cursor
// moves on, to the next row after the last column. Notes the change so presenters redraw.
void WriteCharacter(Surface& surface, char character);

// The glyph row bits (bit 7 leftmost) of `character` in cells `cellHeight` pixels high (14 or 8).
std::uint8_t GlyphRow(std::uint8_t character, int row, int cellHeight);

}  // namespace morvane::display
