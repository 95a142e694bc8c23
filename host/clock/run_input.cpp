/*
 * Turns a file or a block of bytes into a run that is ready to replay. LoadRun reads the file
 * whole and passes the bytes to ReadRun, adding the file's name to whatever error comes back.
 * ReadRun takes the run's text from a PNG's text chunk or from the bytes themselves, then parses
 * and checks it. For a PNG the picture is also decoded and turned back into screen indices, and
 * one that cannot be a screen's fails the load.
 */
#include "host/clock/run_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/surface.h"
#include "host/clock/run_check.h"
#include "host/clock/shown.h"
#include "host/image/input_file.h"
#include "host/image/png_file.h"
#include "host/image/png_text.h"
#include "host/view/layout.h"

namespace morvane::host {
namespace {

// A run file of a day's ticks is a few megabytes; far more is not one.
constexpr std::size_t kMostBytes = std::size_t{1} << 28;

// Success is `why` still being empty at the end, so the caller must pass it in empty.
bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) {
  std::FILE* file = OpenInputFile(path);
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  unsigned char block[65536];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file);
    bytes.insert(bytes.end(), block, block + got);
    // Tested after each block, so at most one block over the limit is held.
    if (bytes.size() > kMostBytes) {
      why = "too large for a run file";
      break;
    }
    // A short read is the end of the file or a failure; ferror tells them apart.
    if (got < sizeof block) {
      if (std::ferror(file) != 0) why = std::strerror(errno);
      break;
    }
  }
  std::fclose(file);
  return why.empty();
}

// A screenshot's picture as screen indices: every pixel one of the 16 colours; a 4:3 picture
// back to the screen's rows, each of which it must repeat.
bool ScreenPicture(const RgbImage& rgb, IndexedImage& picture, std::string& error) {
  if (rgb.width != display::kColumns ||
      (rgb.height != display::kRows && rgb.height != kFourByThreeHeight)) {
    error = "its picture is " + std::to_string(rgb.width) + " x " + std::to_string(rgb.height) +
            ", not a screen's 640 x 350 (or 640 x 480 at 4:3)";
    return false;
  }
  const Palette palette = ScreenPalette();
  IndexedImage shown(rgb.width, rgb.height);
  for (int row = 0; row < rgb.height; ++row) {
    for (int column = 0; column < rgb.width; ++column) {
      const display::Rgb c = rgb.At(column, row);
      std::size_t index = 0;
      while (index < palette.size() &&
             (palette[index].r != c.r || palette[index].g != c.g || palette[index].b != c.b)) {
        ++index;
      }
      if (index == palette.size()) {
        error = "its picture has colours that are not the screen's 16";
        return false;
      }
      shown.at(column, row) = static_cast<std::uint8_t>(index);
    }
  }
  picture = IndexedImage(display::kColumns, display::kRows);
  // Each row shows the screen row whose span holds its centre; the stretch of the screen rows
  // taken back must be the picture.
  for (int row = 0; row < shown.height; ++row) {
    // At 480 rows, rows 0 to 3 come from screen rows 0, 1, 1 and 2 (row 2: 5 * 350 / 960 = 1); at
    // 350 rows each row maps to itself.
    const int from = (2 * row + 1) * display::kRows / (2 * shown.height);
    std::copy_n(shown.from(0, row), display::kColumns, &picture.at(0, from));
  }
  // Where two shown rows share a screen row the later copy wins, so a difference between them
  // comes to light only in this comparison.
  if (shown.height != display::kRows && StretchRows(picture, shown.height).pixels != shown.pixels) {
    error = "its 4:3 picture does not repeat a screen's rows";
    return false;
  }
  return true;
}

}  // namespace

bool ReadRun(const unsigned char* bytes, std::size_t size, LoadedRun& loaded, std::string& error) {
  std::string text;
  LoadedRun read;
  if (LooksLikePng(bytes, size)) {
    std::string fault;
    switch (FindPngText(bytes, size, kRunKeyword, text, fault)) {
      case PngText::kFound:
        break;
      case PngText::kAbsent:
        error = "a picture that carries no run";
        return false;
      case PngText::kNotPng:
        error = "not a whole PNG: " + fault;
        return false;
    }
    RgbImage rgb;
    std::string why;
    // The picture is emplaced only once the decoding has succeeded; a plain run file leaves it
    // unset.
    if (!DecodePng(bytes, size, display::kColumns, kFourByThreeHeight, rgb, why) ||
        !ScreenPicture(rgb, read.picture.emplace(), why)) {
      error = "not a screenshot: " + why;
      return false;
    }
  } else {
    text.assign(reinterpret_cast<const char*>(bytes), size);
  }
  if (!ParseRun(text, read.run, error)) return false;
  if (error = CheckRun(read.run); !error.empty()) return false;
  // Handed over only after the last check, so a failed call leaves the caller's `loaded` as it
  // was.
  loaded = std::move(read);
  return true;
}

bool LoadRun(const std::string& path, LoadedRun& loaded, std::string& error) {
  const std::string named = "--run: '" + Shown(path) + "'";
  std::vector<unsigned char> bytes;
  std::string why;
  if (!ReadWhole(path, bytes, why)) {
    error = named + ": cannot read it: " + why;
    return false;
  }
  if (!ReadRun(bytes.data(), bytes.size(), loaded, why)) {
    error = named + ": " + why;
    return false;
  }
  return true;
}

}  // namespace morvane::host
