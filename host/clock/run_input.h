// --run's file: a run file, or a PNG that carries one in its text chunk, checked before it is
// replayed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/clock/run_file.h"
#include "host/image/indexed_image.h"

namespace morvane::host {

struct LoadedRun {
  RunRecord run;
  // A screenshot's own picture, the screen's 640 x 350 (from a 4:3 screenshot too), when the run
  // came from a PNG.
  std::optional<IndexedImage> picture;
};

// The run in `bytes`, checked as far as it can be without replaying it (CheckRun). False with
// `error` set to one line naming the fault.
bool ReadRun(const unsigned char* bytes, std::size_t size, LoadedRun& loaded, std::string& error);

// The same for a file; the error names the file: "--run: 'NAME': ...".
bool LoadRun(const std::string& path, LoadedRun& loaded, std::string& error);

}  // namespace morvane::host
