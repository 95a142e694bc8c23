// A replayed run's clock for the window and the page: the run's readings read for read, then the
// timer going on; its reads are logged as a live clock's are, so that a screenshot of the replay
// carries its run too.
#pragma once

#include <cstdint>

#include "host/clock/clock_log.h"
#include "host/clock/scripted_clock.h"
#include "random/clock.h"

namespace morvane::host {

class ReplayClock final : public random::Clock {
 public:
  // `replay` outlives the clock.
  explicit ReplayClock(const Replay& replay) : script_(replay) {}
  std::uint32_t ReadHundredths() override {
    const std::uint32_t hundredths = script_.NextHundredths();
    if (reads_ == 0 || hundredths != last_) log_.Add(reads_, hundredths);
    last_ = hundredths;
    ++reads_;
    return hundredths;
  }
  std::uint64_t reads() const { return reads_; }
  const ClockLog& log() const { return log_; }

 private:
  ScriptedClock script_;
  std::uint64_t reads_ = 0;
  std::uint32_t last_ = 0;
  ClockLog log_;
};

}  // namespace morvane::host
