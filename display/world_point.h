#pragma once

#include <cstdint>

namespace morvane::display {

// A pair of binary32 world coordinates.
struct WorldPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// A display attribute 0 to 15.
using ColourIndex = std::uint8_t;

}  // namespace morvane::display
