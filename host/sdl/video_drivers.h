// Which of SDL's video drivers the window tries, from the environment alone.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace morvane::host {

struct VideoDrivers {
  // SDL_VIDEODRIVER names a driver (not empty): SDL takes it as named, and whatever it shows
  // counts, even the drivers that show nothing.
  bool userNamed = false;
  // Otherwise the drivers whose display the environment names, in order: X11, then Wayland.
  // Empty: there is no display to show the picture on.
  std::vector<std::string_view> displays;
};

// `variable` gives an environment variable's value, or null when it is not set.
VideoDrivers ChooseVideoDrivers(const std::function<const char*(const char*)>& variable);

}  // namespace morvane::host
