// A run's clock log: the first reading and every change of it, each with the index of the read
// (from 0, every read of the run counted) that first gave it. Kept as variable-length deltas: a
// change costs the bytes of its read gap and of its step, two bytes a tick at the window's default
// pace and at most five unpaced, so an hour of ticks (about 65,000) takes at most a few hundred
// kilobytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::host {

struct ClockChange {
  std::uint64_t read = 0;        // the index of the read that first gave the reading
  std::uint32_t hundredths = 0;  // the reading, hundredths since midnight
  bool operator==(const ClockChange&) const = default;
};

class ClockLog {
 public:
  // The first call gives the first reading; each later one a change, at a later read and to
  // another reading.
  void Add(std::uint64_t read, std::uint32_t hundredths);

  bool empty() const { return entries_ == 0; }
  // The first reading and the changes.
  std::uint64_t entries() const { return entries_; }
  std::size_t bytes() const { return bytes_.size(); }
  // The entries as absolute reads and readings, in order.
  std::vector<ClockChange> Entries() const;

 private:
  void Put(std::uint64_t value);

  // Per entry: the read's gap from the entry before (the first: the read itself), then the
  // hundredths the reading moved forwards, modulo a day (the first: the reading).
  std::vector<std::uint8_t> bytes_;
  std::uint64_t entries_ = 0;
  std::uint64_t lastRead_ = 0;
  std::uint32_t lastHundredths_ = 0;
};

}  // namespace morvane::host
