#include "host/web/page_host.h"

#include <emscripten.h>

#include <cmath>

#include "display/palette.h"

// The page's side (app/web/page.js): Module.morvanePage.
// clang-format off
EM_JS(double, PageNow_ms, (), { return performance.now(); });
EM_JS(void, PageChanged, (), { Module.morvanePage.changed(); });
EM_JS(void, PageConsoleOut, (int c), { Module.morvanePage.consoleOut(c); });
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
// clang-format on

namespace morvane::host {
namespace {

constexpr unsigned kBusyPause_ms = 200;

}  // namespace

std::uint64_t PageHost::Give(std::uint64_t budget) {
  if (given_ < holdAt_ && holdAt_ - given_ < budget) budget = holdAt_ - given_;
  given_ += budget;
  return budget;
}

// Every budget given is spent here: `given_` is the plots made.
std::uint64_t PageHost::PlotBudgetSpent() {
  PageChanged();
  if (given_ == holdAt_) {
    holding_ = true;
    PageWaitForInput();
    holding_ = false;
  }
  const WebPacer::Wait wait = pacer_.Spent(PageNow_ms());
  if (wait.ms > 0.0) {
    emscripten_sleep(static_cast<unsigned>(std::ceil(wait.ms)));
  } else if (wait.ms < 0.0) {
    emscripten_sleep(0);
  }
  return Give(wait.budget);
}

void PageHost::WaitForKeyboardEvent() {
  PageChanged();
  PageWaitForInput();
}

void PageHost::BusyPause() {
  PageChanged();
  emscripten_sleep(kBusyPause_ms);
}

void PageHost::WaitForKey(const std::atomic<std::uint8_t>& cancel) {
  PageChanged();
  while (cancel.load(std::memory_order_acquire) == 0) {
    if (keyboard_.typeAhead().Take()) return;
    PageWaitForInput();
  }
}

void PageHost::ConsoleOut(char c) {
  PageConsoleOut(static_cast<unsigned char>(c));
}

void PageHost::RestoreDisplay() {
  PageChanged();
}

void PageHost::OnKey(std::uint16_t usage, bool pressed, std::uint16_t sdlModifiers) {
  const ScanSequence codes =
      translator_.Translate(static_cast<SDL_Scancode>(usage), pressed, sdlModifiers);
  for (const std::uint8_t code : codes) keyboard_.OnScanCode(code);
}

bool PagePicture::Update(const display::Surface& surface, bool force) {
  const std::uint64_t changes = surface.changes();
  if (!force && changes == shownChanges_) return false;
  shownChanges_ = changes;
  const display::Raster& raster = surface.raster();
  std::size_t at = 0;
  for (int row = 0; row < display::kRows; ++row) {
    for (int column = 0; column < display::kColumns; ++column) {
      const display::Rgb rgb = display::PaletteRgb(raster.At(column, row));
      rgba_[at++] = rgb.r;
      rgba_[at++] = rgb.g;
      rgba_[at++] = rgb.b;
      rgba_[at++] = 0xFF;
    }
  }
  return true;
}

}  // namespace morvane::host
