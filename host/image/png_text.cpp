#include "host/image/png_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace morvane::host {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < t.size(); ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t BigEndian(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

void PutBigEndian(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

}  // namespace

bool LooksLikePng(const unsigned char* data, std::size_t size) {
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool AddPngText(std::vector<unsigned char>& png, std::string_view keyword, std::string_view text) {
  constexpr std::size_t kIendSize = 12;
  if (png.size() < sizeof kSignature + kIendSize ||
      std::memcmp(&png[png.size() - kIendSize + 4], "IEND", 4) != 0) {
    return false;
  }
  const std::size_t length = keyword.size() + 1 + text.size();
  std::vector<unsigned char> chunk(12 + length);
  PutBigEndian(chunk.data(), static_cast<std::uint32_t>(length));
  std::memcpy(&chunk[4], "tEXt", 4);
  std::memcpy(&chunk[8], keyword.data(), keyword.size());
  chunk[8 + keyword.size()] = 0;
  std::memcpy(&chunk[9 + keyword.size()], text.data(), text.size());
  PutBigEndian(&chunk[8 + length], Crc32(&chunk[4], 4 + length));
  png.insert(png.end() - kIendSize, chunk.begin(), chunk.end());
  return true;
}

PngText FindPngText(const unsigned char* data, std::size_t size, std::string_view keyword,
                    std::string& text) {
  if (!LooksLikePng(data, size)) return PngText::kNotPng;
  std::size_t at = sizeof kSignature;
  while (at < size) {
    if (size - at < 12) return PngText::kNotPng;
    const std::uint32_t length = BigEndian(&data[at]);
    if (length > size - at - 12) return PngText::kNotPng;
    const unsigned char* type = &data[at + 4];
    const unsigned char* body = &data[at + 8];
    if (std::memcmp(type, "tEXt", 4) == 0 && length > keyword.size() &&
        std::memcmp(body, keyword.data(), keyword.size()) == 0 && body[keyword.size()] == 0) {
      if (Crc32(type, 4 + length) != BigEndian(body + length)) return PngText::kNotPng;
      text.assign(reinterpret_cast<const char*>(body + keyword.size() + 1),
                  length - keyword.size() - 1);
      return PngText::kFound;
    }
    if (std::memcmp(type, "IEND", 4) == 0) return PngText::kAbsent;
    at += 12 + std::size_t{length};
  }
  return PngText::kNotPng;  // no IEND
}

}  // namespace morvane::host
