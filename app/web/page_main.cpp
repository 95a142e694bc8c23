// The page's program: the walk on a canvas, driven by app/web/page.js through these functions.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/clock/live_clock.h"
#include "host/clock/replay_clock.h"
#include "host/clock/run_check.h"
#include "host/clock/run_file.h"
#include "host/clock/run_input.h"
#include "host/clock/scripted_clock.h"
#include "host/image/png_file.h"
#include "host/image/png_text.h"
#include "host/view/layout.h"
#include "host/view/view_host.h"
#include "host/web/browser_time.h"
#include "host/web/page_driver.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace {

using namespace morvane;

// The page's clock: the live clock, or a replayed run's.
class PageClock final : public random::Clock {
 public:
  PageClock(host::RealTimeSource& source, const host::Replay* replay) : live_(source) {
    if (replay != nullptr) replay_.emplace(*replay);
  }
  std::uint32_t ReadHundredths() override {
    return replay_ ? replay_->ReadHundredths() : live_.ReadHundredths();
  }
  std::uint64_t reads() const { return replay_ ? replay_->reads() : live_.reads(); }
  const host::ClockLog& log() const { return replay_ ? replay_->log() : live_.log(); }
  bool replaying() const { return replay_.has_value(); }

 private:
  host::LiveClock live_;
  std::optional<host::ReplayClock> replay_;
};

// The run the next run of the page replays, loaded by morvane_load_run, and what it was loaded
// from (a screenshot's own picture with it), to check the replay against at its picture.
std::optional<host::Replay> gReplay;
std::optional<host::LoadedRun> gLoaded;

// One run of the program; a new one for every run of the page.
struct Run {
  Run(std::uint64_t picturesPerSecond, const host::Replay* replay)
      : driver(picturesPerSecond), clock{realTime, replay} {}

  host::PageProcess process;
  host::PageDriver driver;
  host::ViewHost view{driver};
  display::Surface surface{view};
  frame::Frame frame{process, view, surface};
  random::Generator generator;
  host::BrowserRealTime realTime;
  PageClock clock;
  walk::ProgramVariables variables;
  walk::BasicMachine<PageClock> machine{surface, generator, clock, frame, variables};
};

std::unique_ptr<Run> gRun;
// The replay of the run now, kept while it runs.
std::optional<host::Replay> gReplaying;
std::optional<host::LoadedRun> gReplayingLoaded;
std::string gCheck;
std::vector<unsigned char> gBuffer;
std::string gRunError;
std::string gRunText;
host::PagePicture gPicture;
std::string gTitle;
std::vector<unsigned char> gPng;
std::string gLayout;
std::string gPatch;

// The run file of the run now, for its picture as it stands (the walk suspended).
std::string RunTextNow() {
  return host::FormatRun(
      host::RunFromClock(gRun->clock.log(), gRun->clock.reads(), gRun->view.plotsMade()));
}

}  // namespace

