/*
 * Decodes a PNG in memory through libpng's simplified API in two steps: the header first, so that
 * the size limit is checked before memory for the pixels is allocated, then the pixels.
 */
#include <png.h>

#include <cstring>

#include "host/image/png_file.h"

namespace morvane::host {

bool DecodePng(const unsigned char* data, std::size_t size, int mostWidth, int mostHeight,
               RgbImage& image, std::string& error) {
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&info, data, size) == 0) {
    error = info.message;
    png_image_free(&info);
    return false;
  }
  if (info.width > static_cast<png_uint_32>(mostWidth) ||
      info.height > static_cast<png_uint_32>(mostHeight)) {
    error = "its picture is " + std::to_string(info.width) + " x " + std::to_string(info.height);
    png_image_free(&info);
    return false;
  }
  info.format = PNG_FORMAT_RGB;
  RgbImage rgb(static_cast<int>(info.width), static_cast<int>(info.height));
  // With no background given, libpng blends transparent pixels onto what the buffer holds: zeros,
  // hence black. Stride 0 means rows without padding.
  if (png_image_finish_read(&info, nullptr, rgb.rgb.data(), 0, nullptr) == 0) {
    error = info.message;
    png_image_free(&info);
    return false;
  }
  image = std::move(rgb);
  return true;
}

}  // namespace morvane::host
