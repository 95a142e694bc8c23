// The desktop window: SDL on the main thread shows the raster about 60 times a second and takes the
// window's events; the walk runs on its own thread and reaches the window through display::Screen
// and WindowKeyboard.
#pragma once

#include <SDL.h>

#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "display/surface.h"
#include "host/image/indexed_image.h"
#include "host/sdl/pacer.h"
#include "host/sdl/presenter.h"
#include "host/view/host_keyboard.h"
#include "host/view/key_translation.h"
#include "host/view/layout.h"
#include "host/window_keyboard.h"

namespace morvane::host {

class SdlWindow final : public display::Screen, public WindowKeyboard {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() override;

  // Runs `walk` on its own thread and serves the window on this one until the walk ends; returns
  // what the walk returned. SDL is closed again by then.
  int Run(display::Surface& surface, const std::function<int()>& walk);

  // Before Run: screenshots carry the run, the text of its run file for the plots made so far
  // (called on the walk thread); with `replay` the title says the run is a replay.
  void set_run(std::function<std::string(std::uint64_t plots)> run, bool replay) {
    run_ = std::move(run);
    replay_ = replay;
  }
  // Before Run: once `plots` plots are made the walk holds, the picture as it is then, until a key
  // other than a modifier reaches the program.
  void HoldAt(std::uint64_t plots) { holdAt_ = plots; }

  // display::Screen, on the walk thread.
  bool Open() override;
  std::uint64_t PlotBudgetSpent() override;

  // WindowKeyboard, on the walk thread.
  void SetWatch(frame::KeyboardWatch* watch) override { keyboard_.SetWatch(watch); }
  void DiscardTypeAhead() override { keyboard_.typeAhead().Discard(); }
  bool TakeKeystroke() override { return keyboard_.typeAhead().Take(); }
  bool WaitForActivity(int timeout_ms) override;
  bool Gone() override { return gone_.load(std::memory_order_acquire); }
  void CloseDisplay() override;
  void WhileWaiting() override;

 private:
  enum class Request : std::uint8_t { kNone, kOpen, kClose };

  // Walk thread: hands a request to the main thread and waits for its answer.
  bool Ask(Request request);

  // Main thread.
  void Serve();
  bool OpenVideo();
  bool StartVideo();
  bool OpenWindow(int scale);
  SDL_Window* CreateHiddenWindow(int scale);
  bool OpenVideoWithRetries();
  std::string openFailure_;  // why the last try to open the window failed
  void CloseVideo();
  void DestroyWindow();
  void PumpEvents();
  void OnKey(const SDL_KeyboardEvent& key);
  bool HostKey(const SDL_KeyboardEvent& key);
  void UserClosed();
  void FeedBreak();
  void Present(bool force);
  void UpdateTitle();
  void TakeScreenshot();
  void SaveScreenshotOf(const IndexedImage& picture, const std::string& run);
  // Walk thread: the raster, the plots and the run as they are now, for the main thread to save.
  void CaptureRun();
  void SavePendingShot();
  void ReportPace(std::string_view what);

  // Main thread only.
  const display::Surface* surface_ = nullptr;
  bool videoStarted_ = false;
  bool noDisplayNamed_ = false;  // the last try found neither DISPLAY nor WAYLAND_DISPLAY
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  Aspect aspect_ = Aspect::kFourByThree;
  bool fullScreen_ = false;
  std::uint64_t presentedChanges_ = 0;
  bool presentedOnce_ = false;
  KeyTranslator translator_;
  std::bitset<SDL_NUM_SCANCODES> hostKeyHeld_{};
  std::chrono::steady_clock::time_point lastBreakFed_{};
  std::string title_;   // as shown
  std::string status_;  // the last screenshot's outcome, shown in the title for a while
  std::chrono::steady_clock::time_point statusUntil_{};
  std::chrono::steady_clock::time_point runStart_{};
  bool paceReport_ = false;

  // Shared between the threads, under mutex_.
  std::mutex mutex_;
  std::condition_variable requestCv_;
  std::condition_variable answerCv_;
  Request request_ = Request::kNone;
  bool answered_ = false;
  bool answer_ = false;
  bool walkDone_ = false;

  std::atomic<bool> gone_{false};
  // A screenshot with its run: asked by the main thread, taken by the walk thread between two
  // plots (or during a pause), saved by the main thread.
  std::function<std::string(std::uint64_t plots)> run_;
  bool replay_ = false;
  std::atomic<bool> shotWanted_{false};
  std::chrono::steady_clock::time_point shotAsked_{};
  // Walk thread: the plot budgets given to the surface so far, summed; the hold.
  std::uint64_t given_ = 0;
  std::uint64_t holdAt_ = ~std::uint64_t{0};
  std::uint64_t Give(std::uint64_t budget);
  void Hold();
  std::atomic<bool> holding_{false};
  std::atomic<std::uint64_t> keyPresses_{0};  // keys other than modifiers, to the program
  display::Surface* walkSurface_ = nullptr;
  struct Shot {
    IndexedImage picture;
    std::string run;
  };
  std::optional<Shot> pendingShot_;  // under mutex_
  HostKeyboard keyboard_;
  Pacer pacer_;
};

}  // namespace morvane::host
