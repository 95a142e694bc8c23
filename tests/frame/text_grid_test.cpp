/*
 * Writes characters onto a graphics-mode surface and checks the pixels, the cursor and the change
 * count that result. The fixture enters graphics mode before each test, sends text through one
 * character at a time and compares whole cells with the glyph rows. Text rows and columns count
 * from 1 and pixels from 0, and a cell is 8 pixels wide and 14 or 8 high.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "display/text_grid.h"

namespace morvane::display {
namespace {

class OpenScreen : public Screen {
 public:
  bool Open() override { return true; }
};

class TextGridTest : public ::testing::Test {
 protected:
  void SetUp() override { surface->SetScreenMode(kGraphicsMode); }
  void Write(std::string_view text) {
    for (const char c : text) WriteCharacter(*surface, c);
  }
  // True when the cell at (row, column), counted from 1, shows `character` in light grey on black.
  bool CellShows(int row, int column, std::uint8_t character) const {
    const int height = surface->state().cellHeight;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        // The leftmost pixel is the top bit: x = 0 tests 0x80 and x = 7 tests 0x01.
        const bool on = (GlyphRow(character, y, height) & (0x80 >> x)) != 0;
        // With 14-line cells, row 2, column 3 starts at pixel (16, 14).
        const ColourIndex pixel =
            surface->raster().At((column - 1) * 8 + x, (row - 1) * height + y);
        // Unlit pixels are compared as well, so remains of an earlier picture in the cell count as
        // a mismatch.
        if (pixel != (on ? kTextColour : kTextBackground)) return false;
      }
    }
    return true;
  }

  // Members are initialised in declaration order, so the screen must stand before the surface
  // built on it.
  OpenScreen screen;
  std::unique_ptr<Surface> surface = std::make_unique<Surface>(screen);
};

TEST(Glyphs, PrintableAsciiIsDrawnAndTheBlankIsEmpty) {
  for (int c = 0x21; c < 0x7F; ++c) {
    int bits = 0;
    // OR-ing the rows together gives nonzero as soon as one row has a lit pixel.
    for (int row = 0; row < 14; ++row) bits |= GlyphRow(static_cast<std::uint8_t>(c), row, 14);
    int bits8 = 0;
    for (int row = 0; row < 8; ++row) bits8 |= GlyphRow(static_cast<std::uint8_t>(c), row, 8);
    EXPECT_NE(bits, 0) << c;
    EXPECT_NE(bits8, 0) << c;
  }
  for (int row = 0; row < 14; ++row) EXPECT_EQ(GlyphRow(' ', row, 14), 0);
  EXPECT_NE(GlyphRow('A', 5, 14), GlyphRow('B', 5, 14));
}

TEST_F(TextGridTest, CharactersAdvanceAndLineEndsMoveTheCursor) {
  Write("Hi\r\nX");
  EXPECT_TRUE(CellShows(1, 1, 'H'));
  EXPECT_TRUE(CellShows(1, 2, 'i'));
  EXPECT_TRUE(CellShows(2, 1, 'X'));
  EXPECT_EQ(surface->state().cursorRow, 2);
  EXPECT_EQ(surface->state().cursorColumn, 2);
  Write("\n");  // LF alone keeps the column
  EXPECT_EQ(surface->state().cursorRow, 3);
  EXPECT_EQ(surface->state().cursorColumn, 2);
}

TEST_F(TextGridTest, TextOverThePictureReplacesTheWholeCell) {
  // Pixel (3, 3) lies inside the first cell, so writing a blank there has to clear it.
  surface->raster().Set(3, 3, display::ColourIndex{14});
  Write(" ");
  EXPECT_EQ(display::AttributeOf(surface->raster().At(3, 3)), 0);
  EXPECT_EQ(display::AttributeOf(surface->raster().At(8, 3)), 0);
}

TEST_F(TextGridTest, WrapsAfterTheLastColumn) {
  // The 80th character wraps at once: the cursor is at row 2, column 1 before an 81st arrives.
  Write(std::string(80, 'a'));
  EXPECT_EQ(surface->state().cursorRow, 2);
  EXPECT_EQ(surface->state().cursorColumn, 1);
  EXPECT_TRUE(CellShows(1, 80, 'a'));
}

TEST_F(TextGridTest, LineFeedOnRow24ScrollsTheTextWindowOnly) {
  surface->raster().Set(5, 24 * 14 + 2,
                        display::ColourIndex{9});  // row 25, the legend row, stays as it is
  Write("top\r\n");
  // The first line end left the cursor on row 2, so 22 more bring it to row 24 without scrolling.
  for (int i = 0; i < 22; ++i) Write("\r\n");
  Write("last");
  EXPECT_EQ(surface->state().cursorRow, 24);
  // This line feed scrolls: "last" moves up to row 23 and row 24 becomes blank.
  Write("\r\n");
  EXPECT_EQ(surface->state().cursorRow, 24);
  EXPECT_TRUE(CellShows(23, 1, 'l'));
  EXPECT_TRUE(CellShows(24, 1, ' '));
  EXPECT_FALSE(CellShows(1, 1, 't')) << "the first row scrolled off";
  EXPECT_EQ(display::AttributeOf(surface->raster().At(5, 24 * 14 + 2)), 9);
}

TEST(TextGrid, FortyThreeRowsOfEightPixelCells) {
  OpenScreen screen;
  auto surface = std::make_unique<Surface>(screen);
  surface->SetStartUpTextRows(43);
  surface->SetScreenMode(kGraphicsMode);
  // From row 1, 41 line feeds reach row 42 and the other four scroll, leaving row 43 outside the
  // window.
  for (int i = 0; i < 45; ++i) WriteCharacter(*surface, '\n');
  EXPECT_EQ(surface->state().cursorRow, 42);
  WriteCharacter(*surface, 'Z');
  const std::uint8_t top = GlyphRow('Z', 0, 8);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(display::AttributeOf(surface->raster().At(x, 41 * 8)),
              (top & (0x80 >> x)) != 0 ? 7 : 0);
  }
}

TEST_F(TextGridTest, EveryCharacterNotesAChange) {
  const std::uint64_t before = surface->changes();
  Write("ab\r\n");
  // The three are 'a', 'b' and the line feed, which counts even though it does not scroll here.
  EXPECT_EQ(surface->changes(), before + 3);  // CR moves the cursor only
}

}  // namespace
}  // namespace morvane::display
