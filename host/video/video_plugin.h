// The video plugin, morvane-video.so, which holds everything of video that needs FFmpeg: loaded
// with dlopen on first use, from the installed library folder (found from the program's own
// place) or from beside the program (a build tree). A program without it runs as before; only
// its videos are missing.
#pragma once

#include <string>

#include "host/video/plugin_abi.h"

namespace morvane::host {

// The plugin's functions, or null with `why` set: a line saying which package brings video, or
// why the plugin found could not be loaded. Loaded once; safe from any thread.
const MorvaneVideoCodec* VideoCodec(std::string& why);

// Empty when videos can be made; else the line of VideoCodec.
std::string VideoUnavailable();

}  // namespace morvane::host
