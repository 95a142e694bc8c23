// The CRC-32 of PNG chunks (and zlib): polynomial 0xEDB88320, reflected, starting and ending
// inverted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane::host {

std::uint32_t Crc32(const unsigned char* data, std::size_t size);

}  // namespace morvane::host
