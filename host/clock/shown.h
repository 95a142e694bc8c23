// A name or argument as a message shows it.
#pragma once

#include <string>
#include <string_view>

namespace morvane::host {

// Control characters as \xNN, so that a message stays one line and sends nothing to the terminal.
std::string Shown(std::string_view text);

}  // namespace morvane::host
