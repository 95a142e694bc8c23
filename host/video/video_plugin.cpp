/*
 * Looks for the plugin library in two folders worked out from the running program's own path,
 * loads the first one present and accepts it only if its abi and version match this build. The
 * outcome, codec or reason, stays in one static that both public functions read. A failure
 * therefore lasts as long as the process, just as a success does.
 */
#include "host/video/video_plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace morvane::host {
namespace {

#ifndef MORVANE_VIDEO_PLUGIN_FROM_PROGRAM
#error \
    "MORVANE_VIDEO_PLUGIN_FROM_PROGRAM: the plugin's folder relative to the programs' when installed"
#endif
#ifndef MORVANE_VERSION
#error "MORVANE_VERSION: the build's version"
#endif
constexpr const char* kFile = "morvane-video.so";
constexpr const char* kPackage = "morvane-video";

// The folder of the running program.
std::string ProgramFolder() {
  std::vector<char> path(4096);
  // readlink writes no terminating null, so the string below takes its length from the result.
  const ssize_t size = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (size <= 0) return ".";
  const std::string program(path.data(), static_cast<std::size_t>(size));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : program.substr(0, slash);
}

struct Loaded {
  const MorvaneVideoCodec* codec = nullptr;
  std::string why;
};

Loaded Load() {
  const std::string folder = ProgramFolder();
  for (const std::string& path :
       {folder + "/" + MORVANE_VIDEO_PLUGIN_FROM_PROGRAM + "/" + kFile, folder + "/" + kFile}) {
    // Only an absent file moves the search on; one that is there but fails to load or match ends
    // it.
    if (access(path.c_str(), F_OK) != 0) continue;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
      return {nullptr, std::string("cannot load the video plugin: ") + dlerror()};
    auto entry = reinterpret_cast<MorvaneVideoEntry>(dlsym(library, kMorvaneVideoEntry));
    const MorvaneVideoCodec* codec = entry != nullptr ? entry() : nullptr;
    // The version is read only once abi has matched, as another abi could lay the struct out
    // differently.
    if (codec == nullptr || codec->abi != kMorvaneVideoAbi ||
        std::strcmp(codec->version, MORVANE_VERSION) != 0) {
      dlclose(library);
      return {nullptr, "the video plugin " + path +
                           " is not of this morvane (" MORVANE_VERSION
                           "): install the same version of the package " +
                           kPackage};
    }
    return {codec, ""};  // kept loaded to the end
  }
  return {nullptr, std::string("videos need the package ") + kPackage + " (its plugin " + kFile +
                       " is not installed)"};
}

}  // namespace

const MorvaneVideoCodec* VideoCodec(std::string& why) {
  static const Loaded loaded = Load();
  why = loaded.why;
  return loaded.codec;
}

std::string VideoUnavailable() {
  std::string why;
  VideoCodec(why);
  return why;
}

}  // namespace morvane::host
