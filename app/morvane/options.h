// morvane's flags, from one table that parses them and writes --help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal/terminal_layout.h"
#include "host/terminal/terminal_query.h"

namespace morvane::app {

struct Options {
  bool help = false;
  bool version = false;
  bool terminal = false;
  bool terminalNamed = false;  // --terminal given: MORVANE_DISPLAY is not read
  std::optional<host::TerminalWay> way;
  std::string runFile;
  bool pacedReplay = false;
  std::optional<std::uint64_t> pace;  // points a second; 0 for max
  bool squarePixels = false;
};

// False with `error` set to the line to write after "morvane: ".
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
std::string HelpText();

}  // namespace morvane::app
