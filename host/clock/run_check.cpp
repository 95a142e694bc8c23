#include "host/clock/run_check.h"

#include <algorithm>
#include <vector>

#include "display/text_grid.h"
#include "host/image/png_file.h"

namespace morvane::host {

std::uint64_t LeastPlots(std::uint64_t reads) {
  // A run file's one read may be no read at all: a picture taken before the seed point.
  if (reads <= 1) return 0;
  // The seed point, then the reads before the last with their plots made, a launch and a step
  // in turn: the most launches the reads can hold.
  const std::uint64_t done = reads - 1;
  return 1 + (done + 1) / 2 + 6 * (done / 2);
}

std::uint64_t MostPlots(std::uint64_t reads) {
  if (reads == 0) return 1;
  // The seed point, one launch, and every read after it a step.
  return 2 + 6 * (reads - 1);
}

std::string CheckRun(const RunRecord& run) {
  for (std::size_t i = 1; i <= run.log.size(); ++i) {
    const std::uint64_t until = i < run.log.size() ? run.log[i].read : run.reads;
    const std::uint64_t held = until - run.log[i - 1].read;
    if (held > kMostReadsPerReading) {
      return "the reading " + FormatReading(run.log[i - 1].hundredths) + " is held for " +
             std::to_string(held) + " reads, more than a live clock gives between two ticks (" +
             std::to_string(kMostReadsPerReading) + ")";
    }
  }
  // The reads are now at most the log's changes times kMostReadsPerReading: no overflow.
  const std::uint64_t most = MostPlots(run.reads);
  const std::uint64_t least = LeastPlots(run.reads);
  if (run.plots > most || run.plots < least) {
    return "plots " + std::to_string(run.plots) + " cannot be drawn in " +
           std::to_string(run.reads) + " reads (" + std::to_string(least) + " to " +
           std::to_string(most) + " plots)";
  }
  return "";
}

std::uint64_t PixelsOffPicture(const LoadedRun& loaded, const display::Raster& raster) {
  if (!loaded.picture) return 0;
  const IndexedImage& picture = *loaded.picture;
  const IndexedImage screen = RasterImage(raster);
  // A picture taken at the key prompt holds the break's report in light grey on black, cell by
  // cell (14 or 8 rows high); the walk never draws light grey, so the cells that hold it are the
  // report's and are not compared.
  std::vector<bool> report(picture.pixels.size());
  for (const int cellHeight : {14, 8}) {
    for (int top = 0; top < picture.height; top += cellHeight) {
      const int bottom = std::min(top + cellHeight, picture.height);
      for (int left = 0; left < picture.width; left += display::kCellWidth) {
        bool grey = false;
        for (int row = top; row < bottom && !grey; ++row) {
          for (int column = left; column < left + display::kCellWidth; ++column) {
            grey = grey || picture.at(column, row) == display::AttributeOf(display::kTextColour);
          }
        }
        for (int row = top; row < bottom && grey; ++row) {
          for (int column = left; column < left + display::kCellWidth; ++column) {
            report[static_cast<std::size_t>(row * picture.width + column)] = true;
          }
        }
      }
    }
  }
  std::uint64_t off = 0;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    off += !report[i] && picture.pixels[i] != screen.pixels[i];
  }
  return off;
}

bool MatchesPicture(const LoadedRun& loaded, const display::Raster& raster) {
  return PixelsOffPicture(loaded, raster) == 0;
}

std::string CheckAtPicture(const LoadedRun& loaded, std::uint64_t reads,
                           const display::Raster& raster) {
  // The picture may have been taken after the next read, before its plot.
  const std::uint64_t runReads = loaded.run.reads;
  if (runReads != reads + 1 && runReads != (reads == 0 ? 1 : reads)) {
    return "the run does not match its log: its " + std::to_string(loaded.run.plots) +
           " plots are drawn by read " + std::to_string(reads) + ", and it says " +
           std::to_string(runReads) + " reads";
  }
  if (const std::uint64_t off = PixelsOffPicture(loaded, raster); off != 0) {
    return "the run does not match its picture: its replay differs in " + std::to_string(off) +
           (off == 1 ? " pixel" : " pixels");
  }
  return "";
}

}  // namespace morvane::host
