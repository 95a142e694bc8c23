// The page as a surface of the view host: the browser tab is the console and the keyboard, a
// canvas shows the raster. The walk runs on the page's own thread in slices: whenever the view
// host waits (for the pace, a pause, the key prompt, a hold) the program is suspended
// (emscripten's asyncify) and the page's event loop runs; the keys and page events that the
// page's script queued meanwhile are taken when it is resumed, as interrupts would come between
// instructions.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "display/shown_picture.h"
#include "display/surface.h"
#include "host/view/view_driver.h"
#include "host/web/wasm_host.h"

namespace morvane::host {

// What the program is doing, for the page's controls, by the names the page knows them by (the
// page's state's number is its index).
inline constexpr std::array<std::string_view, 4> kProgramStateNames = {"running", "paused",
                                                                       "prompt", "held"};

// The process in the page: the console is the page's.
class PageProcess final : public WasmProcess {
 public:
  PageProcess() : WasmProcess(true) {}
  void ConsoleOut(char c) override;
};

class PageDriver final : public ViewDriver {
 public:
  // Paced, one budget for each picture the page shows (the page's script shows at most as many
  // a second). The page chooses the rate from how the browser renders: with a GPU as many as the
  // window shows; without one each picture costs a few milliseconds of the renderer's and the
  // compositor's time, whatever changed, so fewer.
  static constexpr std::uint64_t kSoftwarePicturesPerSecond = 12;
  static constexpr std::uint64_t kMaxPicturesPerSecond = 240;
  // Unpaced, the walk gives the page its turn after this long.
  static constexpr double kTurnMs = 8.0;

  // `picturesPerSecond` from 1 to kMaxPicturesPerSecond; any other gives the software rate.
  explicit PageDriver(std::uint64_t picturesPerSecond)
      : picturesPerSecond_(picturesPerSecond >= 1 && picturesPerSecond <= kMaxPicturesPerSecond
                               ? picturesPerSecond
                               : kSoftwarePicturesPerSecond) {}

  // From the page, while the walk is suspended: taken at the next event taking. A key event is
  // the USB usage of KeyboardEvent.code, pressed or released, with the modifiers held.
  void QueueKey(const KeyEvent& key) { queue_.push_back({Kind::kKey, key, false}); }
  void QueueHidden(bool hidden) { queue_.push_back({Kind::kHidden, {}, hidden}); }
  void QueueBreak() { queue_.push_back({Kind::kBreak, {}, false}); }

  std::uint64_t picturesPerSecond() const { return picturesPerSecond_; }
  // The view host's status, as the page's title shows it.
  const std::string& status() const { return status_; }

  bool Open() override { return shown_ = true; }
  bool shown() const override { return shown_; }
  void Present(const display::Raster& raster, Aspect aspect, bool whole) override;
  void ShowStatus(const std::string& status) override { status_ = status; }
  bool TakeEvents(DriverEvents& events, int timeoutMs, int input) override;
  void Close() override;
  void ShowState(ViewState state) override;
  std::uint64_t PlotBudgetsPerSecond() const override { return picturesPerSecond_; }
  std::chrono::microseconds RefreshPeriod() const override {
    return std::chrono::microseconds(1000000 / picturesPerSecond_);
  }

 private:
  enum class Kind : std::uint8_t { kKey, kHidden, kBreak };
  struct Event {
    Kind kind;
    KeyEvent key;
    bool hidden;
  };

  std::uint64_t picturesPerSecond_;
  std::deque<Event> queue_;
  std::string status_;
  bool shown_ = false;
  double lastTurnMs_ = 0.0;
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
