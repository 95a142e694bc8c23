/*
 * Encodes palette and RGB pictures to PNG bytes in memory with libpng's simplified write API. Both
 * overloads describe the picture in a png_image, ask for the encoded size, size the vector and
 * then write into it. Only the palette overload passes its result on to AddScreenPixelAspect, so
 * an RGB picture carries no pixel shape whatever its size.
 */
#include "host/image/png_file.h"

#include <png.h>

#include <cstring>

#include "host/image/png_aspect.h"

namespace morvane::host {

bool EncodePng(const IndexedImage& image, const Palette& palette, std::vector<unsigned char>& png,
               std::string& error) {
  png_image info;
  // libpng needs the fields not set here to be zero, its opaque pointer above all.
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGB_COLORMAP;
  info.colormap_entries = static_cast<png_uint_32>(palette.size());

  std::vector<png_byte> colourMap;
  // Three bytes an entry, in the order PNG_FORMAT_RGB_COLORMAP expects; sixteen colours make 48
  // bytes.
  for (const display::Rgb& c : palette) colourMap.insert(colourMap.end(), {c.r, c.g, c.b});

  // Sixteen entries: libpng writes a 4-bit palette image.
  png_alloc_size_t size = 0;
  const auto stride = static_cast<png_int_32>(image.width);
  // A macro that takes the addresses of info and size itself, hence no & here. A failure at this
  // point leaves png untouched.
  if (png_image_write_get_memory_size(info, size, 0, image.pixels.data(), stride,
                                      colourMap.data()) == 0) {
    error = info.message;
    png_image_free(&info);
    return false;
  }
  png.resize(size);
  if (png_image_write_to_memory(&info, png.data(), &size, 0, image.pixels.data(), stride,
                                colourMap.data()) == 0) {
    error = info.message;
    png_image_free(&info);
    return false;
  }
  // The write sets size to the bytes it produced; trimming to that keeps IEND at the very end,
  // where AddPngText looks for it.
  png.resize(size);
  AddScreenPixelAspect(png);
  return true;
}

bool EncodePng(const RgbImage& image, std::vector<unsigned char>& png, std::string& error) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGB;

  png_alloc_size_t size = 0;
  // The stride counts components, not pixels: a row 640 wide is 1920.
  const auto stride = static_cast<png_int_32>(3 * image.width);
  if (png_image_write_get_memory_size(info, size, 0, image.rgb.data(), stride, nullptr) == 0) {
    error = info.message;
    png_image_free(&info);
    return false;
  }
  png.resize(size);
  if (png_image_write_to_memory(&info, png.data(), &size, 0, image.rgb.data(), stride, nullptr) ==
      0) {
    error = info.message;
    png_image_free(&info);
    return false;
  }
  png.resize(size);
  return true;
}

}  // namespace morvane::host
