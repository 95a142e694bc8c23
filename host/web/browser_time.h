// The browser's real time and its local time zone, for the live clock.
#pragma once

#include "host/clock/live_clock.h"

namespace morvane::host {

class BrowserRealTime final : public RealTimeSource {
 public:
  RealTime Now() override;
  std::int64_t UtcOffsetSeconds(std::int64_t utcSeconds) override;
};

}  // namespace morvane::host
