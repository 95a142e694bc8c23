// Reads a PNG back with libpng's own reader, keeping what the file says: its colour type, bit
// depth, palette and indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/palette.h"

namespace morvane::record::testing {

struct DecodedPng {
  int width = 0;
  int height = 0;
  int colourType = -1;
  int bitDepth = 0;
  std::vector<display::Rgb> palette;
  std::vector<std::uint8_t> indices;  // one byte a pixel, row after row; RGB: three a pixel
  // The pHYs chunk: pixels a unit across and down, and the unit (0 unknown, 1 the metre); unit -1
  // when the file has none.
  std::uint32_t pixelsPerUnitX = 0;
  std::uint32_t pixelsPerUnitY = 0;
  int physUnit = -1;
};

// False with `error` set when the file is not a readable PNG.
bool DecodePng(const std::string& path, DecodedPng& out, std::string& error);

}  // namespace morvane::record::testing
