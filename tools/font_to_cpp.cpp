// Converts a PC Screen Font (PSF1 or PSF2, plain or gzip-compressed) with a Unicode table into a
// C++ source file: one glyph for each of the 256 8-bit characters, mapped through code page 437.
// Usage: font_to_cpp FONT.psf.gz HEIGHT ARRAY_NAME OUTPUT.cpp
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The Unicode code point of every 8-bit character of code page 437 (0x00 to 0x1F and 0x7F are the
// glyphs the PC shows for them).
constexpr std::array<std::uint16_t, 256> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Its glyph stands in for characters the font does not map.
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// A parsed font, in the same form whichever format it came from. Row r of glyph g is the byte at g
// * glyphBytes + r, which holds because both parsers leave a width of 8.
struct Font {
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  std::size_t height = 0;
  std::size_t width = 0;
  std::vector<std::uint8_t> glyphs;                  // glyphCount * glyphBytes
  std::map<std::uint32_t, std::size_t> byCodePoint;  // single code points only
};

// Ends the process with status 1, so callers need no error path after it.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "font_to_cpp: %s\n", why.c_str());
  std::exit(1);
}

// Reads the whole file into memory, unpacked, so that the parsers can check sizes against the
// data's end.
std::vector<std::uint8_t> ReadAll(const char* path) {
  gzFile file = gzopen(path, "rb");  // reads plain files too
  if (file == nullptr) Fail(std::string("cannot open ") + path);
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 4096> chunk{};
  for (;;) {
    // A negative count is a read or decompression error, and 0 is the end of the file.
    const int got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) Fail(std::string("cannot read ") + path);
    if (got == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  gzclose(file);
  return data;
}

// The caller must make sure that four bytes are there. Each byte is widened to 32 bits unsigned
// before its shift, as a plain int would have its sign bit reached by the shift of 24. The bytes
// 20 00 00 00 give 32.
std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// PSF1: 2-byte magic, mode, glyph height; 256 or 512 glyphs 8 pixels wide; Unicode table of 16-bit
// entries, 0xFFFE starting a sequence, 0xFFFF ending a glyph's list.
void ParsePsf1(const std::vector<std::uint8_t>& d, Font& font) {
  constexpr std::uint8_t kMode512 = 0x01;
  // Either bit means that a Unicode table follows the glyphs.
  constexpr std::uint8_t kModeHasTable = 0x02 | 0x04;
  // Parse has checked that the four header bytes are present.
  const std::uint8_t mode = d[2];
  font.glyphCount = (mode & kMode512) != 0 ? 512 : 256;
  font.glyphBytes = d[3];
  font.height = d[3];
  font.width = 8;
  std::size_t at = 4;
  // With 256 glyphs of 16 bytes the data must have at least 4 + 4096 = 4100 bytes.
  if (d.size() < at + font.glyphCount * font.glyphBytes) Fail("glyphs cut short");
  font.glyphs.assign(d.begin() + static_cast<long>(at),
                     d.begin() + static_cast<long>(at + font.glyphCount * font.glyphBytes));
  at += font.glyphCount * font.glyphBytes;
  if ((mode & kModeHasTable) == 0) Fail("no Unicode table");
  // A table that stops early ends the loop, and the glyphs left over simply get no code points.
  for (std::size_t glyph = 0; glyph < font.glyphCount && at + 1 < d.size(); ++glyph) {
    // Starts afresh for each glyph. Once set, it holds to the end of the glyph's list, since the
    // entries after a sequence mark are parts of combinations and not characters of their own.
    bool inSequence = false;
    for (; at + 1 < d.size(); at += 2) {
      const std::uint32_t unit =
          static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8;
      if (unit == 0xFFFF) break;
      if (unit == 0xFFFE) inSequence = true;
      // emplace keeps the first glyph that claims a code point; later claims are ignored.
      if (!inSequence) font.byCodePoint.emplace(unit, glyph);
    }
    // Steps over the 0xFFFF that ended the list.
    at += 2;
  }
}

// One UTF-8 character at d[at]; advances at.
std::uint32_t DecodeUtf8(const std::vector<std::uint8_t>& d, std::size_t& at) {
  // The caller must make sure that at is inside the data. The lead byte tells how many bytes
  // follow and holds the top bits: E2 98 BA has two to follow and gives 0x2000 + 0x600 + 0x3A =
  // 0x263A.
  const std::uint8_t lead = d[at++];
  int extra = 0;
  std::uint32_t value = lead;
  if (lead >= 0xF0) {
    extra = 3;
    value = lead & 0x07u;
  } else if (lead >= 0xE0) {
    extra = 2;
    value = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    extra = 1;
    value = lead & 0x1Fu;
  }
  // Each further byte adds six bits. Data that ends inside a character stops the loop without
  // reading past the end.
  for (; extra > 0 && at < d.size(); --extra) value = value << 6 | (d[at++] & 0x3Fu);
  return value;
}

// PSF2: 32-byte header of little-endian words; Unicode table of UTF-8 strings, 0xFE starting a
// sequence, 0xFF ending a glyph's list.
void ParsePsf2(const std::vector<std::uint8_t>& d, Font& font) {
  constexpr std::uint32_t kHasTable = 0x01;
  // Parse has checked four bytes only, and the reads below go up to byte 31.
  if (d.size() < 32) Fail("header cut short");
  const std::size_t headerSize = Le32(d, 8);
  const std::uint32_t flags = Le32(d, 12);
  font.glyphCount = Le32(d, 16);
  font.glyphBytes = Le32(d, 20);
  font.height = Le32(d, 24);
  font.width = Le32(d, 28);
  // Eight pixels make one byte a row, the only form that main writes out.
  if (font.width != 8) Fail("glyphs are not 8 pixels wide");
  // The glyphs start where the header says it ends, not at a fixed 32.
  std::size_t at = headerSize;
  if (d.size() < at + font.glyphCount * font.glyphBytes) Fail("glyphs cut short");
  font.glyphs.assign(d.begin() + static_cast<long>(at),
                     d.begin() + static_cast<long>(at + font.glyphCount * font.glyphBytes));
  at += font.glyphCount * font.glyphBytes;
  if ((flags & kHasTable) == 0) Fail("no Unicode table");
  for (std::size_t glyph = 0; glyph < font.glyphCount && at < d.size(); ++glyph) {
    bool inSequence = false;
    // The bytes 0xFE and 0xFF never occur in UTF-8, so one byte is enough to tell a mark from a
    // character.
    while (at < d.size() && d[at] != 0xFF) {
      if (d[at] == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      const std::uint32_t codePoint = DecodeUtf8(d, at);
      if (!inSequence) font.byCodePoint.emplace(codePoint, glyph);
    }
    // Steps over the 0xFF that ended the list.
    ++at;
  }
}

// Chooses the parser by the magic bytes. PSF1's magic is only two bytes long, but four are asked
// for so that its mode and height can be read too.
Font Parse(const std::vector<std::uint8_t>& d) {
  Font font;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    ParsePsf1(d, font);
  } else if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    ParsePsf2(d, font);
  } else {
    Fail("not a PC Screen Font");
  }
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) Fail("usage: font_to_cpp FONT HEIGHT ARRAY_NAME OUTPUT.cpp");
  const Font font = Parse(ReadAll(argv[1]));
  const std::size_t height = std::strtoul(argv[2], nullptr, 10);
  // Requiring glyphBytes to equal the height as well confirms one byte for each row, which the row
  // loop below relies on.
  if (font.height != height || font.glyphBytes != height)
    Fail("glyph height is not " + std::string(argv[2]));

  // Opened only after the font has been parsed and its height checked, as opening for writing
  // empties an existing file.
  std::FILE* out = std::fopen(argv[4], "w");
  if (out == nullptr) Fail(std::string("cannot write ") + argv[4]);
  std::fprintf(out, "// Generated from %s; one row byte per line of a glyph, bit 7 leftmost.\n",
               argv[1]);
  std::fprintf(out, "#include <cstdint>\n\nnamespace morvane::display::glyphs {\n\n");
  // A const array at namespace scope is private to its source file unless declared extern first;
  // this line lets other files link to it.
  std::fprintf(out, "extern const std::uint8_t %s[256][%zu];\n", argv[3], height);
  std::fprintf(out, "const std::uint8_t %s[256][%zu] = {\n", argv[3], height);
  int missing = 0;
  for (std::size_t character = 0; character < 256; ++character) {
    // Character 0x01, for example, is looked up as U+263A.
    auto found = font.byCodePoint.find(kCodePage437[character]);
    if (found == font.byCodePoint.end()) found = font.byCodePoint.find(kReplacementCharacter);
    // Text would be unreadable without 0x20 to 0x7E, so a font with neither the character nor the
    // replacement is refused. Outside that range the glyph is left blank and counted.
    if (character >= 0x20 && character < 0x7F && found == font.byCodePoint.end()) {
      Fail("no glyph for printable ASCII " + std::to_string(character));
    }
    if (found == font.byCodePoint.end()) ++missing;
    std::fprintf(out, "    {");
    for (std::size_t row = 0; row < height; ++row) {
      // Row 5 of glyph 3 in a font 16 rows high is byte 3 * 16 + 5 = 53.
      const unsigned bits =
          found == font.byCodePoint.end() ? 0u : font.glyphs[found->second * font.glyphBytes + row];
      std::fprintf(out, "0x%02X%s", bits, row + 1 < height ? ", " : "");
    }
    std::fprintf(out, "},  // 0x%02zX\n", character);
  }
  std::fprintf(out, "};\n\n}  // namespace morvane::display::glyphs\n");
  // Closing flushes what is still buffered, so a full disk may show itself only here.
  if (std::fclose(out) != 0) Fail(std::string("cannot write ") + argv[4]);
  // Blank characters earn a warning only. Those drawn with the replacement glyph are not counted.
  if (missing > 0) std::fprintf(stderr, "font_to_cpp: %d characters drawn blank\n", missing);
  return 0;
}
