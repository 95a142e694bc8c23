#include "host/web/page_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "display/palette.h"

// The page's side (app/web/page.js): Module.morvanePage.
// clang-format off
EM_JS(double, PageNow_ms, (), { return performance.now(); });
// The picture may have changed: after a slice of the walk (shown when a frame is due), and
// before a wait (shown now).
EM_JS(void, PageChanged, (), { Module.morvanePage.changed(0); });
EM_JS(void, PageShowNow, (), { Module.morvanePage.changed(1); });
EM_JS(void, PageConsoleOut, (int c), { Module.morvanePage.consoleOut(c); });
// What the program is doing, for the page's controls: a ProgramState.
EM_JS(void, PageState, (int state), { Module.morvanePage.state(state); });
// Suspends the program until a key event reaches the page: no timer runs meanwhile. (Keys reach
// the program only while it is suspended, so none can come between its look and this wait.)
EM_JS(void, PageWaitForInput, (), {
  Asyncify.handleSleep(function(wakeUp) {
    var wake = function() {
      if (Module.morvaneWakeInput !== wake) return;
      Module.morvaneWakeInput = null;
      wakeUp();
    };
    Module.morvaneWakeInput = wake;
  });
});
// Suspends the program until the page is shown again.
EM_JS(void, PageWaitForShown, (), {
  Asyncify.handleSleep(function(wakeUp) {
    Module.morvaneWakeShown = function() {
      Module.morvaneWakeShown = null;
      wakeUp();
    };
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
namespace {

constexpr unsigned kBusyPause_ms = 200;

void Tell(ProgramState state) {
  PageState(static_cast<int>(state));
}

}  // namespace

// Every budget given is spent here: until Give, `given_` is the plots made.
std::uint64_t PageHost::PlotBudgetSpent() {
  PageChanged();
  Tell(ProgramState::kRunning);
  if (breakRequested_) keyboard_.BreakKey();
  HoldWhileHidden();
  if (given_ == holdAt_ && !breakRequested_) {
    holding_ = true;
    PageShowNow();
    PageWaitForInput();
    holding_ = false;
  }
  const WebPacer::Wait wait = pacer_.Spent(PageNow_ms(), ToPicture());
  if (wait.ms > 0.0) {
    emscripten_sleep(static_cast<unsigned>(std::ceil(wait.ms)));
  } else if (wait.ms < 0.0) {
    PageYield();
  }
  // Hidden during the sleep: one budget is plotted after the hold, and the schedule, then far
  // behind, starts afresh.
  HoldWhileHidden();
  return Give(wait.budget);
}

std::uint64_t PageHost::Give(std::uint64_t budget) {
  if (given_ < holdAt_ && holdAt_ - given_ < budget) budget = holdAt_ - given_;
  given_ += budget;
  return budget;
}

void PageHost::HoldWhileHidden() {
  if (!hidden_) return;
  PageShowNow();
  Tell(ProgramState::kHeld);
  while (hidden_) PageWaitForShown();
  Tell(ProgramState::kRunning);
}

void PageHost::RequestBreak() {
  breakRequested_ = true;
  keyboard_.BreakKey();
}

void PageHost::WaitForKeyboardEvent() {
  PageShowNow();
  Tell(ProgramState::kPaused);
  PageWaitForInput();
}

void PageHost::BusyPause() {
  breakRequested_ = false;
  PageShowNow();
  emscripten_sleep(kBusyPause_ms);
}

void PageHost::WaitForKey(const std::atomic<std::uint8_t>& cancel) {
  breakRequested_ = false;
  PageShowNow();
  Tell(ProgramState::kKeyPrompt);
  while (cancel.load(std::memory_order_acquire) == 0) {
    if (keyboard_.typeAhead().Take()) return;
    PageWaitForInput();
  }
}

void PageHost::ConsoleOut(char c) {
  PageConsoleOut(static_cast<unsigned char>(c));
}

std::string PageHost::RestoreDisplay() {
  PageShowNow();
  return {};
}

void PageHost::OnKey(std::uint16_t usage, bool pressed, std::uint8_t modifiers) {
  const ScanSequence codes = translator_.Translate(usage, pressed, modifiers);
  for (const std::uint8_t code : codes) keyboard_.OnScanCode(code);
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
