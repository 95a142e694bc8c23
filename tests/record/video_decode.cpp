/*
 * Opens a video file, insists on exactly one stream, fills VideoInfo from the container and codec
 * parameters, then decodes packet by packet. Frames are counted as they leave the decoder and
 * become RGB only when a visitor is given, so a plain probe skips the conversion.
 */
#include "tests/record/video_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace morvane::record::testing {
namespace {

// Rounds before clamping, because the YCbCr matrix can give values slightly below 0 or above 255.
std::uint8_t Channel(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

void ToRgb(const AVFrame& frame, std::vector<std::uint32_t>& pixels) {
  const int w = frame.width;
  const int h = frame.height;
  pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t& out = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x)];
      if (frame.format == AV_PIX_FMT_BGR0) {
        // A row starts linesize bytes after the last, which may exceed 4 * w, so the offset is
        // added before the cast. The mask clears the unused fourth byte.
        out = reinterpret_cast<const std::uint32_t*>(frame.data[0] + y * frame.linesize[0])[x] &
              0x00FFFFFFu;
        continue;
      }
      // Studio range puts black at 16 and white at 235: (235 - 16) * 255 / 219 = 255.
      const double luma = (frame.data[0][y * frame.linesize[0] + x] - 16) * 255.0 / 219.0;
      // Chroma is centred on 128 and halved both ways: pixels (2, 2) and (3, 3) both read sample
      // (1, 1).
      const double cb = (frame.data[1][(y / 2) * frame.linesize[1] + x / 2] - 128) * 255.0 / 224.0;
      const double cr = (frame.data[2][(y / 2) * frame.linesize[2] + x / 2] - 128) * 255.0 / 224.0;
      constexpr double kKr = 0.2126;
      constexpr double kKb = 0.0722;
      constexpr double kKg = 1.0 - kKr - kKb;
      const double r = luma + 2.0 * (1.0 - kKr) * cr;
      const double b = luma + 2.0 * (1.0 - kKb) * cb;
      // Solves luma = kKr * r + kKg * g + kKb * b for green; with neutral chroma all three equal
      // luma.
      const double g = (luma - kKr * r - kKb * b) / kKg;
      out = (std::uint32_t{Channel(r)} << 16) | (std::uint32_t{Channel(g)} << 8) | Channel(b);
    }
  }
}

}  // namespace

bool DecodeVideo(const std::string& path, VideoInfo& info, std::string& error,
                 const FrameVisitor& visit) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    error = "cannot open " + path;
    return false;
  }
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
      format, [](AVFormatContext* f) { avformat_close_input(&f); });
  if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) {
    error = path + ": not one stream";
    return false;
  }
  const AVStream* stream = format->streams[0];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) {
    error = path + ": no decoder";
    return false;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> contextGuard(
      context, [](AVCodecContext* c) { avcodec_free_context(&c); });
  avcodec_parameters_to_context(context, stream->codecpar);
  if (avcodec_open2(context, codec, nullptr) < 0) {
    error = path + ": the decoder does not open";
    return false;
  }
  info.codec = codec->name;
  info.width = stream->codecpar->width;
  info.height = stream->codecpar->height;
  const AVRational aspect =
      av_guess_sample_aspect_ratio(format, const_cast<AVStream*>(stream), nullptr);
  info.aspectWidth = aspect.num;
  // A zero denominator becomes 1, so callers can divide by it.
  info.aspectHeight = aspect.den == 0 ? 1 : aspect.den;
  info.durationSeconds = format->duration == AV_NOPTS_VALUE
                             ? 0.0
                             : static_cast<double>(format->duration) / AV_TIME_BASE;
  const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
  info.pixelFormat = name == nullptr ? "" : name;
  const char* profile = avcodec_profile_name(stream->codecpar->codec_id, stream->codecpar->profile);
  info.profile = profile == nullptr ? "" : profile;

  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::uint32_t> pixels;
  bool ok = true;
  // One packet may yield no frame or several, so this drains until the decoder has none ready. The
  // pixel buffer is reused: a visitor that keeps a frame must copy it.
  auto receive = [&]() {
    while (avcodec_receive_frame(context, frame) == 0) {
      if (visit) {
        ToRgb(*frame, pixels);
        visit(info.frames, pixels);
      }
      ++info.frames;
    }
  };
  while (ok && av_read_frame(format, packet) == 0) {
    if (avcodec_send_packet(context, packet) < 0) {
      error = path + ": a packet does not decode";
      ok = false;
    }
    av_packet_unref(packet);
    receive();
  }
  // A null packet starts draining: frames the decoder still holds back come out now, and would
  // otherwise be missing from the count.
  avcodec_send_packet(context, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  return ok;
}

}  // namespace morvane::record::testing
