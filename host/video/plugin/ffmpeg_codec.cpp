// The video plugin: video files through FFmpeg's libraries, behind the table of plugin_abi.h. It
// is the only part of Morvane that links FFmpeg, so that the programs run without it.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "host/video/plugin_abi.h"
#include "host/video/video_format.h"

namespace morvane::host {
namespace {

// Bytes gathered by FFmpeg's I/O layer between calls of WritePacket.
constexpr int kIoBufferBytes = 1 << 16;

// BT.709 with studio range (Y 16 to 235, Cb and Cr 16 to 240), in 65536ths: the matrix that
// players assume for high-definition pictures, and which the file's colour tags also name.
constexpr double kKr = 0.2126;
constexpr double kKb = 0.0722;
constexpr double kKg = 1.0 - kKr - kKb;
// The cast truncates toward zero, so half is added away from zero first: kYR is 0.2126 * 219 / 255
// * 65536 = 11965.95, stored as 11966.
constexpr std::int64_t Fixed(double value) {
  return static_cast<std::int64_t>(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
}
constexpr double kYScale = 219.0 / 255.0;
// Blue less luma reaches at most 1 - kKb either way; dividing by twice that gives a half, and 224
// / 255 brings it to studio range. Pure blue thus yields 112 above the middle, 128 + 112 = 240.
// Red works the same way with kKr.
constexpr double kCbScale = 224.0 / 255.0 / (2.0 * (1.0 - kKb));
constexpr double kCrScale = 224.0 / 255.0 / (2.0 * (1.0 - kKr));
constexpr std::int64_t kYR = Fixed(kYScale * kKr);
constexpr std::int64_t kYG = Fixed(kYScale * kKg);
constexpr std::int64_t kYB = Fixed(kYScale * kKb);
constexpr std::int64_t kCbR = Fixed(-kCbScale * kKr);
constexpr std::int64_t kCbG = Fixed(-kCbScale * kKg);
constexpr std::int64_t kCbB = Fixed(kCbScale * (1.0 - kKb));
constexpr std::int64_t kCrR = Fixed(kCrScale * (1.0 - kKr));
constexpr std::int64_t kCrG = Fixed(-kCrScale * kKg);
constexpr std::int64_t kCrB = Fixed(-kCrScale * kKb);

// Integer division truncates, so negatives are rounded as positives and negated again: 3 / 2 gives
// 2 and -3 / 2 gives -2.
std::int64_t RoundedQuotient(std::int64_t n, std::int64_t d) {  // d > 0, halves away from 0
  return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

std::uint8_t Clamped(std::int64_t value, int low, int high) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, low, high));
}

// Luma above black, in 65536ths.
std::int64_t LumaOf(std::uint32_t p) {
  const std::int64_t r = (p >> 16) & 0xFF;
  const std::int64_t g = (p >> 8) & 0xFF;
  const std::int64_t b = p & 0xFF;
  return kYR * r + kYG * g + kYB * b;
}

// The 2 x 2 pixels starting at (x, y) of `pixels` (width a row) into 4:2:0 planes. The two
// chroma samples are the pixels' chroma weighted by their luma, not their plain mean: a lit
// pixel among black ones keeps its own chroma, where the mean would take up to three quarters
// of its colour away. The black ones take that chroma too, which at their luma shows as at most
// a faint tint.
void ConvertBlock(const std::uint32_t* pixels, int width, int x, int y, AVFrame& frame) {
  // The weighted sums carry luma times chroma, both in 65536ths. Four pixels reach about 4.2e14,
  // far inside 64 bits.
  std::int64_t weights = 0;
  std::int64_t cb = 0;
  std::int64_t cr = 0;
  std::int64_t plainCb = 0;
  std::int64_t plainCr = 0;
  for (int dy = 0; dy < 2; ++dy) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y + dy) * width + x;
    // Rows of the frame may be padded, so they step by linesize, while the source rows step by
    // width.
    std::uint8_t* luma =
        frame.data[0] + static_cast<std::ptrdiff_t>(y + dy) * frame.linesize[0] + x;
    for (int dx = 0; dx < 2; ++dx) {
      const std::uint32_t p = row[dx];
      const std::int64_t r = (p >> 16) & 0xFF;
      const std::int64_t g = (p >> 8) & 0xFF;
      const std::int64_t b = p & 0xFF;
      const std::int64_t weight = LumaOf(p);
      // The weight is also the luma sample before its offset: white gives 219, stored as 235.
      luma[dx] = Clamped(16 + RoundedQuotient(weight, 65536), 16, 235);
      const std::int64_t pixelCb = kCbR * r + kCbG * g + kCbB * b;
      const std::int64_t pixelCr = kCrR * r + kCrG * g + kCrB * b;
      weights += weight;
      cb += weight * pixelCb;
      cr += weight * pixelCr;
      plainCb += pixelCb;
      plainCr += pixelCr;
    }
  }
  std::int64_t blockCb = 0;
  std::int64_t blockCr = 0;
  // The weights cancel in the quotient, leaving only the 65536ths to divide out. One pure red
  // pixel among three black ones gives Cr 128 + 112 = 240, where the plain mean would give 128 +
  // 28 = 156. Only four black pixels have no weight, and they get the neutral 128.
  if (weights > 0) {
    blockCb = RoundedQuotient(cb, weights * 65536);
    blockCr = RoundedQuotient(cr, weights * 65536);
  } else {
    blockCb = RoundedQuotient(plainCb, 4 * 65536);
    blockCr = RoundedQuotient(plainCr, 4 * 65536);
  }
  const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y / 2);
  frame.data[1][at * frame.linesize[1] + x / 2] = Clamped(128 + blockCb, 16, 240);
  frame.data[2][at * frame.linesize[2] + x / 2] = Clamped(128 + blockCr, 16, 240);
}

