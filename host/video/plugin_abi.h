// What the programs and the video plugin (morvane-video.so, loaded at run time with dlopen) hand
// each other: the one function the plugin exports, and the table of functions it returns. Plain C
// types only. A plugin is taken only with the ABI number and the version of the program that
// loads it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Where the encoded bytes go. Each returns 0 when done, anything else when it failed.
struct MorvaneVideoSink {
  void* context;
  int (*write)(void* context, const std::uint8_t* data, int size);
  int (*seek)(void* context, std::int64_t offset);  // from the start of the file
};

struct MorvaneVideoSettings {
  int format;  // host::VideoFormat
  int width;
  int height;
  int fps;
  int aspect_width;  // the sample (pixel) aspect ratio
  int aspect_height;
};

struct MorvaneVideoRect {
  int x;
  int y;
  int w;
  int h;
};

// Every call that fails writes why into `error` (at most `error_size` bytes, with its NUL).
struct MorvaneVideoCodec {
  std::uint32_t abi;    // kMorvaneVideoAbi
  const char* version;  // the version of the build that made the plugin
  // An encoder writing to `sink` (which must outlive it), its file's header written; null when
  // it failed.
  void* (*open)(const MorvaneVideoSettings* settings, const MorvaneVideoSink* sink, char* error,
                std::size_t error_size);
  // One frame of 0x00RRGGBB pixels, width a row; `changed` is where it differs from the frame
  // before (everything for the first). Non-zero when done.
  int (*add_frame)(void* encoder, const std::uint32_t* pixels, const MorvaneVideoRect* changed,
                   char* error, std::size_t error_size);
  // Drains the encoder and writes the file's end. Non-zero when done.
  int (*end)(void* encoder, char* error, std::size_t error_size);
  void (*close)(void* encoder);
};

// The function the plugin exports under the name kMorvaneVideoEntry.
using MorvaneVideoEntry = const MorvaneVideoCodec* (*)();
}

inline constexpr std::uint32_t kMorvaneVideoAbi = 1;
inline constexpr const char* kMorvaneVideoEntry = "morvane_video_codec";
