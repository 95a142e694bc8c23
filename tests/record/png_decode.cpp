/*
 * Decodes a PNG file with libpng into plain fields, so that tests can check a file without the
 * code that wrote it. DecodePng opens the file, clears the result and hands both to Read, which
 * copies out the header, the pixel shape and the palette, then the rows. libpng reports errors by
 * longjmp; Read turns them into false, and DecodePng turns that into a message. After a failure
 * the result may be partly filled.
 */
#include "tests/record/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace morvane::record::testing {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Only plain data lives between setjmp and a longjmp from libpng.
bool Read(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // A libpng error in the calls below comes back to this line with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.colourType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  png_uint_32 perUnitX = 0;
  png_uint_32 perUnitY = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &perUnitX, &perUnitY, &unit) != 0) {
    out.pixelsPerUnitX = perUnitX;
    out.pixelsPerUnitY = perUnitY;
    out.physUnit = unit;
  }
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) != 0) {
    for (int i = 0; i < count; ++i)
      out.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
  }
  // Unpacks 4-bit indices to one a byte. It must come before png_read_update_info, so that the row
  // size below is that of the unpacked row: 640 bytes for 640 pixels, not 320.
  if (out.colourType == PNG_COLOR_TYPE_PALETTE && out.bitDepth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  out.indices.assign(rowBytes * static_cast<std::size_t>(out.height), 0);
  for (int row = 0; row < out.height; ++row) {
    png_read_row(png, out.indices.data() + rowBytes * static_cast<std::size_t>(row), nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool DecodePng(const std::string& path, DecodedPng& out, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  // Clears what an earlier decode left: Read appends to the palette and sets the pixel shape only
  // when the file has one.
  out = DecodedPng{};
  if (!Read(file.get(), out)) {
    error = path + " is not a readable PNG";
    return false;
  }
  return true;
}

}  // namespace morvane::record::testing
