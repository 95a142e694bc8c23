// The picture in the terminal: the raster scaled by the highest colour rule to the layout's
// pixels, cut into tiles of whole cells, and only the tiles that changed since the last update
// drawn again. Symbols are half blocks (two pixels a cell, upper and lower) matched by chafa, of
// which only the cells that changed are sent; images are sent a changed tile at a time: iTerm2
// images through chafa, sixel and kitty images by sixel.h and kitty.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/image/indexed_image.h"
#include "host/terminal/terminal_layout.h"
#include "host/terminal/terminal_query.h"

struct ChafaCanvas;
struct ChafaTermInfo;
struct ChafaSymbolMap;

namespace morvane::host {

class TerminalPicture {
 public:
  // Tiles in cells.
  static constexpr int kSymbolTileColumns = 16;
  static constexpr int kSymbolTileRows = 8;
  static constexpr int kImageTileColumns = 8;
  static constexpr int kImageTileRows = 4;

  // `termInfo` gives the image sequences; it is kept referenced.
  TerminalPicture(TerminalWay way, SymbolColours colours, ChafaTermInfo* termInfo);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  // A character of the report text where the picture is symbols, by the raster pixels of its
  // cell: at two pixels a cell the console font's glyphs would be blocks, so the characters stand
  // in the picture's cells instead, in the report's grey on black.
  struct TextCharacter {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    char character = ' ';
    friend bool operator==(const TextCharacter&, const TextCharacter&) = default;
  };
  // The characters now on the screen; images show them in the raster's own glyphs.
  void SetText(const std::vector<TextCharacter>& text);

  // A new place and size: the next update draws everything.
  void SetLayout(const PictureLayout& layout);
  // The terminal lost what it showed (cleared, resized): the next update draws everything.
  void Invalidate();

  // Appends to `out` what brings the terminal's picture up to `raster` (640 x 350). The cursor
  // is left anywhere; the colours are reset at the end.
  void Update(const IndexedImage& raster, std::string& out);

  TerminalWay way() const { return way_; }

 private:
  // A cell of half blocks: the colours of its upper and lower half, as the terminal takes them
  // (packed RGB for truecolour, else the colour number).
  struct HalfCell {
    std::int32_t top = -1;
    std::int32_t bottom = -1;
    friend bool operator==(const HalfCell&, const HalfCell&) = default;
  };

  ChafaCanvas* CanvasFor(int columns, int rows);
  void DrawSymbolTile(const IndexedImage& scaled, int left, int top, int columns, int rows,
                      std::string& out);
  void DrawImageTile(const IndexedImage& scaled, int left, int top, int columns, int rows,
                     std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetColour(std::int32_t colour, bool background, std::string& out);

  TerminalWay way_;
  SymbolColours colours_;
  ChafaTermInfo* termInfo_;
  ChafaSymbolMap* symbols_ = nullptr;
  std::map<std::pair<int, int>, ChafaCanvas*> canvases_;
  PictureLayout layout_{};
  int tileColumns_ = 1;
  int tileRows_ = 1;
  IndexedImage shown_;  // the scaled picture last sent; empty when the terminal shows nothing
  std::vector<HalfCell> shownCells_;
  std::vector<TextCharacter> text_;
  std::vector<char> textCells_;  // a character a picture cell, 0 for none
  void PlaceText();
  std::vector<std::uint8_t> rgba_;
  // Where the terminal's cursor stands and its colours, while updating; -1 when unknown.
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  std::int32_t penForeground_ = -1;
  std::int32_t penBackground_ = -1;
};

}  // namespace morvane::host
