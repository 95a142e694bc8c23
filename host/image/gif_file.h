// Animated GIF files (through giflib; the WebAssembly build has an encoder of its own): one logical
// screen, the global palette, looping for ever; each frame a rectangle drawn over the frames before
// it.
#pragma once

#include <string>

#include "host/image/indexed_image.h"
#include "host/image/output_file.h"

namespace morvane::host {

class GifWriter {
 public:
  GifWriter() = default;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  ~GifWriter();

  // Writes the header, the screen of width x height with `palette` and the looping block to `out`.
  // Every frame shows for delay_cs hundredths of a second.
  bool Begin(OutputFile& out, int width, int height, const Palette& palette, int delay_cs);
  // One frame: the pixels of `rect` in `canvas` (the whole picture).
  bool AddFrame(const IndexedImage& canvas, Rect rect);
  // Writes the trailer.
  bool End();

  int frames() const { return frames_; }
  // The encoder's text for the last failure, or empty.
  const std::string& error() const { return error_; }

 private:
  bool Fail(int code);

  struct Encoder;  // the encoder's state: giflib's, or the small encoder's of a build without it
  Encoder* encoder_ = nullptr;
  int delay_cs_ = 0;
  int frames_ = 0;
  std::string error_;
};

}  // namespace morvane::host
