/*
 * Formats trace lines into a buffer and hands the buffer to the output file. Each helper returns
 * the place just after what it wrote, so the fields chain without terminators. Lines still in the
 * buffer reach the file only through a last Flush.
 */
#include "app/record/trace_writer.h"

#include <bit>
#include <charconv>

namespace morvane::record {
namespace {

char* Hex8(char* out, std::uint32_t bits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Filled from the right, lowest four bits last, so leading zeros stay and the field is always 8
  // wide.
  for (int i = 7; i >= 0; --i) {
    out[i] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  return out + 8;
}

char* Decimal(char* out, int value) {
  return std::to_chars(out, out + 6, value).ptr;
}

}  // namespace

char* TraceWriter::Format(char* out, std::uint16_t line, const display::PlotRecord& record) {
  out = Decimal(out, line);
  *out++ = ' ';
  out = Hex8(out, std::bit_cast<std::uint32_t>(record.world.x));
  *out++ = ' ';
  out = Hex8(out, std::bit_cast<std::uint32_t>(record.world.y));
  *out++ = ' ';
  out = Decimal(out, record.colour);
  *out++ = ' ';
  out = Decimal(out, record.column);
  *out++ = ' ';
  out = Decimal(out, record.row);
  *out++ = '\n';
  return out;
}

bool TraceWriter::Flush() {
  const bool written = out_.Write(buffer_.data(), used_);
  // Emptied even when the write failed, so that Add has room for its next line.
  used_ = 0;
  return written;
}

}  // namespace morvane::record
