/*
 * Gives a screen picture's encoded PNG a pHYs chunk stating its pixel shape. AddScreenPixelAspect
 * edits the byte vector in place: it reads the header fields at fixed offsets, builds the chunk in
 * a small array and splices it in straight after IHDR. A picture of another size, or bytes too
 * short for a header, pass through unchanged.
 */
#include "host/image/png_aspect.h"

#include <array>

#include "display/surface.h"

namespace morvane::host {
namespace {

constexpr std::size_t kSignatureBytes = 8;
// 33 bytes: IHDR is the first chunk and its data is always 13 bytes long.
constexpr std::size_t kHeaderChunkEnd = kSignatureBytes + 4 + 4 + 13 + 4;  // length, type, CRC

std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

void PutBigEndian(std::uint32_t value, unsigned char* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// The PNG chunks' CRC-32, bit by bit: it runs over a few bytes.
std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

void AddScreenPixelAspect(std::vector<unsigned char>& png) {
  // The size test comes first because BigEndian does no bounds check; width and height, at 16 and
  // 20, are then in range too.
  if (png.size() < kHeaderChunkEnd || BigEndian(png, kSignatureBytes) != 13) return;
  if (BigEndian(png, kSignatureBytes + 8) != static_cast<std::uint32_t>(display::kColumns) ||
      BigEndian(png, kSignatureBytes + 12) != static_cast<std::uint32_t>(display::kRows)) {
    return;
  }
  std::array<unsigned char, 4 + 4 + 9 + 4> chunk{};
  PutBigEndian(9, chunk.data());
  chunk[4] = 'p';
  chunk[5] = 'H';
  chunk[6] = 'Y';
  chunk[7] = 's';
  PutBigEndian(kScreenPixelsPerUnitX, chunk.data() + 8);
  PutBigEndian(kScreenPixelsPerUnitY, chunk.data() + 12);
  chunk[16] = 0;  // the unit is unknown: the numbers give the aspect only
  // The CRC covers type and data, 13 bytes from offset 4, but not the length field.
  PutBigEndian(Crc32(chunk.data() + 4, 4 + 9), chunk.data() + 17);
  png.insert(png.begin() + kHeaderChunkEnd, chunk.begin(), chunk.end());
}

}  // namespace morvane::host