std::string AvError(int averror) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(averror, text, sizeof text);
  return text;
}

// Owns the FFmpeg objects of one output file. The pointers start null, so the destructor can clear
// up after Begin stopped at any step. Begin comes first, then AddFrame for each frame, then End
// once.
struct Encoder {
  MorvaneVideoSink sink{};
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  bool rgb = false;  // FFV1: the pixels as they are
  // Frames the encoder has accepted, which is also the next frame's timestamp in units of 1 / fps.
  std::int64_t frames = 0;
  // The first failure; once set, AddFrame and End refuse to go on.
  std::string error;

  ~Encoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) avformat_free_context(format);
    if (io != nullptr) {
      // Freeing the I/O context leaves its buffer alone, and FFmpeg may have replaced the buffer
      // first given, so the current one is freed through the context.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  // Keeps the first reason, since later failures tend to follow from it, and returns false so that
  // callers can return the call itself.
  bool Fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }
  bool Fail(const char* what, int averror) {
    return Fail(std::string(what) + ": " + AvError(averror));
  }
  bool Begin(const MorvaneVideoSettings& settings);
  bool AddFrame(const std::uint32_t* pixels, const MorvaneVideoRect& changed);
  bool Drain(bool flushing);
  bool End();
};

// FFmpeg expects the number of bytes taken or a negative error, the sink reports 0 for done; this
// translates.
int WritePacket(void* opaque, std::uint8_t* data, int size) {
  const MorvaneVideoSink& sink = static_cast<Encoder*>(opaque)->sink;
  return sink.write(sink.context, data, size) == 0 ? size : AVERROR(EIO);
}

// Serves only seeks from the start of the file, which is all the sink knows. AVSEEK_FORCE is a
// mere modifier and is masked off; asking for the file's size is refused like the other kinds.
// Muxers seek back to fill in fields they could not know earlier.
std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence) {
  const MorvaneVideoSink& sink = static_cast<Encoder*>(opaque)->sink;
  if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return AVERROR(ENOSYS);
  return sink.seek(sink.context, offset) == 0 ? offset : AVERROR(EIO);
}

