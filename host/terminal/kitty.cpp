/*
 * Turns a rectangle of palette indices into RGB triples, compresses them, encodes the result as
 * base64 and appends it as a series of escape sequences. Nothing is appended before the
 * compression has succeeded, so a failure leaves the output as it was.
 */
#include "host/terminal/kitty.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "display/palette.h"

namespace morvane::host {
namespace {

// Base64 of at most this many bytes goes in one escape sequence, as the protocol asks.
constexpr std::size_t kChunk = 4096;

// Three bytes become four digits; bytes missing at the end count as zero and their digits become
// '='. The single byte 0x4D gives the values 19 and 16, so "TQ==".
std::string Base64(const std::vector<unsigned char>& data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::uint32_t a = data[i];
    const std::uint32_t b = i + 1 < data.size() ? data[i + 1] : 0;
    const std::uint32_t c = i + 2 < data.size() ? data[i + 2] : 0;
    const std::uint32_t triple = a << 16 | b << 8 | c;
    out.push_back(kDigits[triple >> 18 & 63]);
    out.push_back(kDigits[triple >> 12 & 63]);
    out.push_back(i + 1 < data.size() ? kDigits[triple >> 6 & 63] : '=');
    out.push_back(i + 2 < data.size() ? kDigits[triple & 63] : '=');
  }
  return out;
}

}  // namespace

void AppendKittyImage(const IndexedImage& picture, int left, int top, int width, int height,
                      std::uint32_t id, std::string& out) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height) * 3);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = picture.from(left, top + y);
    for (int x = 0; x < width; ++x) {
      const display::Rgb colour = display::PaletteRgb(display::ColourIndex{row[x]});
      rgb[at++] = colour.r;
      rgb[at++] = colour.g;
      rgb[at++] = colour.b;
    }
  }
  // Goes in as the buffer's capacity and comes back as the length written, hence the resize below.
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(size);
  if (compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), Z_BEST_SPEED) !=
      Z_OK) {
    return;
  }
  packed.resize(size);
  const std::string data = Base64(packed);
  char header[128];
  // The format keys must match the data prepared above: f=24 for three bytes per pixel, o=z for
  // zlib.
  std::snprintf(header, sizeof header, "a=T,f=24,o=z,s=%d,v=%d,i=%u,C=1,q=2,", width, height, id);
  // 10000 digits go out as 4096, 4096 and 1808, the first two marked m=1 and the last m=0. Only
  // the first carries the header. The test for 0 lets even empty data send one closing sequence.
  for (std::size_t from = 0; from < data.size() || from == 0; from += kChunk) {
    const bool last = from + kChunk >= data.size();
    out.append("\x1b_G");
    if (from == 0) out.append(header);
    out.append(last ? "m=0;" : "m=1;");
    out.append(data, from, kChunk);
    out.append("\x1b\\");
    if (last) break;
  }
}

}  // namespace morvane::host
