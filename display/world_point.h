#pragma once

#include <cstdint>

namespace morvane::display {

// A pair of binary32 world coordinates.
struct WorldPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// A display attribute 0 to 15, as the raster holds it. A type of its own, not a character type, so
// that the compiler knows a pixel's store changes no float or pointer of the program's.
enum class ColourIndex : std::uint8_t {};

constexpr std::uint8_t AttributeOf(ColourIndex colour) {
  return static_cast<std::uint8_t>(colour);
}

}  // namespace morvane::display
