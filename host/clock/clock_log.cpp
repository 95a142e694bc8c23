/*
 * Packs a run's clock readings into bytes and unpacks them again. Add turns a reading into two
 * differences from the entry before, which Put appends as variable-length numbers; Entries reads
 * the same bytes from the start and sums the differences back to absolute values.
 */
#include "host/clock/clock_log.h"

#include "random/clock.h"

namespace morvane::host {

void ClockLog::Put(std::uint64_t value) {
  // Seven bits a byte, low first; the top bit says another byte follows.
  while (value >= 0x80) {
    // The cast keeps the low eight bits: 300 goes out as 0xAC, then 0x02.
    bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(value));
}

void ClockLog::Add(std::uint64_t read, std::uint32_t hundredths) {
  if (entries_ == 0) {
    Put(read);
    Put(hundredths);
  } else {
    Put(read - lastRead_);
    // The added day keeps the unsigned difference from wrapping at midnight: from 8639995 to 0 is
    // a step of 5.
    Put((hundredths + random::kHundredthsPerDay - lastHundredths_) % random::kHundredthsPerDay);
  }
  ++entries_;
  lastRead_ = read;
  lastHundredths_ = hundredths;
}

std::vector<ClockChange> ClockLog::Entries() const {
  std::vector<ClockChange> entries;
  entries.reserve(static_cast<std::size_t>(entries_));
  std::size_t at = 0;
  auto take = [&] {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = bytes_[at++];
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
  };
  ClockChange last;
  for (std::uint64_t i = 0; i < entries_; ++i) {
    const std::uint64_t gap = take();
    const std::uint64_t step = take();
    if (i == 0) {
      last = ClockChange{gap, static_cast<std::uint32_t>(step)};
    } else {
      last.read += gap;
      last.hundredths =
          static_cast<std::uint32_t>((last.hundredths + step) % random::kHundredthsPerDay);
    }
    entries.push_back(last);
  }
  return entries;
}

}  // namespace morvane::host
