// Kitty graphics images of palette pictures: the pixels as RGB, zlib-compressed (a mostly black
// tile shrinks to a few hundred bytes), base64 in chunks, placed at the cursor without moving it.
// An image sent with the id of an earlier one replaces it, so a tile sent again takes its old
// image's place instead of piling up.
#pragma once

#include <cstdint>
#include <string>

#include "host/image/indexed_image.h"

namespace morvane::host {

// Appends the width x height pixels of `picture` from (left, top) as image `id` (from 1).
void AppendKittyImage(const IndexedImage& picture, int left, int top, int width, int height,
                      std::uint32_t id, std::string& out);

// Deletes every image, with its data.
inline constexpr const char* kDeleteKittyImages = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace morvane::host
