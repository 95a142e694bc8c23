// --run's file: a run file, or a PNG that carries one in its text chunk.
#pragma once

#include <string>

#include "host/clock/run_file.h"

namespace morvane::host {

// False with `error` set to one line naming the file and the fault.
bool LoadRun(const std::string& path, RunRecord& run, std::string& error);

}  // namespace morvane::host