// The steps depend on each other: the codec is opened before its parameters are copied to the
// stream, and the header is written from that stream. The frame comes late, so a null frame tells
// AddFrame and End that Begin did not get through.
bool Encoder::Begin(const MorvaneVideoSettings& settings) {
  Encoder& s = *this;
  const auto kind = static_cast<VideoFormat>(settings.format);
  // Errors come back as codes, which the one line on standard error names.
  av_log_set_level(AV_LOG_QUIET);

  const char* muxer = "mp4";
  const char* encoder = "libx264";
  AVPixelFormat pixels = AV_PIX_FMT_YUV420P;
  if (kind == VideoFormat::kWebm) {
    muxer = "webm";
    encoder = "libvpx-vp9";
  } else if (kind == VideoFormat::kMkv) {
    muxer = "matroska";
    encoder = "ffv1";
    pixels = AV_PIX_FMT_BGR0;  // 0x00RRGGBB little-endian
    s.rgb = true;
  }
  const AVCodec* found = avcodec_find_encoder_by_name(encoder);
  if (found == nullptr) return Fail(std::string("this FFmpeg has no ") + encoder + " encoder");
  int status = avformat_alloc_output_context2(&s.format, nullptr, muxer, nullptr);
  if (status < 0 || s.format == nullptr) return Fail("the container", status);

  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return Fail("out of memory");
  // Write only, hence no read callback. The callbacks receive `this`, so the encoder must not move
  // while the context lives.
  s.io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &WritePacket, &SeekTo);
  if (s.io == nullptr) {
    // No context took the buffer over, so it is still ours to free.
    av_free(buffer);
    return Fail("out of memory");
  }
  s.format->pb = s.io;
  // Tells FFmpeg that the I/O context is the caller's, not its own to close.
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;

  s.codec = avcodec_alloc_context3(found);
  if (s.codec == nullptr) return Fail("out of memory");
  AVCodecContext& c = *s.codec;
  c.width = settings.width;
  c.height = settings.height;
  c.pix_fmt = pixels;
  // One tick is one frame, so timestamps can simply count frames.
  c.time_base = AVRational{1, settings.fps};
  c.framerate = AVRational{settings.fps, 1};
  c.sample_aspect_ratio = AVRational{settings.aspect_width, settings.aspect_height};
  // Frame threads each hold frames of their own: more than eight save little time on pictures
  // this still, and cost memory.
  c.thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  // These tags must agree with the matrix and range ConvertBlock uses, or players show other
  // colours.
  if (!s.rgb) {
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
    c.chroma_sample_location = AVCHROMA_LOC_LEFT;
  }
  // Some containers, mp4 among them, keep the codec's headers in the file's header instead of the
  // stream; the encoder must know before it is opened.
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  AVDictionary* options = nullptr;
  switch (kind) {
    case VideoFormat::kMp4:
      // Single lit pixels on black are what the picture holds: a low constant quality keeps
      // them, and the black around them costs next to nothing.
      av_dict_set(&options, "preset", "ultrafast", 0);
      av_dict_set(&options, "crf", "16", 0);
      break;
    case VideoFormat::kWebm:
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "8", 0);
      av_dict_set(&options, "crf", "10", 0);
      // With libvpx a bit rate of zero makes crf a constant quality instead of a limit under a
      // target rate.
      av_dict_set(&options, "b", "0", 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "tile-columns", "2", 0);
      break;
    case VideoFormat::kMkv:
      // Version 3 of FFV1 brings the slices, coded independently of each other, and their
      // checksums.
      av_dict_set(&options, "level", "3", 0);
      av_dict_set(&options, "slices", "16", 0);
      av_dict_set(&options, "slicecrc", "1", 0);
      av_dict_set(&options, "g", "60", 0);
      break;
  }
  // Options the encoder does not know stay in the dictionary, so it is freed whether or not
  // opening succeeds.
  status = avcodec_open2(s.codec, found, &options);
  av_dict_free(&options);
  if (status < 0) return Fail(encoder, status);

  s.stream = avformat_new_stream(s.format, nullptr);
  if (s.stream == nullptr) return Fail("out of memory");
  status = avcodec_parameters_from_context(s.stream->codecpar, s.codec);
  if (status < 0) return Fail("the stream", status);
  // Only a wish: writing the header may set another time base, which is why Drain rescales each
  // packet.
  s.stream->time_base = c.time_base;
  s.stream->avg_frame_rate = c.framerate;
  s.stream->sample_aspect_ratio = c.sample_aspect_ratio;
  status = avformat_write_header(s.format, nullptr);
  if (status < 0) return Fail("the header", status);

  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (s.frame == nullptr || s.packet == nullptr) return Fail("out of memory");
  s.frame->format = pixels;
  s.frame->width = settings.width;
  s.frame->height = settings.height;
  // The buffers' contents are undefined at first, and AddFrame writes only the changed rectangle,
  // so the first frame must declare the whole picture changed.
  status = av_frame_get_buffer(s.frame, 0);
  if (status < 0) return Fail("a frame", status);
  return true;
}

