/*
 * Writes an animated GIF through giflib, which hands its bytes to an OutputFile by way of a
 * callback. Begin has to succeed before AddFrame is called for the frames in order, and End closes
 * the file. The giflib handle lives in the Encoder and is null once closed; failures pass through
 * Fail, which records a text and returns false.
 */
#include "host/image/gif_file.h"

#include <gif_lib.h>

#include <array>
#include <cstring>
#include <vector>

namespace morvane::host {
namespace {

// A count other than the length asked for tells giflib that the write failed.
int WriteToOutputFile(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<OutputFile*>(gif->UserData);
  return out->Write(data, static_cast<std::size_t>(length)) ? length : 0;
}

constexpr int kBitsPerPixel = 4;  // sixteen colours

}  // namespace

struct GifWriter::Encoder {
  GifFileType* gif = nullptr;
};

// Closes a file that End has not closed. The result is dropped, as nobody is left to read it.
GifWriter::~GifWriter() {
  if (encoder_ != nullptr && encoder_->gif != nullptr) {
    int code = 0;
    EGifCloseFile(encoder_->gif, &code);
  }
  delete encoder_;
}

bool GifWriter::Begin(OutputFile& out, int width, int height, const Palette& palette,
                      int delay_cs) {
  int code = 0;
  if (encoder_ == nullptr) encoder_ = new Encoder;
  encoder_->gif = EGifOpen(&out, WriteToOutputFile, &code);
  GifFileType* const gif_ = encoder_->gif;
  // Without a handle there is no Error field to read, so the reason comes from the code that
  // EGifOpen filled in.
  if (gif_ == nullptr) return Fail(code);
  delay_cs_ = delay_cs;
  // Must precede the screen descriptor, because giflib writes the version with the header there.
  // The extensions below belong to GIF89a.
  EGifSetGifVersion(gif_, true);

  std::array<GifColorType, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  }
  // giflib wants a power of two as the colour count; 16 matches the 4 bits a pixel.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
  const int put = EGifPutScreenDesc(gif_, width, height, kBitsPerPixel, 0, map);
  // Freed whether or not the call succeeded, since giflib keeps its own copy of the map.
  GifFreeMapObject(map);
  if (put == GIF_ERROR) return Fail(gif_->Error);

  // Loop for ever: the application extension "NETSCAPE2.0" with a loop count of 0.
  static constexpr char kLoopId[] = "NETSCAPE2.0";
  static constexpr std::array<GifByteType, 3> kLoopForever = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, kLoopId) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, static_cast<int>(kLoopForever.size()), kLoopForever.data()) ==
          GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return Fail(gif_->Error);
  }
  return true;
}

bool GifWriter::AddFrame(const IndexedImage& canvas, Rect rect) {
  if (encoder_ == nullptr || encoder_->gif == nullptr) return false;
  GifFileType* const gif_ = encoder_->gif;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
  control.UserInputFlag = false;
  control.DelayTime = delay_cs_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  std::array<GifByteType, 4> extension{};
  EGifGCBToExtension(&control, extension.data());
  // The control block applies to the image that follows it, so it goes out before each image
  // descriptor.
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension.size()),
                       extension.data()) == GIF_ERROR ||
      EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, nullptr) ==
          GIF_ERROR) {
    return Fail(gif_->Error);
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(rect.width));
  for (int row = rect.top; row < rect.top + rect.height; ++row) {
    // EGifPutLine takes writable pixels, so each row is copied out of the const canvas first. The
    // rectangle must lie within the canvas.
    std::memcpy(line.data(), canvas.from(rect.left, row), line.size());
    if (EGifPutLine(gif_, line.data(), rect.width) == GIF_ERROR) return Fail(gif_->Error);
  }
  ++frames_;
  return true;
}

bool GifWriter::End() {
  if (encoder_ == nullptr || encoder_->gif == nullptr) return false;
  int code = 0;
  const int closed = EGifCloseFile(encoder_->gif, &code);
  // Cleared even when closing failed, so that the destructor does not close the handle again and
  // later calls return false.
  encoder_->gif = nullptr;
  if (closed == GIF_ERROR) return Fail(code);
  return true;
}

bool GifWriter::Fail(int code) {
  // The first failure's text stays; errors that follow from it do not replace it.
  if (error_.empty()) {
    const char* text = GifErrorString(code);
    error_ = text != nullptr ? text : "GIF error";
  }
  return false;
}

}  // namespace morvane::host
