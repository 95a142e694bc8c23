// Screenshots: the raster as a 640 x 350 palette PNG with the exact colours, and beside it the
// picture as the 4:3 display shows it (640 x 480, rows repeated nearest), in the user's pictures
// folder, named for the local date and time, never replacing a file.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "display/surface.h"
#include "host/image/indexed_image.h"

namespace morvane::host {

// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, with a leading $HOME expanded; nothing
// when the entry is missing or needs a $HOME that is empty.
std::optional<std::string> PicturesDirFromUserDirs(std::string_view text, std::string_view home);

// The pictures folder of the XDG user directories when it is set and is a directory; otherwise
// the current directory. Always an absolute path when one can be found.
std::string FindPicturesFolder();

// "morvane-2026-12-22-14-03-07": the name's stem for a local time.
std::string ScreenshotStem(const std::tm& local);
// The stem for the local time now.
std::string ScreenshotStemNow();

struct ScreenshotResult {
  std::string path;        // the 640 x 350 file, when written
  std::string scaledPath;  // the 640 x 480 file, when written
  std::string error;       // why nothing was written, or empty
  bool ok() const { return error.empty(); }
};

// Writes STEM.png and STEM-4x3.png in `folder`, or STEM-2.png and STEM-2-4x3.png and so on when a
// name is taken. Each file is written whole or not at all; when one fails, neither stays. A run
// file's text, when given, goes into both in a text chunk.
ScreenshotResult SaveScreenshot(const IndexedImage& raster, const std::string& folder,
                                const std::string& stem, const std::string& run = "");

}  // namespace morvane::host
