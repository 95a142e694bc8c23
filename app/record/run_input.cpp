/*
 * Turns the path given to --run into a run record. The file is read whole, its bytes are taken as
 * a PNG or as plain run text by what they hold and not by the file's name, and the text from
 * either goes through the same parser. The first step to fail ends the load, its reason put behind
 * one prefix that names the file.
 */
#include "app/record/run_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/record/options.h"
#include "host/image/png_text.h"

namespace morvane::record {
namespace {

// A run file of a day's ticks is a few megabytes; far more is not one.
constexpr std::size_t kMostBytes = std::size_t{1} << 28;

bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  unsigned char block[65536];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file);
    bytes.insert(bytes.end(), block, block + got);
    if (bytes.size() > kMostBytes) {
      why = "too large for a run file";
      break;
    }
    if (got < sizeof block) {
      // A short read is the end of the file or an error, and only ferror tells them apart; a file
      // of exactly 65536 bytes takes a second read that gets 0.
      if (std::ferror(file) != 0) why = std::strerror(errno);
      break;
    }
  }
  std::fclose(file);
  // `why` doubles as the success flag, so it must come in empty.
  return why.empty();
}

}  // namespace

bool LoadRun(const std::string& path, host::RunRecord& run, std::string& error) {
  const std::string named = "--run: '" + Shown(path) + "'";
  std::vector<unsigned char> bytes;
  std::string why;
  if (!ReadWhole(path, bytes, why)) {
    error = named + ": cannot read it: " + why;
    return false;
  }
  std::string text;
  if (host::LooksLikePng(bytes.data(), bytes.size())) {
    switch (host::FindPngText(bytes.data(), bytes.size(), host::kRunKeyword, text)) {
      case host::PngText::kFound:
        break;
      case host::PngText::kAbsent:
        error = named + ": a picture that carries no run";
        return false;
      case host::PngText::kNotPng:
        error = named + ": not a whole PNG";
        return false;
    }
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  if (!host::ParseRun(text, run, why)) {
    error = named + ": " + why;
    return false;
  }
  return true;
}

}  // namespace morvane::record
