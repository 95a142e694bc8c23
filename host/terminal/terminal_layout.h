// Where the picture goes in the terminal: the largest picture in whole cells that is 4:3 within
// half a cell, centred (letterboxed), from the terminal's size in cells and, where it is known,
// in pixels.
#pragma once

namespace morvane::host {

// How the picture reaches the terminal.
enum class TerminalWay { kSymbols, kSixel, kKitty, kIterm2 };

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  // The size of one cell in pixels; 0 when the terminal does not say.
  int cellWidth = 0;
  int cellHeight = 0;
};

// Smaller terminals show a notice instead of the picture.
inline constexpr int kMinimumColumns = 40;
inline constexpr int kMinimumRows = 15;
// The cell shape taken when the terminal does not give its cells' size in pixels.
inline constexpr int kAssumedCellWidth = 8;
inline constexpr int kAssumedCellHeight = 16;

struct PictureLayout {
  bool fits = false;
  // In cells: the picture's top left cell (from 0) and its size.
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;
  // The picture's size in its own pixels: two a cell (upper and lower half) for symbols, the
  // cells' pixels for images.
  int width = 0;
  int height = 0;
  // The pixels of one cell in that picture.
  int cellWidth = 1;
  int cellHeight = 2;
};

// Images keep the terminal's last row free: an image that reached it would scroll the screen.
PictureLayout ComputeTerminalLayout(const TerminalSize& size, TerminalWay way);

}  // namespace morvane::host
