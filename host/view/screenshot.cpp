/*
 * Turns a raster into two PNG files that share one numbered name, and reads the pictures folder
 * out of the user directories' text. Saving goes in two stages: both pictures are first encoded
 * and written in full to temporary files, and only then does a loop look for a number at which
 * both final names are free. Failures travel back as text in the result's error, which stays empty
 * on success.
 */
#include "host/view/screenshot.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "host/image/output_file.h"
#include "host/image/png_file.h"
#include "host/image/png_text.h"
#include "host/view/layout.h"

namespace morvane::host {
namespace {

constexpr int kMaxNumber = 999;  // STEM-999.png is the last name tried

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/' || folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

// One value of the file: "..." with backslash escapes, or the rest of the line unquoted.
std::string Unquote(std::string_view value) {
  if (value.empty() || value.front() != '"') return std::string(value);
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') break;
    // The escaped character is taken as it is, so \" does not end the value. A backslash at the
    // very end has nothing to escape and is kept.
    if (c == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return goes too, so lines ending in CR LF parse alike.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

struct Encoded {
  std::vector<unsigned char> bytes;
  OutputFile file;
};

// The run's text must be added before the bytes are written, since the file gets them in one
// piece. On false, `error` holds the reason.
bool Prepare(Encoded& out, const IndexedImage& image, const std::string& run,
             const std::string& path, std::string& error) {
  if (!EncodePng(image, ScreenPalette(), out.bytes, error)) return false;
  if (!run.empty() && !AddPngText(out.bytes, kRunKeyword, run)) {
    error = "cannot write " + path + ": the run did not fit in the picture";
    return false;
  }
  if (!out.file.Open(path) || !out.file.Write(out.bytes.data(), out.bytes.size()) ||
      !out.file.Finish()) {
    error = out.file.error();
    return false;
  }
  return true;
}

std::string NumberedStem(const std::string& stem, int number) {
  return number == 1 ? stem : stem + "-" + std::to_string(number);
}

}  // namespace

std::optional<std::string> PicturesDirFromUserDirs(std::string_view text, std::string_view home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR";
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a final newline, `end` is npos and substr takes all that is left.
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    line = Trim(line.substr(kKey.size()));
    // The key matched only as a prefix; a longer name that starts with it has no '=' here and is
    // passed over.
    if (line.empty() || line.front() != '=') continue;
    std::string value = Unquote(Trim(line.substr(1)));
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) {
        // An unusable entry also cancels an earlier good one, because the last entry decides.
        found.reset();
        continue;
      }
      // With home "/home/u", "$HOME/Pictures" becomes "/home/u/Pictures"; 5 is the length of
      // "$HOME".
      value = std::string(home) + value.substr(5);
    }
    if (value.empty() || value.front() != '/') {
      found.reset();
    } else {
      found = value;  // the last entry counts
    }
  }
  return found;
}

std::string ScreenshotStem(const std::tm& local) {
  char name[64];
  // tm counts years from 1900 and months from 0: 126 and 11 give 2026-12. Zero padding makes the
  // names sort by time.
  std::snprintf(name, sizeof name, "morvane-%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return name;
}

ScreenshotResult SaveScreenshot(const IndexedImage& raster, const std::string& folder,
                                const std::string& stem, const std::string& run) {
  ScreenshotResult result;
  Encoded square;
  Encoded scaled;
  // Both temporary files beside the first name; each gets its own name at the end.
  const std::string firstName = Join(folder, stem + ".png");
  // Nothing has a final name yet, so a failure here leaves no half of a pair behind.
  if (!Prepare(square, raster, run, firstName, result.error) ||
      !Prepare(scaled, StretchRows(raster, kFourByThreeHeight), run, firstName, result.error)) {
    return result;
  }
  for (int number = 1; number <= kMaxNumber; ++number) {
    const std::string name = NumberedStem(stem, number);
    const std::string path = Join(folder, name + ".png");
    const std::string scaledPath = Join(folder, name + "-4x3.png");
    // Either name being taken rules out the number for both: if only STEM-4x3.png exists, the pair
    // becomes STEM-2.png and STEM-2-4x3.png.
    if (FileExists(path) || FileExists(scaledPath)) continue;
    const OutputFile::NewName first = square.file.CommitNew(path);
    // The name can be taken between the check and the commit; the next number is then tried with
    // the same finished file. A real failure ends the search instead.
    if (first == OutputFile::NewName::kTaken) continue;
    if (first == OutputFile::NewName::kFailed) {
      result.error = square.file.error();
      return result;
    }
    if (scaled.file.CommitNew(scaledPath) != OutputFile::NewName::kPlaced) {
      // Taken since the look a moment ago, or failed: the pair stays whole or goes.
      RemoveFile(path);
      // A file still ok means that only the name was in the way, which leaves no error text of its
      // own to pass on.
      result.error = scaled.file.ok() ? "cannot write " + scaledPath + ": the name was taken"
                                      : scaled.file.error();
      return result;
    }
    result.path = path;
    result.scaledPath = scaledPath;
    return result;
  }
  result.error = "cannot write " + Join(folder, NumberedStem(stem, kMaxNumber) + ".png") +
                 ": every name up to it is taken";
  return result;
}

}  // namespace morvane::host
