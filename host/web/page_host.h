// The page's host: the browser tab is the console and the keyboard, a canvas shows the raster. The
// walk runs on the page's own thread in slices: whenever the plot budget is spent, and whenever
// the frame waits for a key, the program is suspended (emscripten's asyncify) and the page's
// event loop runs; keys reach the keyboard watch between slices, as interrupts would.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/shown_picture.h"
#include "display/surface.h"
#include "host/view/host_keyboard.h"
#include "host/view/key_translation.h"
#include "host/view/layout.h"
#include "host/web/wasm_host.h"
#include "host/web/web_pace.h"

namespace morvane::host {

// What the program is doing, for the page's controls, and the names the page knows them by.
enum class ProgramState : int { kRunning, kPaused, kKeyPrompt, kHeld };
inline constexpr std::array<std::string_view, 4> kProgramStateNames = {"running", "paused",
                                                                       "prompt", "held"};

class PageHost final : public WasmProcess, public frame::View, public display::Screen {
 public:
  // The walk shown `picturesPerSecond` times a second while it runs (see WebPacer).
  explicit PageHost(std::uint64_t picturesPerSecond = WebPacer::kSoftwarePicturesPerSecond)
      : WasmProcess(true), pacer_(picturesPerSecond) {}
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // display::Screen.
  bool Open() override { return true; }
  std::uint64_t PlotBudgetSpent() override;

  // frame::Process: the console, the page's.
  void ConsoleOut(char c) override;
  // frame::View: the keyboard and the waits.
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { keyboard_.SetWatch(&watch); }
  void RemoveKeyboardWatch() override { keyboard_.SetWatch(nullptr); }
  void DiscardTypeAhead() override { keyboard_.typeAhead().Discard(); }
  void WaitForKeyboardEvent() override;
  void BusyPause() override;
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override;
  std::string RestoreDisplay() override;

  // A key event from the page: the USB usage of KeyboardEvent.code, pressed or released, with the
  // modifiers held.
  void OnKey(std::uint16_t usage, bool pressed, std::uint8_t modifiers);
  // The page's Break button, as the window's close button: the break key with Ctrl held, sent
  // again whenever the walk has run on (a break during a pause only ends the pause) until the run
  // ends.
  void RequestBreak();
  // While the page is hidden the walk holds at its next slice and goes on where it was once the
  // page is shown again; the pace does not catch up.
  void SetHidden(bool hidden) { hidden_ = hidden; }
  WebPacer& pacer() { return pacer_; }
  // The walk's first budget, given to the surface.
  std::uint64_t FirstBudget() { return Give(pacer_.FirstBudget(ToPicture())); }
  // The plots made so far, while the walk is suspended (in a pace's wait, a pause's, a hold's) or
  // ended: `budgetLeft` is the surface's plot budget.
  std::uint64_t PlotsMade(std::uint64_t budgetLeft) const { return given_ - budgetLeft; }
  // Before the run: once `plots` plots are made, the walk holds, the picture as it is then, until
  // a key event reaches the page. Up to there it runs unpaced; after it, at the pace.
  void HoldAt(std::uint64_t plots) { holdAt_ = plots; }
  bool holding() const { return holding_; }
  // On the way to the held picture, and how far: the plots given so far and the plots held at.
  bool ToPicture() const { return holdAt_ != kNoHold && given_ < holdAt_; }
  std::uint64_t holdAt() const { return holdAt_; }
  std::uint64_t given() const { return given_; }

 private:
  void HoldWhileHidden();
  // The budget, cut short to end at the hold; the budgets given are summed.
  std::uint64_t Give(std::uint64_t budget);

  HostKeyboard keyboard_;
  KeyTranslator translator_;
  WebPacer pacer_;
  bool breakRequested_ = false;
  bool hidden_ = false;
  std::uint64_t given_ = 0;
  static constexpr std::uint64_t kNoHold = ~std::uint64_t{0};
  std::uint64_t holdAt_ = kNoHold;
  bool holding_ = false;
};

// The raster for the page's whole-number picture: the rectangle that changed since it was last
// taken, enlarged by whole numbers (nearest) and through the palette, so that the page puts only
// that and smooths again only what samples it.
class PagePicture {
 public:
  // The rectangle that changed since the last call, in canvas pixels, and its pixels as RGBA row
  // after row; empty when nothing did. Everything at a new scale, or when `all`.
  struct Patch {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    const std::uint8_t* rgba = nullptr;
  };
  Patch Update(const display::Surface& surface, int scaleX, int scaleY, bool all);

 private:
  display::ShownPicture shown_;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t shownChanges_ = 0;
  int scaleX_ = 0;
  int scaleY_ = 0;
};

}  // namespace morvane::host
