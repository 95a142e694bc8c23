// --video in a build without video: options.cpp refuses the flag, so this is never asked for one.
#include "app/record/run_output.h"

namespace morvane::record {

std::unique_ptr<RunOutput> VideoOutput(const Options& options, OutputFiles&, std::string& error) {
  if (!options.videoPath.empty()) error = "--video: this build has no video";
  return nullptr;
}

}  // namespace morvane::record
