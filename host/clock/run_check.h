// What a run must hold to be a live run of the walk: checked before it is replayed, from its log
// alone, and at its picture, once the replay has made the picture's plots.
#pragma once

#include <cstdint>
#include <string>

#include "display/surface.h"
#include "host/clock/run_input.h"

namespace morvane::host {

// More reads than this without a change of the reading is beyond any machine: the PC's timer
// ticks 18.2 times a second, and no run reads its clock 2^28 times between two ticks.
inline constexpr std::uint64_t kMostReadsPerReading = std::uint64_t{1} << 28;

// The plots that `reads` reads can have drawn. The seed point comes before the first read; line
// 30 reads once and plots once; a step reads once and plots six times (line 183's six, or the
// escape's one and line 190's five); every launch is followed by a step. A picture may be taken
// between a read and its plots.
std::uint64_t LeastPlots(std::uint64_t reads);
std::uint64_t MostPlots(std::uint64_t reads);

// Empty when the run can be a live run's, else the fault: a reading held past
// kMostReadsPerReading, a plot count that its reads cannot reach or that they pass.
std::string CheckRun(const RunRecord& run);

// At the replay's picture, the replay having made exactly run.plots plots with `reads` reads:
// empty when the run's reads are those, and the raster is the screenshot's picture if it has one;
// else the fault, one line beginning "the run does not match its".
std::string CheckAtPicture(const LoadedRun& loaded, std::uint64_t reads,
                           const display::Raster& raster);

// The pixels where the raster is not the screenshot's picture (0 without one), and whether there
// are none. A picture taken at the key prompt shows the break's report over the walk: its cells
// (those that hold light grey, which the walk never draws) are not compared.
std::uint64_t PixelsOffPicture(const LoadedRun& loaded, const display::Raster& raster);
bool MatchesPicture(const LoadedRun& loaded, const display::Raster& raster);

}  // namespace morvane::host
