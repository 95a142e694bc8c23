// PNG decoding where there is no libpng (WebAssembly, Windows): stb_image, PNG only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

#include "host/image/png_file.h"

namespace morvane::host {

bool DecodePng(const unsigned char* data, std::size_t size, int mostWidth, int mostHeight,
               RgbImage& image, std::string& error) {
  int width = 0;
  int height = 0;
  int channels = 0;
  const int length = static_cast<int>(size);
  // The header alone is read first, so a picture over the limits is turned down before its pixels
  // are decoded.
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) {
    error = stbi_failure_reason();
    return false;
  }
  if (width > mostWidth || height > mostHeight) {
    error = "its picture is " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  // The last argument asks for three bytes a pixel whatever the file holds, so grey is spread to
  // RGB and alpha is dropped; `channels` still reports the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 3);
  if (pixels == nullptr) {
    error = stbi_failure_reason();
    return false;
  }
  RgbImage rgb(width, height);
  rgb.rgb.assign(pixels, pixels + rgb.rgb.size());
  stbi_image_free(pixels);
  // The caller's image is touched only here, so a failed decode leaves it as it was.
  image = std::move(rgb);
  return true;
}

}  // namespace morvane::host