extern "C" {

// Runs the program until its end on the view host, the walk shown `picturesPerSecond` times a
// second while it runs (the page's choice from how the browser renders: see PageDriver); returns
// the exit code. The pace carries over between runs. A run loaded by morvane_load_run is
// replayed, once, unpaced up to its picture's plots and held there.
EMSCRIPTEN_KEEPALIVE int morvane_run(int picturesPerSecond) {
  const std::size_t pace = gRun != nullptr ? gRun->view.pacer().index() : host::kDefaultPace;
  gRun.reset();
  gReplaying.reset();
  gReplaying.swap(gReplay);
  gReplayingLoaded.reset();
  gReplayingLoaded.swap(gLoaded);
  gRun = std::make_unique<Run>(
      picturesPerSecond > 0 ? static_cast<std::uint64_t>(picturesPerSecond) : 0u,
      gReplaying ? &*gReplaying : nullptr);
  Run& run = *gRun;
  run.view.set_run(
      [&run](std::uint64_t plots) {
        return host::FormatRun(host::RunFromClock(run.clock.log(), run.clock.reads(), plots));
      },
      gReplaying.has_value());
  if (gReplaying) run.view.HoldAt(gReplayingLoaded->run.plots, true);
  run.view.SelectPace(pace);
  return run.view.Run(run.surface, [&run] { return walk::RunOnFrame(run.frame, run.machine); });
}

EMSCRIPTEN_KEEPALIVE void morvane_key(int usage, int pressed, int modifiers) {
  if (gRun == nullptr) return;
  gRun->driver.QueueKey(host::KeyEvent{static_cast<std::uint16_t>(usage), pressed != 0, false,
                                       static_cast<std::uint8_t>(modifiers)});
}

// How many pictures a second the page shows of the running walk, one budget of the pace for each:
// the rate the run was given, or the software rate when it was none it can keep.
EMSCRIPTEN_KEEPALIVE int morvane_pictures_per_second() {
  return static_cast<int>(gRun != nullptr ? gRun->driver.picturesPerSecond()
                                          : host::PageDriver::kSoftwarePicturesPerSecond);
}

// The page's Break button, as the window's close button: the break key with Ctrl held, sent
// again at every slice until the run reaches its key prompt.
EMSCRIPTEN_KEEPALIVE void morvane_break() {
  if (gRun != nullptr) gRun->driver.QueueBreak();
}

// The page is hidden (1) or shown again (0): hidden, the walk holds at its next slice.
EMSCRIPTEN_KEEPALIVE void morvane_hidden(int hidden) {
  if (gRun != nullptr) gRun->driver.QueueHidden(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void morvane_pace_step(int delta) {
  if (gRun != nullptr) gRun->view.StepPace(delta);
}

EMSCRIPTEN_KEEPALIVE void morvane_pace_select(int index) {
  if (gRun != nullptr && index >= 0) gRun->view.SelectPace(static_cast<std::size_t>(index));
}

// The view host's status: "Morvane - 6000 points/s", with " - replay" for a replay.
EMSCRIPTEN_KEEPALIVE const char* morvane_title() {
  gTitle = gRun != nullptr && !gRun->driver.status().empty()
               ? gRun->driver.status()
               : host::PaceTitle(host::kPacePresets[host::kDefaultPace]);
  return gTitle.c_str();
}

EMSCRIPTEN_KEEPALIVE int morvane_pace_index() {
  return static_cast<int>(gRun != nullptr ? gRun->view.pacer().index() : host::kDefaultPace);
}

EMSCRIPTEN_KEEPALIVE unsigned morvane_points_plotted() {
  return gRun != nullptr ? static_cast<unsigned>(gRun->view.pacer().plotted()) : 0u;
}

// What changed in the picture since the last call (everything when `all`), enlarged
// scaleX x scaleY, as JSON: {"x", "y", "w", "h"} in canvas pixels and "pixels", the address of its
// RGBA pixels; null when nothing did.
EMSCRIPTEN_KEEPALIVE const char* morvane_picture(int all, int scaleX, int scaleY) {
  if (gRun == nullptr || scaleX < 1 || scaleY < 1) return nullptr;
  const host::PagePicture::Patch patch = gPicture.Update(gRun->surface, scaleX, scaleY, all != 0);
  if (patch.rgba == nullptr) return nullptr;
  gPatch = "{\"x\":" + std::to_string(patch.x) + ",\"y\":" + std::to_string(patch.y) +
           ",\"w\":" + std::to_string(patch.w) + ",\"h\":" + std::to_string(patch.h) +
           ",\"pixels\":" + std::to_string(reinterpret_cast<std::uintptr_t>(patch.rgba)) + "}";
  return gPatch.c_str();
}

// Where the picture goes in a canvas of width x height, as JSON: "x", "y", "w", "h", the
// whole-number scales "scaleX" and "scaleY", and "exact" when nearest alone gives it.
EMSCRIPTEN_KEEPALIVE const char* morvane_layout(int width, int height, int squarePixels) {
  const host::Layout layout = host::ComputeLayout(
      width, height, squarePixels != 0 ? host::Aspect::kSquarePixels : host::Aspect::kFourByThree);
  gLayout =
      "{\"x\":" + std::to_string(layout.picture.x) + ",\"y\":" + std::to_string(layout.picture.y) +
      ",\"w\":" + std::to_string(layout.picture.w) + ",\"h\":" + std::to_string(layout.picture.h) +
      ",\"scaleX\":" + std::to_string(layout.scaleX) +
      ",\"scaleY\":" + std::to_string(layout.scaleY) +
      ",\"exact\":" + (layout.exact ? "true" : "false") + "}";
  return gLayout.c_str();
}

// The screen as a PNG: 640 x 350 in its 16 colours, or as the 4:3 display shows it (640 x 480),
// carrying the run that drew it.
EMSCRIPTEN_KEEPALIVE const unsigned char* morvane_png(int fourByThree) {
  gPng.clear();
  if (gRun == nullptr) return nullptr;
  host::IndexedImage image = host::RasterImage(gRun->surface.raster());
  if (fourByThree != 0) image = host::StretchRows(image, host::kFourByThreeHeight);
  std::string error;
  if (!host::EncodePng(image, host::ScreenPalette(), gPng, error)) gPng.clear();
  const std::string run = RunTextNow();
  if (!gPng.empty() && !host::AddPngText(gPng, host::kRunKeyword, run)) gPng.clear();
  return gPng.empty() ? nullptr : gPng.data();
}

EMSCRIPTEN_KEEPALIVE int morvane_png_size() {
  return static_cast<int>(gPng.size());
}

// A buffer of `size` bytes for the page to fill, for morvane_load_run.
EMSCRIPTEN_KEEPALIVE unsigned char* morvane_buffer(int size) {
  gBuffer.assign(static_cast<std::size_t>(size > 0 ? size : 0), 0);
  return gBuffer.data();
}

// The buffer's run file, or the PNG that carries one, as the run the next run replays; 0 when it
// is good, else 1 with morvane_run_error saying why. morvane_run_text then gives its text.
EMSCRIPTEN_KEEPALIVE int morvane_load_run() {
  host::LoadedRun loaded;
  if (!host::ReadRun(gBuffer.data(), gBuffer.size(), loaded, gRunError)) return 1;
  gReplay = host::ReplayOf(loaded.run);
  gRunText = host::FormatRun(loaded.run);
  gLoaded = std::move(loaded);
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* morvane_run_error() {
  return gRunError.c_str();
}

// The run file of the run now, for its picture as it stands (the walk suspended); after
// morvane_load_run, the loaded run's.
EMSCRIPTEN_KEEPALIVE const char* morvane_run_text(int loaded) {
  if (loaded == 0 && gRun != nullptr) gRunText = RunTextNow();
  return gRunText.c_str();
}

// Whether the run now holds at its replayed picture.
EMSCRIPTEN_KEEPALIVE int morvane_holding() {
  return gRun != nullptr && gRun->view.holding() ? 1 : 0;
}

// A replay on its way to its picture, unpaced: how far, from 0 to 1; -1 for any other run.
EMSCRIPTEN_KEEPALIVE double morvane_replay_progress() {
  if (gRun == nullptr || !gRun->view.toPicture()) return -1.0;
  return static_cast<double>(gRun->view.given()) / static_cast<double>(gRun->view.holdAt());
}

// At a replay's held picture: empty when the replay matches its run's log and, for a screenshot,
// the screenshot's own picture; else one line that says how it does not.
EMSCRIPTEN_KEEPALIVE const char* morvane_replay_check() {
  gCheck.clear();
  if (gRun != nullptr && gReplayingLoaded && gRun->view.holding()) {
    gCheck = host::CheckAtPicture(*gReplayingLoaded, gRun->clock.reads(), gRun->surface.raster());
  }
  return gCheck.c_str();
}

}  // extern "C"
