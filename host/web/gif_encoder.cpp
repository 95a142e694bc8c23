// GifWriter without giflib: GIF89a with the 16-colour global palette, the looping application
// extension, and per frame a graphics control block and an LZW-coded rectangle (4-bit codes to
// start, a clear code whenever the 12-bit table is full).
#include <array>
#include <cstdint>
#include <vector>

#include "host/image/gif_file.h"

namespace morvane::host {

struct GifWriter::Encoder {
  OutputFile* out = nullptr;
  std::vector<unsigned char> bytes;  // written to `out` frame by frame
};

namespace {

constexpr int kMinCodeSize = 4;  // sixteen colours
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaxCode = 4095;

void Put16(std::vector<unsigned char>& out, int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// LZW codes, least significant bit first, packed into sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<unsigned char>& out) : out_(out) {}
  void Put(int code, int width) {
    bits_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<unsigned char>(bits_ & 0xFFu));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) Byte(static_cast<unsigned char>(bits_ & 0xFFu));
    if (!block_.empty()) Flush();
    out_.push_back(0);
  }

 private:
  void Byte(unsigned char b) {
    block_.push_back(b);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_.push_back(static_cast<unsigned char>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<unsigned char>& out_;
  std::vector<unsigned char> block_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

void EncodeLzw(const std::vector<std::uint8_t>& pixels, std::vector<unsigned char>& out) {
  out.push_back(kMinCodeSize);
  CodeWriter writer(out);
  // next[code * 16 + pixel]: the code of the string `code` followed by `pixel`, 0 when none.
  std::vector<std::uint16_t> next(static_cast<std::size_t>(kMaxCode + 1) * 16);
  int width = kMinCodeSize + 1;
  int nextCode = kEndCode + 1;
  writer.Put(kClearCode, width);
  int current = pixels[0] & 0x0F;
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const int pixel = pixels[i] & 0x0F;
    const std::size_t slot =
        static_cast<std::size_t>(current) * 16 + static_cast<std::size_t>(pixel);
    if (next[slot] != 0) {
      current = next[slot];
      continue;
    }
    writer.Put(current, width);
    if (nextCode <= kMaxCode) {
      next[slot] = static_cast<std::uint16_t>(nextCode);
      // The decoder widens its codes once the table reaches the next power of two.
      if (nextCode == (1 << width) && width < 12) ++width;
      ++nextCode;
    } else {
      writer.Put(kClearCode, width);
      std::fill(next.begin(), next.end(), std::uint16_t{0});
      width = kMinCodeSize + 1;
      nextCode = kEndCode + 1;
    }
    current = pixel;
  }
  writer.Put(current, width);
  writer.Put(kEndCode, width);
  writer.Finish();
}

// Hands the bytes so far to the file; false when it refuses them.
bool Flush(OutputFile& out, std::vector<unsigned char>& bytes, std::string& error) {
  if (!error.empty()) return false;
  const bool written = bytes.empty() || out.Write(bytes.data(), bytes.size());
  bytes.clear();
  if (!written) error = "Write failed";
  return written;
}

}  // namespace

GifWriter::~GifWriter() {
  delete encoder_;
}

bool GifWriter::Begin(OutputFile& out, int width, int height, const Palette& palette,
                      int delay_cs) {
  encoder_ = new Encoder{&out, {}};
  delay_cs_ = delay_cs;
  std::vector<unsigned char>& b = encoder_->bytes;
  b = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, width);
  Put16(b, height);
  b.insert(b.end(), {0xB3, 0, 0});  // global palette of 16, 4 bits of colour resolution
  for (const display::Rgb& c : palette) b.insert(b.end(), {c.r, c.g, c.b});
  static constexpr char kLoopId[] = "NETSCAPE2.0";
  b.insert(b.end(), {0x21, 0xFF, 11});
  b.insert(b.end(), kLoopId, kLoopId + 11);
  b.insert(b.end(), {3, 1, 0, 0, 0});  // loop for ever
  return Flush(*encoder_->out, encoder_->bytes, error_);
}

bool GifWriter::AddFrame(const IndexedImage& canvas, Rect rect) {
  if (encoder_ == nullptr) return false;
  std::vector<unsigned char>& b = encoder_->bytes;
  b.insert(b.end(), {0x21, 0xF9, 4, 0x04});  // drawn over by the next frame
  Put16(b, delay_cs_);
  b.insert(b.end(), {0, 0});
  b.push_back(0x2C);
  Put16(b, rect.left);
  Put16(b, rect.top);
  Put16(b, rect.width);
  Put16(b, rect.height);
  b.push_back(0);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  for (int row = rect.top; row < rect.top + rect.height; ++row) {
    const std::uint8_t* from = canvas.from(rect.left, row);
    pixels.insert(pixels.end(), from, from + rect.width);
  }
  EncodeLzw(pixels, b);
  ++frames_;
  return Flush(*encoder_->out, encoder_->bytes, error_);
}

bool GifWriter::End() {
  if (encoder_ == nullptr) return false;
  encoder_->bytes.push_back(0x3B);
  const bool written = Flush(*encoder_->out, encoder_->bytes, error_);
  delete encoder_;
  encoder_ = nullptr;
  return written;
}

}  // namespace morvane::host
