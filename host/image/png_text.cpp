/*
 * Writes and reads tEXt chunks in the bytes of an encoded PNG, without decoding the picture.
 * AddPngText looks only at the file's end and splices its chunk in before IEND, while FindPngText
 * walks from the signature on, checking lengths and CRCs. Both rely on one layout, 12 bytes around
 * the data: big-endian length, type, data, CRC.
 */
#include "host/image/png_text.h"

#include "host/image/crc32.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace morvane::host {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian(const unsigned char* p) {
  // The casts come before the shifts because a byte promotes to signed int, where 0x89 << 24 would
  // not fit.
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

void PutBigEndian(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A chunk's type as a message shows it: its four letters, or their codes when not letters.
std::string Printable(const unsigned char* type) {
  std::string name;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = type[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      name += static_cast<char>(c);
    } else {
      name += "\\x";
      name += "0123456789ABCDEF"[c >> 4];
      name += "0123456789ABCDEF"[c & 0xF];
    }
  }
  return name;
}

}  // namespace

bool LooksLikePng(const unsigned char* data, std::size_t size) {
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool AddPngText(std::vector<unsigned char>& png, std::string_view keyword, std::string_view text) {
  constexpr std::size_t kIendSize = 12;
  // The size test comes first so the subtraction cannot wrap; the type sits 4 bytes into the
  // chunk, after its length.
  if (png.size() < sizeof kSignature + kIendSize ||
      std::memcmp(&png[png.size() - kIendSize + 4], "IEND", 4) != 0) {
    return false;
  }
  // An 11-character keyword and 5 characters of text give 11 + 1 + 5 = 17 data bytes, a 29-byte
  // chunk.
  const std::size_t length = keyword.size() + 1 + text.size();
  std::vector<unsigned char> chunk(12 + length);
  PutBigEndian(chunk.data(), static_cast<std::uint32_t>(length));
  std::memcpy(&chunk[4], "tEXt", 4);
  std::memcpy(&chunk[8], keyword.data(), keyword.size());
  chunk[8 + keyword.size()] = 0;
  std::memcpy(&chunk[9 + keyword.size()], text.data(), text.size());
  // The CRC covers type and data, not the length field.
  PutBigEndian(&chunk[8 + length], Crc32(&chunk[4], 4 + length));
  png.insert(png.end() - kIendSize, chunk.begin(), chunk.end());
  return true;
}

PngText FindPngText(const unsigned char* data, std::size_t size, std::string_view keyword,
                    std::string& text) {
  std::string fault;
  return FindPngText(data, size, keyword, text, fault);
}

PngText FindPngText(const unsigned char* data, std::size_t size, std::string_view keyword,
                    std::string& text, std::string& fault) {
  if (!LooksLikePng(data, size)) {
    fault = "not a PNG (its signature is wrong)";
    return PngText::kNotPng;
  }
  bool found = false;
  std::size_t at = sizeof kSignature;
  while (at < size) {
    if (size - at < 12) {
      fault = "cut short: it ends inside a chunk's header, before its IEND chunk";
      return PngText::kNotPng;
    }
    const std::uint32_t length = BigEndian(&data[at]);
    const unsigned char* type = &data[at + 4];
    const unsigned char* body = &data[at + 8];
    const std::string name = Printable(type);
    // At least 12 bytes are left here, so this cannot wrap, as adding 12 to a 32-bit length could.
    if (length > size - at - 12) {
      fault = "cut short: its " + name + " chunk runs past the end of the file";
      return PngText::kNotPng;
    }
    if (Crc32(type, 4 + length) != BigEndian(body + length)) {
      fault = "a wrong CRC in its " + name + " chunk";
      return PngText::kNotPng;
    }
    // The length test guarantees a byte after the keyword; requiring it to be zero keeps a longer
    // keyword with the same beginning from matching.
    if (!found && std::memcmp(type, "tEXt", 4) == 0 && length > keyword.size() &&
        std::memcmp(body, keyword.data(), keyword.size()) == 0 && body[keyword.size()] == 0) {
      // Filled before the later chunks are checked, so `text` may have changed even when the
      // result is kNotPng.
      text.assign(reinterpret_cast<const char*>(body + keyword.size() + 1),
                  length - keyword.size() - 1);
      found = true;
    }
    at += 12 + std::size_t{length};
    if (std::memcmp(type, "IEND", 4) == 0) {
      if (at != size) {
        fault = "more after its IEND chunk";
        return PngText::kNotPng;
      }
      return found ? PngText::kFound : PngText::kAbsent;
    }
  }
  fault = "cut short: it ends before its IEND chunk";
  return PngText::kNotPng;
}

}  // namespace morvane::host
