#include "host/web/browser_time.h"

#include <emscripten.h>

#include <cmath>

EM_JS(double, BrowserNow_ms, (), { return Date.now(); });
// Local time minus UTC at that instant: JavaScript's offset has the other sign and is in minutes.
EM_JS(double, BrowserUtcOffset_s, (double utc_s),
      { return -60 * new Date(utc_s * 1000).getTimezoneOffset(); });

namespace morvane::host {

RealTime BrowserRealTime::Now() {
  const double ms = BrowserNow_ms();
  const double seconds = std::floor(ms / 1000.0);
  const auto nanoseconds = static_cast<std::int64_t>((ms - seconds * 1000.0) * 1e6);
  return RealTime{static_cast<std::int64_t>(seconds), nanoseconds};
}

std::int64_t BrowserRealTime::UtcOffsetSeconds(std::int64_t utcSeconds) {
  return static_cast<std::int64_t>(BrowserUtcOffset_s(static_cast<double>(utcSeconds)));
}

}  // namespace morvane::host
