// A PNG's text chunk (tEXt): a keyword and Latin-1 text, added to an encoded PNG or found in one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::host {

// The keyword of the chunk that carries a picture's run.
inline constexpr char kRunKeyword[] = "morvane-run";

// Adds a tEXt chunk just before IEND. The keyword is 1 to 79 printable characters; the text holds
// no NUL. False when `png` does not end with an IEND chunk.
bool AddPngText(std::vector<unsigned char>& png, std::string_view keyword, std::string_view text);

enum class PngText { kFound, kAbsent, kNotPng };

// The text of the first tEXt chunk with `keyword`, every chunk checked up to the IEND chunk that
// ends the file. kNotPng when the bytes are not a whole PNG's chunks, with `fault` saying why in a
// few words: a bad signature, a chunk cut short, a wrong CRC, no IEND chunk, bytes after it.
PngText FindPngText(const unsigned char* data, std::size_t size, std::string_view keyword,
                    std::string& text, std::string& fault);
PngText FindPngText(const unsigned char* data, std::size_t size, std::string_view keyword,
                    std::string& text);

// Whether the bytes begin with the PNG signature.
bool LooksLikePng(const unsigned char* data, std::size_t size);

}  // namespace morvane::host
