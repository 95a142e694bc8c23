// What page.js takes from the program rather than copying it: the pace presets, the modifier
// bits as the key translation reads them, the program's states, and the host's own keys.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/view/host_keys.h"
#include "host/view/pace.h"
#include "host/web/page_driver.h"

namespace {

using namespace morvane;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";  // names and numbers only: nothing to escape
}

std::string Facts() {
  std::string presets;
  for (const host::PacePreset& preset : host::kPacePresets) {
    presets += (presets.empty() ? "" : ",") + std::string("{\"name\":") + Quoted(preset.name) +
               ",\"pointsPerSecond\":" + std::to_string(preset.pointsPerSecond) + "}";
  }
  std::string states;
  for (const std::string_view name : host::kProgramStateNames) {
    states += (states.empty() ? "" : ",") + Quoted(name);
  }
  std::string keys;
  for (const host::HostKeyBinding& key : host::kHostKeys) {
    keys += (keys.empty() ? "" : ",") + std::string("{\"usage\":") +
            std::to_string(static_cast<int>(key.usage)) +
            ",\"action\":" + Quoted(host::kHostActionNames[static_cast<std::size_t>(key.action)]) +
            ",\"repeats\":" + (key.repeats ? "true" : "false") + "}";
  }
  return "{\"presets\":[" + presets + "],\"defaultPace\":" + std::to_string(host::kDefaultPace) +
         ",\"modifiers\":{\"shift\":" + std::to_string(host::modifier::kShift) +
         ",\"ctrl\":" + std::to_string(host::modifier::kCtrl) +
         ",\"alt\":" + std::to_string(host::modifier::kAlt) +
         ",\"gui\":" + std::to_string(host::modifier::kGui) + "},\"states\":[" + states +
         "],\"hostKeys\":[" + keys + "]}";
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

// The host key that the key `usage` is with the modifier bits `modifiers` held: its index in
// "hostKeys", or -1 when it is none.
EMSCRIPTEN_KEEPALIVE int morvane_host_key(int usage, int modifiers) {
  const host::HostKeyBinding* key =
      host::FindHostKey(static_cast<std::uint16_t>(usage), static_cast<std::uint8_t>(modifiers));
  return key == nullptr ? -1 : static_cast<int>(key - host::kHostKeys.data());
}

}  // extern "C"
