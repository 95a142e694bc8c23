// The trace: one line per PlotPoint call, "LINE XBITS YBITS COLOUR COLUMN ROW".
#pragma once

#include <array>
#include <cstddef>

#include "display/surface.h"
#include "host/image/output_file.h"

namespace morvane::record {

class TraceWriter {
 public:
  explicit TraceWriter(host::OutputFile& out) : out_(out) {}

  void Add(std::uint16_t line, const display::PlotRecord& record) {
    if (used_ > buffer_.size() - kLongestLine) [[unlikely]] {
      if (!Flush()) failed_ = true;
    }
    used_ = static_cast<std::size_t>(Format(buffer_.data() + used_, line, record) - buffer_.data());
  }
  // False when the file could not take the bytes.
  bool Flush();
  bool failed() const { return failed_; }

  // Writes one line at `out`, which has room for kLongestLine characters; returns its end.
  static char* Format(char* out, std::uint16_t line, const display::PlotRecord& record);
  static constexpr std::size_t kLongestLine = 5 + 1 + 8 + 1 + 8 + 3 * (1 + 6) + 1;

 private:
  host::OutputFile& out_;
  std::array<char, 1 << 16> buffer_{};
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace morvane::record