// Updates the one picture kept between frames inside `changed`, then sends all of it to the
// encoder.
bool Encoder::AddFrame(const std::uint32_t* pixels, const MorvaneVideoRect& changed) {
  if (!error.empty() || frame == nullptr) return false;
  Encoder& s = *this;
  // The encoder may still hold the frame before: then the frame is copied first.
  int status = av_frame_make_writable(s.frame);
  if (status < 0) return Fail("a frame", status);
  AVFrame& picture = *s.frame;
  const int width = picture.width;
  const int height = picture.height;
  // Clipped to the picture. An empty rectangle skips the conversion, but the frame is still sent
  // and repeats the picture before.
  int left = std::max(changed.x, 0);
  int top = std::max(changed.y, 0);
  int right = std::min(changed.x + changed.w, width);
  int bottom = std::min(changed.y + changed.h, height);
  if (left < right && top < bottom) {
    if (s.rgb) {
      for (int y = top; y < bottom; ++y) {
        std::copy(pixels + static_cast<std::ptrdiff_t>(y) * width + left,
                  pixels + static_cast<std::ptrdiff_t>(y) * width + right,
                  reinterpret_cast<std::uint32_t*>(
                      picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0]) +
                      left);
      }
    } else {
      // Whole chroma blocks.
      left &= ~1;
      top &= ~1;
      // Rounded outward: columns 3 up to but not including 7 become 2 up to 8.
      right = std::min(right + (right & 1), width);
      bottom = std::min(bottom + (bottom & 1), height);
      for (int y = top; y < bottom; y += 2) {
        for (int x = left; x < right; x += 2) ConvertBlock(pixels, width, x, y, picture);
      }
    }
  }
  picture.pts = frames;
  status = avcodec_send_frame(s.codec, s.frame);
  if (status < 0) return Fail("encoding", status);
  ++frames;
  // Taking out every finished packet now keeps the encoder ready to accept the next frame.
  return Drain(false);
}

// Writes packets until the encoder wants more input (EAGAIN) or has been emptied (EOF); both are
// success. `flushing` only chooses the wording of an error.
bool Encoder::Drain(bool flushing) {
  Encoder& s = *this;
  for (;;) {
    const int status = avcodec_receive_packet(s.codec, s.packet);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return Fail("encoding", status);
    // Zero means unknown; one tick of the codec's time base is one frame, so this must precede the
    // rescaling.
    if (s.packet->duration == 0) s.packet->duration = 1;
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    // Takes over the packet's data and leaves the packet blank, ready for the next round.
    const int written = av_interleaved_write_frame(s.format, s.packet);
    if (written < 0) return Fail(flushing ? "the end" : "a frame", written);
  }
}

bool Encoder::End() {
  if (!error.empty() || frame == nullptr) return false;
  Encoder& s = *this;
  // A null frame starts the flush: the encoder gives out the frames it held back, and all of them
  // must be written before the trailer.
  int status = avcodec_send_frame(s.codec, nullptr);
  if (status < 0) return Fail("encoding", status);
  if (!Drain(true)) return false;
  status = av_write_trailer(s.format);
  if (status < 0) return Fail("the end", status);
  avio_flush(s.io);
  // avio_flush returns nothing, so a failed last write shows only here.
  if (s.io->error < 0) return Fail("the end", s.io->error);
  return true;
}

void Tell(const std::string& why, char* error, std::size_t size) {
  if (size != 0) std::snprintf(error, size, "%s", why.c_str());
}

// The sink's struct is copied, but its context must live until Close. On failure the reason is
// copied out before the encoder holding it is deleted.
void* Open(const MorvaneVideoSettings* settings, const MorvaneVideoSink* sink, char* error,
           std::size_t size) {
  auto* encoder = new Encoder;
  encoder->sink = *sink;
  if (encoder->Begin(*settings)) return encoder;
  Tell(encoder->error, error, size);
  delete encoder;
  return nullptr;
}

// After a failure further calls report the first error again.
int AddFrame(void* encoder, const std::uint32_t* pixels, const MorvaneVideoRect* changed,
             char* error, std::size_t size) {
  auto& e = *static_cast<Encoder*>(encoder);
  if (e.AddFrame(pixels, *changed)) return 1;
  Tell(e.error, error, size);
  return 0;
}

int End(void* encoder, char* error, std::size_t size) {
  auto& e = *static_cast<Encoder*>(encoder);
  if (e.End()) return 1;
  Tell(e.error, error, size);
  return 0;
}

// Only frees; a file closed without End lacks its trailer and the frames still held back.
void Close(void* encoder) {
  delete static_cast<Encoder*>(encoder);
}

#ifndef MORVANE_VERSION
#error "MORVANE_VERSION: the build's version"
#endif
constexpr MorvaneVideoCodec kCodec{
    kMorvaneVideoAbi, MORVANE_VERSION, &Open, &AddFrame, &End, &Close};

}  // namespace
}  // namespace morvane::host

// C linkage keeps the name unmangled, so that it can be looked up at run time.
extern "C" __attribute__((visibility("default"))) const MorvaneVideoCodec* morvane_video_codec() {
  return &morvane::host::kCodec;
}
