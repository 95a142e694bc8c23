// The page's host: the browser tab is the console and the keyboard, a canvas shows the raster. The
// walk runs on the page's own thread in slices: whenever the plot budget is spent, and whenever
// the frame waits for a key, the program is suspended (emscripten's asyncify) and the page's
// event loop runs; keys reach the keyboard watch between slices, as interrupts would.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "display/surface.h"
#include "host/view/host_keyboard.h"
#include "host/view/key_translation.h"
#include "host/view/layout.h"
#include "host/web/wasm_host.h"
#include "host/web/web_pace.h"

namespace morvane::host {

class PageHost final : public WasmHost, public display::Screen {
 public:
  PageHost() : WasmHost(true) {}
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // display::Screen.
  bool Open() override { return true; }
  std::uint64_t PlotBudgetSpent() override;

  // frame::Host: the keyboard, the waits and the console.
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { keyboard_.SetWatch(&watch); }
  void RemoveKeyboardWatch() override { keyboard_.SetWatch(nullptr); }
  void DiscardTypeAhead() override { keyboard_.typeAhead().Discard(); }
  void WaitForKeyboardEvent() override;
  void BusyPause() override;
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override;
  void ConsoleOut(char c) override;
  void RestoreDisplay() override;

  // A key event from the page: the USB usage of KeyboardEvent.code, pressed or released, with the
  // modifiers held.
  void OnKey(std::uint16_t usage, bool pressed, std::uint16_t sdlModifiers);
  WebPacer& pacer() { return pacer_; }
  // The walk's first budget, given to the surface.
  std::uint64_t FirstBudget() { return Give(pacer_.FirstBudget()); }
  // The plots made so far, while the walk is suspended (in a pace's wait, or a pause's) or ended:
  // `budgetLeft` is the surface's plot budget.
  std::uint64_t PlotsMade(std::uint64_t budgetLeft) const { return given_ - budgetLeft; }
  // Before the run: once `plots` plots are made, the walk holds, the picture as it is then, until
  // a key event reaches the page.
  void HoldAt(std::uint64_t plots) { holdAt_ = plots; }
  bool holding() const { return holding_; }

 private:
  HostKeyboard keyboard_;
  KeyTranslator translator_;
  WebPacer pacer_;
  // The budget, cut short to end at the hold.
  std::uint64_t Give(std::uint64_t budget);

  std::uint64_t given_ = 0;  // the plot budgets given so far, summed
  std::uint64_t holdAt_ = ~std::uint64_t{0};
  bool holding_ = false;
};

// The raster through the palette as RGBA, row after row, for the canvas.
class PagePicture {
 public:
  // True when the raster changed since the last call (or `force`); the pixels are then new.
  bool Update(const display::Surface& surface, bool force);
  const std::uint8_t* rgba() const { return rgba_.data(); }

 private:
  std::array<std::uint8_t, static_cast<std::size_t>(display::kColumns) * display::kRows * 4>
      rgba_{};
  std::uint64_t shownChanges_ = ~std::uint64_t{0};
};

}  // namespace morvane::host
