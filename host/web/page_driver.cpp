#include "host/web/page_driver.h"

#include <emscripten.h>

#include <algorithm>

#include "display/palette.h"

// The page's side (app/web/page.js): Module.morvanePage.
// clang-format off
EM_JS(double, PageNow_ms, (), { return performance.now(); });
// The picture may have changed: while the walk runs (shown when a picture is due), and before a
// wait (shown now).
EM_JS(void, PageChanged, (), { Module.morvanePage.changed(0); });
EM_JS(void, PageShowNow, (), { Module.morvanePage.changed(1); });
EM_JS(void, PageConsoleOut, (int c), { Module.morvanePage.consoleOut(c); });
// What the program is doing, for the page's controls: the index of its name in
// kProgramStateNames.
EM_JS(void, PageState, (int state), { Module.morvanePage.state(state); });
// Suspends the program until the page sends it an event (a key, the Break button, the page shown
// again) or, when `ms` is not negative, until that many milliseconds have passed. No timer runs
// in a wait for an event. (Events reach the program only while it is suspended, so none can come
// between its look and this wait.)
EM_JS(void, PageSleep, (int ms), {
  Asyncify.handleSleep(function(wakeUp) {
    var timer = null;
    var wake = function() {
      if (Module.morvaneWakeInput !== wake) return;
      Module.morvaneWakeInput = null;
      Module.morvaneWakeShown = null;
      if (timer !== null) clearTimeout(timer);
      wakeUp();
    };
    Module.morvaneWakeInput = wake;
    Module.morvaneWakeShown = wake;
    if (ms >= 0) timer = setTimeout(wake, ms);
  });
});
// Gives the page's event loop a turn and goes on at once: a message to the page itself, which no
// browser delays as it does a timer set from a timer's callback (by 4 ms after a few in a row).
EM_JS(void, PageYield, (), {
  Asyncify.handleSleep(function(wakeUp) {
    var channel = Module.morvaneYield || (Module.morvaneYield = new MessageChannel());
    channel.port1.onmessage = function() { wakeUp(); };
    channel.port2.postMessage(0);
  });
});
// clang-format on

namespace morvane::host {

void PageProcess::ConsoleOut(char c) {
  PageConsoleOut(static_cast<unsigned char>(c));
}

void PageDriver::Present(const display::Raster&, Aspect, bool) {
  PageChanged();
}

// Queued events come at once. Otherwise a timed or endless wait sleeps until its end or an
// event; one that does not wait still gives the page a turn when it has had none for kTurnMs,
// so that the page answers while the walk runs unpaced.
bool PageDriver::TakeEvents(DriverEvents& events, int timeoutMs, int) {
  if (queue_.empty()) {
    const double now = PageNow_ms();
    if (timeoutMs != 0) {
      PageSleep(timeoutMs);
      lastTurnMs_ = PageNow_ms();
    } else if (now - lastTurnMs_ >= kTurnMs) {
      PageYield();
      lastTurnMs_ = PageNow_ms();
    }
  }
  const bool any = !queue_.empty();
  while (!queue_.empty()) {
    const Event event = queue_.front();
    queue_.pop_front();
    switch (event.kind) {
      case Kind::kKey:
        events.OnKey(event.key);
        break;
      case Kind::kHidden:
        events.OnHidden(event.hidden);
        break;
      case Kind::kBreak:
        events.OnBreak();
        break;
    }
  }
  return any;
}

void PageDriver::Close() {
  PageShowNow();
  shown_ = false;
}

// The page's states are running, paused, the key prompt and held (hidden); the busy pause and a
// replay's hold are running to the page, but show their picture now.
void PageDriver::ShowState(ViewState state) {
  switch (state) {
    case ViewState::kRunning:
      PageState(0);
      return;
    case ViewState::kPaused:
      PageShowNow();
      PageState(1);
      return;
    case ViewState::kKeyPrompt:
      PageShowNow();
      PageState(2);
      return;
    case ViewState::kHidden:
      PageShowNow();
      PageState(3);
      return;
    case ViewState::kBreaking:
    case ViewState::kHeldAtPicture:
      PageShowNow();
      return;
  }
}

PagePicture::Patch PagePicture::Update(const display::Surface& surface, int scaleX, int scaleY,
                                       bool all) {
  all = all || scaleX != scaleX_ || scaleY != scaleY_;
  const std::uint64_t changes = surface.changes();
  if (!all && changes == shownChanges_) return {};
  shownChanges_ = changes;
  scaleX_ = scaleX;
  scaleY_ = scaleY;
  const display::PixelRect rect =
      all ? shown_.TakeAll(surface.raster()) : shown_.TakeChanges(surface.raster());
  if (rect.empty()) return {};
  const int w = (rect.right - rect.left) * scaleX;
  const int h = (rect.bottom - rect.top) * scaleY;
  rgba_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::uint8_t* out = rgba_.data();
  for (int row = rect.top; row < rect.bottom; ++row) {
    std::uint8_t* const line = out;
    for (int column = rect.left; column < rect.right; ++column) {
      const display::Rgb rgb = display::PaletteRgb(shown_.At(column, row));
      for (int i = 0; i < scaleX; ++i) {
        *out++ = rgb.r;
        *out++ = rgb.g;
        *out++ = rgb.b;
        *out++ = 0xFF;
      }
    }
    const std::size_t lineBytes = static_cast<std::size_t>(w) * 4;
    for (int i = 1; i < scaleY; ++i) {
      std::copy(line, line + lineBytes, out);
      out += lineBytes;
    }
  }
  return {rect.left * scaleX, rect.top * scaleY, w, h, rgba_.data()};
}

}  // namespace morvane::host
