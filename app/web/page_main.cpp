// The page's program: the walk on a canvas, driven by app/web/page.js through these functions.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/clock/live_clock.h"
#include "host/image/png_file.h"
#include "host/view/layout.h"
#include "host/web/browser_time.h"
#include "host/web/page_host.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace {

using namespace morvane;

// One run of the program; a new one for every run of the page.
struct Run {
  explicit Run(std::uint64_t picturesPerSecond) : host(picturesPerSecond) {}

  host::PageHost host;
  display::Surface surface{host};
  frame::Frame frame{host, surface};
  random::Generator generator;
  host::BrowserRealTime realTime;
  host::LiveClock clock{realTime};
  walk::ProgramVariables variables;
  walk::BasicMachine<host::LiveClock> machine{surface, generator, clock, frame, variables};
};

std::unique_ptr<Run> gRun;
host::PagePicture gPicture;
std::string gTitle;
std::vector<unsigned char> gPng;
int gLayout[7] = {};
std::intptr_t gPatch[5] = {};

}  // namespace

extern "C" {

// Runs the program until its end, the walk shown `picturesPerSecond` times a second while it runs
// (the page's choice from how the browser renders: see WebPacer); returns the exit code. The pace
// carries over between runs.
EMSCRIPTEN_KEEPALIVE int morvane_run(int picturesPerSecond) {
  const std::size_t pace = gRun != nullptr ? gRun->host.pacer().index() : host::kDefaultPace;
  gRun = std::make_unique<Run>(picturesPerSecond > 0 ? static_cast<std::uint64_t>(picturesPerSecond)
                                                     : 0u);
  gRun->host.pacer().Select(pace);
  gRun->surface.set_plot_budget(gRun->host.pacer().FirstBudget());
  return walk::RunOnFrame(gRun->frame, gRun->machine);
}

EMSCRIPTEN_KEEPALIVE void morvane_key(int usage, int pressed, int sdlModifiers) {
  if (gRun == nullptr) return;
  gRun->host.OnKey(static_cast<std::uint16_t>(usage), pressed != 0,
                   static_cast<std::uint16_t>(sdlModifiers));
}

// How many pictures a second the page shows of the running walk, one budget of the pace for each:
// the rate the run was given, or the software rate when it was none it can keep.
EMSCRIPTEN_KEEPALIVE int morvane_pictures_per_second() {
  return static_cast<int>(gRun != nullptr ? gRun->host.pacer().picturesPerSecond()
                                          : host::WebPacer::kSoftwarePicturesPerSecond);
}

// The page's Break button.
EMSCRIPTEN_KEEPALIVE void morvane_break() {
  if (gRun != nullptr) gRun->host.RequestBreak();
}

// The page is hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void morvane_hidden(int hidden) {
  if (gRun != nullptr) gRun->host.SetHidden(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void morvane_pace_step(int delta) {
  if (gRun != nullptr) gRun->host.pacer().Step(delta);
}

EMSCRIPTEN_KEEPALIVE void morvane_pace_select(int index) {
  if (gRun != nullptr && index >= 0) gRun->host.pacer().Select(static_cast<std::size_t>(index));
}

EMSCRIPTEN_KEEPALIVE const char* morvane_title() {
  gTitle = gRun != nullptr ? host::PaceTitle(gRun->host.pacer().preset())
                           : host::PaceTitle(host::kPacePresets[host::kDefaultPace]);
  return gTitle.c_str();
}

EMSCRIPTEN_KEEPALIVE int morvane_pace_index() {
  return static_cast<int>(gRun != nullptr ? gRun->host.pacer().index() : host::kDefaultPace);
}

EMSCRIPTEN_KEEPALIVE unsigned morvane_points_plotted() {
  return gRun != nullptr ? static_cast<unsigned>(gRun->host.pacer().plotted()) : 0u;
}

// What changed in the picture since the last call (everything when `all`), enlarged
// scaleX x scaleY: x, y, w, h in canvas pixels and the address of its RGBA pixels; null when
// nothing did.
EMSCRIPTEN_KEEPALIVE const std::intptr_t* morvane_picture(int all, int scaleX, int scaleY) {
  if (gRun == nullptr || scaleX < 1 || scaleY < 1) return nullptr;
  const host::PagePicture::Patch patch = gPicture.Update(gRun->surface, scaleX, scaleY, all != 0);
  if (patch.rgba == nullptr) return nullptr;
  gPatch[0] = patch.x;
  gPatch[1] = patch.y;
  gPatch[2] = patch.w;
  gPatch[3] = patch.h;
  gPatch[4] = reinterpret_cast<std::intptr_t>(patch.rgba);
  return gPatch;
}

// Where the picture goes in a canvas of width x height: x, y, w, h, the whole-number scales and
// whether nearest alone gives it.
EMSCRIPTEN_KEEPALIVE const int* morvane_layout(int width, int height, int squarePixels) {
  const host::Layout layout = host::ComputeLayout(
      width, height, squarePixels != 0 ? host::Aspect::kSquarePixels : host::Aspect::kFourByThree);
  gLayout[0] = layout.picture.x;
  gLayout[1] = layout.picture.y;
  gLayout[2] = layout.picture.w;
  gLayout[3] = layout.picture.h;
  gLayout[4] = layout.scaleX;
  gLayout[5] = layout.scaleY;
  gLayout[6] = layout.exact ? 1 : 0;
  return gLayout;
}

// The screen as a PNG: 640 x 350 in its 16 colours, or as the 4:3 display shows it (640 x 480).
EMSCRIPTEN_KEEPALIVE const unsigned char* morvane_png(int fourByThree) {
  gPng.clear();
  if (gRun == nullptr) return nullptr;
  host::IndexedImage image = host::RasterImage(gRun->surface.raster());
  if (fourByThree != 0) image = host::StretchRows(image, host::kFourByThreeHeight);
  std::string error;
  if (!host::EncodePng(image, host::ScreenPalette(), gPng, error)) gPng.clear();
  return gPng.empty() ? nullptr : gPng.data();
}

EMSCRIPTEN_KEEPALIVE int morvane_png_size() {
  return static_cast<int>(gPng.size());
}

}  // extern "C"
