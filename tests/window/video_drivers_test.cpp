/*
 * Runs ChooseVideoDrivers over a table of made-up environments, handed in through a lookup
 * function, so the results do not depend on the machine's own variables.
 */
#include "host/sdl/video_drivers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::host {
namespace {

TEST(VideoDrivers, FromTheEnvironmentAlone) {
  using Environment = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Environment environment;
    bool userNamed;
    std::vector<std::string_view> displays;
  };
  // A plain Wayland name counts only with XDG_RUNTIME_DIR, while an absolute path stands alone. X
  // comes before Wayland when both are named, and a driver named by the user leaves the display
  // list empty.
  const Case cases[] = {
      {"nothing named", {}, false, {}},
      {"X", {{"DISPLAY", ":0"}}, false, {"x11"}},
      {"X, then Wayland",
       {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1"}},
       false,
       {"x11", "wayland"}},
      {"Wayland by a path", {{"WAYLAND_DISPLAY", "/run/w"}}, false, {"wayland"}},
      {"Wayland with nowhere to find it", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, {}},
      {"empty values name nothing",
       {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"WAYLAND_DISPLAY", ""}},
       false,
       {}},
      {"the user's driver over any display",
       {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ":0"}},
       true,
       {}},
  };
  for (const Case& c : cases) {
    const VideoDrivers drivers = ChooseVideoDrivers([&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      // An absent variable gives null and an empty one gives "", so both forms of unset are tried.
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(drivers.userNamed, c.userNamed) << c.name;
    EXPECT_EQ(drivers.displays, c.displays) << c.name;
  }
}

}  // namespace
}  // namespace morvane::host
