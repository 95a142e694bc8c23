// The record tool's outputs, each in the same three parts: begun before the run, told of each plot
// or each spent budget while it runs, and finished after it with what the run left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/record/options.h"
#include "app/record/run_tally.h"
#include "display/surface.h"
#include "host/image/output_file.h"

namespace morvane::record {

inline constexpr std::uint64_t kUnlimitedPlots = display::Screen::kUnlimitedPlots;

// What wants to be called after a number of plots.
class PlotTaker {
 public:
  virtual ~PlotTaker() = default;
  // The plots until the first call of Spent; kUnlimitedPlots for none.
  virtual std::uint64_t First() { return kUnlimitedPlots; }
  // Those plots are made: the plots until the next call.
  virtual std::uint64_t Spent() { return kUnlimitedPlots; }
};

// What the run left, for the outputs' files.
struct RunEnd {
  const display::Raster& picture;   // the raster the run's picture is
  std::uint64_t plots = 0;          // the plots it holds
  const RunTally* tally = nullptr;  // the statements counted, when --stats or --heatmap asked
  std::uint64_t reads = 0;          // the clock's reads, and the readings they gave
  std::uint64_t distinctReadings = 0;
};

class RunOutput : public PlotTaker {
 public:
  // Before the run, its raster there: false with `error` set when the file cannot be begun.
  virtual bool Begin(const display::Raster& /*raster*/, std::string& /*error*/) { return true; }
  // Whether Plotted is to be called for every plot of the picture.
  virtual bool WantsPlots() const { return false; }
  // False when the file is lost: the run then ends at its next step.
  virtual bool Plotted(std::uint16_t /*line*/, const display::PlotRecord& /*record*/) {
    return true;
  }
  // After Spent: whether the file is lost.
  virtual bool Lost() const { return false; }
  // Writes what is left; false with `error` set when it could not.
  virtual bool Finish(const RunEnd& end, std::string& error) = 0;
};

using OutputList = std::vector<std::unique_ptr<RunOutput>>;

// The outputs' files, written whole or not at all.
class OutputFiles {
 public:
  // Null for no path; null with `error` set (when empty) when it cannot be created.
  host::OutputFile* Open(const std::string& path, std::string& error);
  // Finishes every file, then renames them all; on the first failure every one is removed.
  bool Complete(std::string& error);
  // Removes every file; `error` names the failed one, when empty.
  bool Abandon(const host::OutputFile& failed, std::string& error);
  void Discard();
  // The first file that failed, or null.
  const host::OutputFile* Failed() const;

 private:
  std::vector<std::unique_ptr<host::OutputFile>> files_;
};

// Bytes to a file; false with `error` set.
bool WriteBytes(host::OutputFile& out, const std::vector<unsigned char>& bytes, std::string& error);

// The outputs the options ask for, their files open: the video first (a path it cannot be
// written at is a bad argument, found before the run), then the trace, PNG, GIF, statistics and
// heatmap. The exit code when one cannot be had, with `error` set; kExitDone (0) else.
int OpenOutputs(const Options& options, OutputFiles& files, OutputList& outputs,
                std::string& error);

// --video's output: null without --video; null with `error` set when the video cannot be made
// (no video in this build, or no video plugin), which is a bad argument.
std::unique_ptr<RunOutput> VideoOutput(const Options& options, OutputFiles& files,
                                       std::string& error);

}  // namespace morvane::record
