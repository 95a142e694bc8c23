// EncodePng without libpng: 4-bit palette and 8-bit RGB PNG files whose image data is a zlib
// stream of stored (uncompressed) deflate blocks, with its CRC-32 and Adler-32 checksums.
#include <array>
#include <cstdint>

#include "host/image/crc32.h"
#include "host/image/png_aspect.h"
#include "host/image/png_file.h"

namespace morvane::host {
namespace {

// A stored block gives its length in 16 bits, which sets this limit.
constexpr std::size_t kStoredBlockMax = 65535;

// Reducing both sums at each byte keeps them below 65521, so neither overflows and each fits its
// 16-bit half. The single byte 0x61 gives a = 98 and b = 98, hence 0x00620062.
std::uint32_t Adler32(const std::vector<unsigned char>& data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const unsigned char byte : data) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

void PutBigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data but not the length,
// which is why `start` is taken after the length is written. The type's terminating zero is left
// out.
void PutChunk(std::vector<unsigned char>& png, const char (&type)[5],
              const std::vector<unsigned char>& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBigEndian(png, Crc32(&png[start], png.size() - start));
}

// Each row a filter byte 0 and two pixels a byte, the left one in the high nibble.
std::vector<unsigned char> PackedRows(const IndexedImage& image) {
  std::vector<unsigned char> rows;
  // Rounded up for odd widths: 5 pixels take 3 bytes, 4 with the filter byte, and the last low
  // nibble is 0.
  const int rowBytes = (image.width + 1) / 2;
  rows.reserve(static_cast<std::size_t>(image.height) * static_cast<std::size_t>(rowBytes + 1));
  for (int row = 0; row < image.height; ++row) {
    rows.push_back(0);
    for (int column = 0; column < image.width; column += 2) {
      const unsigned high = image.at(column, row) & 0x0Fu;
      const unsigned low = column + 1 < image.width ? image.at(column + 1, row) & 0x0Fu : 0u;
      rows.push_back(static_cast<unsigned char>((high << 4) | low));
    }
  }
  return rows;
}

// Wraps the bytes without compressing them: 70000 bytes become a block of 65535 and a final one of
// 4465. The loop tests at its end, so empty input still gets the one final block the format needs.
std::vector<unsigned char> StoredZlib(const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> z = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t size = std::min(kStoredBlockMax, raw.size() - at);
    const bool last = at + size == raw.size();
    // The final flag and the stored type take three bits, and the rest of the byte is padding up
    // to the length. Stored blocks end on a byte boundary, so whole bytes suffice throughout.
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<unsigned char>(size));
    z.push_back(static_cast<unsigned char>(size >> 8));
    // The length is followed by its complement, both low byte first, unlike the checksum after the
    // blocks: 4465 is 0x1171, written 71 11 8E EE.
    z.push_back(static_cast<unsigned char>(~size));
    z.push_back(static_cast<unsigned char>(~size >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  // The checksum is taken over the raw bytes, not over the blocks.
  PutBigEndian(z, Adler32(raw));
  return z;
}

void PutHeader(std::vector<unsigned char>& png, int width, int height, unsigned char depth,
               unsigned char colourType) {
  // Assigning replaces whatever the caller's vector held, so this must come before the other
  // chunks.
  png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {depth, colourType, 0, 0, 0});  // no interlace
  PutChunk(png, "IHDR", header);
}

void PutImage(std::vector<unsigned char>& png, const std::vector<unsigned char>& rows) {
  PutChunk(png, "IDAT", StoredZlib(rows));
  PutChunk(png, "IEND", {});
}

}  // namespace

bool EncodePng(const IndexedImage& image, const Palette& palette, std::vector<unsigned char>& png,
               std::string& error) {
  // PackedRows reads pixels by column and row, so the size must match first. On failure `png` is
  // left as it was.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    error = "PNG: empty or inconsistent image";
    return false;
  }
  PutHeader(png, image.width, image.height, 4, 3);  // 4 bits a pixel, palette
  std::vector<unsigned char> colours;
  for (const display::Rgb& c : palette) colours.insert(colours.end(), {c.r, c.g, c.b});
  // A palette image needs its PLTE chunk ahead of the image data.
  PutChunk(png, "PLTE", colours);
  PutImage(png, PackedRows(image));
  // Runs on the finished chunks, IEND included; the RGB overload has no such step.
  AddScreenPixelAspect(png);
  return true;
}

bool EncodePng(const RgbImage& image, std::vector<unsigned char>& png, std::string& error) {
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.width);
  // A negative width would wrap in `rowBytes`, but the width test comes first and ends the check
  // before that value is used.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != rowBytes * static_cast<std::size_t>(image.height)) {
    error = "PNG: empty or inconsistent image";
    return false;
  }
  PutHeader(png, image.width, image.height, 8, 2);  // 8 bits a channel, RGB
  std::vector<unsigned char> rows;
  rows.reserve((rowBytes + 1) * static_cast<std::size_t>(image.height));
  for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row) {
    rows.push_back(0);
    const auto from = image.rgb.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
    rows.insert(rows.end(), from, from + static_cast<std::ptrdiff_t>(rowBytes));
  }
  PutImage(png, rows);
  return true;
}

}  // namespace morvane::host
