// The shape of the screen's pixels in its PNG pictures: a pHYs chunk, so that viewers that honour
// it show a 640 x 350 picture at 4:3 as the monitor did.
#pragma once

#include <cstdint>
#include <vector>

namespace morvane::host {

// On a 4:3 display a pixel of the 640 x 350 screen is 35 wide for 48 tall: 48 pixels a unit
// across, 35 down (the unit itself unknown).
inline constexpr std::uint32_t kScreenPixelsPerUnitX = 48;
inline constexpr std::uint32_t kScreenPixelsPerUnitY = 35;

// Puts a pHYs chunk with those numbers after the IHDR chunk of the PNG file `png`, when the
// picture is the screen's 640 x 350; any other picture is left as it is.
void AddScreenPixelAspect(std::vector<unsigned char>& png);

}  // namespace morvane::host
