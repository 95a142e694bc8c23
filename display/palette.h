// The 16 palette registers loaded with screen mode 9.
#pragma once

#include <array>
#include <cstdint>

#include "display/world_point.h"

namespace morvane::display {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 6-bit colour codes: bits 0-2 blue, green, red at 0xAA; bits 3-5 the same at 0x55.
inline constexpr std::array<std::uint8_t, 16> kPaletteColourValues = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,  // entry 6 is brown, not 0x06
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

inline constexpr std::uint8_t kBorderColourValue = 0x00;

constexpr Rgb RgbFromColourValue(std::uint8_t value) {
  auto channel = [value](int bright, int dim) {
    return static_cast<std::uint8_t>(((value >> bright) & 1) * 0xAA + ((value >> dim) & 1) * 0x55);
  };
  return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

constexpr Rgb PaletteRgb(ColourIndex index) {
  return RgbFromColourValue(kPaletteColourValues[AttributeOf(index) & 0x0F]);
}

// 0xAARRGGBB, for hosts that want packed pixels.
constexpr std::uint32_t PaletteArgb(ColourIndex index) {
  const Rgb c = PaletteRgb(index);
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

}  // namespace morvane::display
