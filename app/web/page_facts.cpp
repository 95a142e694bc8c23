// What page.js takes from the program rather than copying it: the pace presets, SDL's modifier
// bits as the key translation reads them, the program's states, and the host's own keys.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "host/view/host_keys.h"
#include "host/view/pace.h"
#include "host/web/page_host.h"

namespace {

using namespace morvane;

std::string Facts() {
  nlohmann::json presets = nlohmann::json::array();
  for (const host::PacePreset& preset : host::kPacePresets) {
    presets.push_back({{"name", preset.name}, {"pointsPerSecond", preset.pointsPerSecond}});
  }
  nlohmann::json states = nlohmann::json::array();
  for (const std::string_view name : host::kProgramStateNames) states.push_back(name);
  nlohmann::json keys = nlohmann::json::array();
  for (const host::HostKeyBinding& key : host::kHostKeys) {
    keys.push_back({{"usage", static_cast<int>(key.key)},
                    {"action", host::kHostActionNames[static_cast<std::size_t>(key.action)]},
                    {"repeats", key.repeats}});
  }
  const nlohmann::json facts = {
      {"presets", presets},
      {"defaultPace", host::kDefaultPace},
      {"modifiers",
       {{"shift", KMOD_LSHIFT}, {"ctrl", KMOD_LCTRL}, {"alt", KMOD_LALT}, {"gui", KMOD_LGUI}}},
      {"states", states},
      {"hostKeys", keys},
  };
  return facts.dump();
}

}  // namespace

extern "C" {

// The facts above as JSON: {"presets": [{"name", "pointsPerSecond"}], "defaultPace", "modifiers":
// {"shift", "ctrl", "alt", "gui"}, "states": [names by the state's number], "hostKeys": [{"usage",
// "action", "repeats"}]}.
EMSCRIPTEN_KEEPALIVE const char* morvane_facts() {
  static const std::string facts = Facts();
  return facts.c_str();
}

// The host key that the key `usage` is with SDL's modifier bits `sdlModifiers` held: its index in
// "hostKeys", or -1 when it is none.
EMSCRIPTEN_KEEPALIVE int morvane_host_key(int usage, int sdlModifiers) {
  const host::HostKeyBinding* key =
      host::FindHostKey(static_cast<std::uint16_t>(sdlModifiers), static_cast<SDL_Scancode>(usage));
  return key == nullptr ? -1 : static_cast<int>(key - host::kHostKeys.data());
}

}  // extern "C"
