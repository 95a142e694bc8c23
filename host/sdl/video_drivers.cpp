#include "host/sdl/video_drivers.h"

namespace morvane::host {

VideoDrivers ChooseVideoDrivers(const std::function<const char*(const char*)>& variable) {
  const auto named = [&](const char* name) {
    const char* value = variable(name);
    return value != nullptr && value[0] != '\0';
  };
  VideoDrivers drivers;
  if (named("SDL_VIDEODRIVER")) {
    drivers.userNamed = true;
    return drivers;
  }
  if (named("DISPLAY")) drivers.displays.push_back("x11");
  // A Wayland display is found by its name in XDG_RUNTIME_DIR, unless the name is a path; without
  // either the Wayland library only complains on standard error.
  if (named("WAYLAND_DISPLAY") &&
      (variable("WAYLAND_DISPLAY")[0] == '/' || named("XDG_RUNTIME_DIR"))) {
    drivers.displays.push_back("wayland");
  }
  return drivers;
}

}  // namespace morvane::host
