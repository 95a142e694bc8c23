/*
 * Encodes frames into an OutputFile through the video plugin's table of functions. Begin fetches
 * the table, wires the file in as the plugin's sink and opens an encoder; AddFrame and End pass
 * through to it and refuse once an error is recorded. Bytes come back through WriteTo and SeekIn
 * during those calls, so the file must outlive the encoder.
 */
#include "host/video/video_encoder.h"

#include "host/posix/floating_point.h"
#include "host/video/video_plugin.h"

namespace morvane::host {
namespace {

constexpr std::size_t kErrorBytes = 512;

int WriteTo(void* context, const std::uint8_t* data, int size) {
  return static_cast<OutputFile*>(context)->Write(data, static_cast<std::size_t>(size)) ? 0 : -1;
}

int SeekIn(void* context, std::int64_t offset) {
  return static_cast<OutputFile*>(context)->Seek(offset) ? 0 : -1;
}

}  // namespace

// Holds the sink beside the encoder that writes to it; the destructor closes the encoder while the
// sink still exists.
struct VideoEncoder::State {
  const MorvaneVideoCodec* codec = nullptr;
  MorvaneVideoSink sink{};
  void* encoder = nullptr;
  char error[kErrorBytes] = {};

  ~State() {
    if (encoder != nullptr) codec->close(encoder);
  }
};

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

// Keeps the first error. When the file itself failed its own message wins, as the plugin could
// only report a general I/O error.
bool VideoEncoder::Fail(const std::string& why) {
  if (!error_.empty()) return false;
  if (out_ != nullptr && !out_->ok()) {
    error_ = out_->error();
  } else {
    error_ =
        "cannot write " + (out_ != nullptr ? out_->path() : std::string("the video")) + ": " + why;
  }
  return false;
}

bool VideoEncoder::Begin(OutputFile& out, const VideoSettings& settings) {
  out_ = &out;
  // Replacing the state closes an encoder left from an earlier Begin.
  state_ = std::make_unique<State>();
  State& s = *state_;
  std::string why;
  s.codec = VideoCodec(why);
  if (s.codec == nullptr) {
    error_ = why;
    return false;
  }
  s.sink = MorvaneVideoSink{&out, &WriteTo, &SeekIn};
  const MorvaneVideoSettings wanted{static_cast<int>(settings.format),
                                    settings.width,
                                    settings.height,
                                    settings.fps,
                                    settings.aspectWidth,
                                    settings.aspectHeight};
  // The encoders' arithmetic (and their threads, which take the environment they were started
  // in) must not trap as the program's does.
  const DefaultFloatingPointScope untrapped;
  s.encoder = s.codec->open(&wanted, &s.sink, s.error, sizeof s.error);
  return s.encoder != nullptr || Fail(s.error);
}

bool VideoEncoder::AddFrame(const std::uint32_t* pixels, const OutputRect& changed) {
  if (!error_.empty() || state_ == nullptr || state_->encoder == nullptr) return false;
  State& s = *state_;
  const MorvaneVideoRect rect{changed.x, changed.y, changed.w, changed.h};
  const DefaultFloatingPointScope untrapped;
  if (s.codec->add_frame(s.encoder, pixels, &rect, s.error, sizeof s.error) == 0) {
    return Fail(s.error);
  }
  ++frames_;
  return true;
}

bool VideoEncoder::End() {
  if (!error_.empty() || state_ == nullptr || state_->encoder == nullptr) return false;
  State& s = *state_;
  const DefaultFloatingPointScope untrapped;
  if (s.codec->end(s.encoder, s.error, sizeof s.error) == 0) return Fail(s.error);
  // The plugin may report success although the file recorded an error; Fail then takes the file's
  // message, so no reason is given.
  if (!out_->ok()) return Fail("");
  return true;
}

}  // namespace morvane::host
