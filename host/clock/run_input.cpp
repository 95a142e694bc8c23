#include "host/clock/run_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/clock/shown.h"
#include "host/image/input_file.h"
#include "host/image/png_text.h"

namespace morvane::host {
namespace {

// A run file of a day's ticks is a few megabytes; far more is not one.
constexpr std::size_t kMostBytes = std::size_t{1} << 28;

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
    if (bytes.size() > kMostBytes) {
      why = "too large for a run file";
      break;
    }
    if (got < sizeof block) {
      if (std::ferror(file) != 0) why = std::strerror(errno);
      break;
    }
  }
  std::fclose(file);
  return why.empty();
}

}  // namespace

bool LoadRun(const std::string& path, RunRecord& run, std::string& error) {
  const std::string named = "--run: '" + Shown(path) + "'";
  std::vector<unsigned char> bytes;
  std::string why;
  if (!ReadWhole(path, bytes, why)) {
    error = named + ": cannot read it: " + why;
    return false;
  }
  std::string text;
  if (LooksLikePng(bytes.data(), bytes.size())) {
    switch (FindPngText(bytes.data(), bytes.size(), kRunKeyword, text)) {
      case PngText::kFound:
        break;
      case PngText::kAbsent:
        error = named + ": a picture that carries no run";
        return false;
      case PngText::kNotPng:
        error = named + ": not a whole PNG";
        return false;
    }
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  if (!ParseRun(text, run, why)) {
    error = named + ": " + why;
    return false;
  }
  return true;
}

}  // namespace morvane::host
