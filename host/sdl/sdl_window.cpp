#include "host/sdl/sdl_window.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "display/palette.h"
#include "host/sdl/display_loss.h"
#include "host/sdl/screenshot.h"

namespace morvane::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRefreshPeriod = std::chrono::microseconds(16667);  // about 60 a second
// After the window is closed, the break is sent again at this interval until the walk ends: a
// break that arrives during a pause only ends the pause.
constexpr auto kBreakResend = std::chrono::milliseconds(50);

// Host keys, taken before the key translation: the keyboard watch never sees them.
constexpr SDL_Scancode kScreenshotKey = SDL_SCANCODE_F5;  // Ctrl+F5
constexpr SDL_Scancode kAspectKey = SDL_SCANCODE_F7;      // Ctrl+F7
constexpr SDL_Scancode kSlowerKey = SDL_SCANCODE_F11;     // Ctrl+F11
constexpr SDL_Scancode kFasterKey = SDL_SCANCODE_F12;     // Ctrl+F12

// How long the title tells where the last screenshot went.
constexpr auto kStatusShown = std::chrono::seconds(10);

// Set to anything but empty or 0: each pace change and the end write the points plotted so far to
// standard error.
constexpr const char* kPaceReportVariable = "MORVANE_PACE_REPORT";

constexpr std::array<std::uint32_t, 16> BuildArgbTable() {
  std::array<std::uint32_t, 16> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = display::PaletteArgb(static_cast<display::ColourIndex>(i));
  }
  return table;
}
constexpr std::array<std::uint32_t, 16> kArgb = BuildArgbTable();

// SDL falls back to a driver that shows nothing when no display is reachable; that one counts
// only when the user asked for it.
bool ShowsPicture() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && asked[0] != '\0') return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

SdlWindow::~SdlWindow() {
  DestroyWindow();
  CloseVideo();
}

int SdlWindow::Run(display::Surface& surface, const std::function<int()>& walk) {
  surface_ = &surface;
  const char* report = std::getenv(kPaceReportVariable);
  paceReport_ = report != nullptr && report[0] != '\0' && std::strcmp(report, "0") != 0;
  runStart_ = Clock::now();
  surface.set_plot_budget(pacer_.FirstBudget());
  int result = 0;
  std::thread walkThread([&] {
    result = walk();
    {
      const std::lock_guard lock(mutex_);
      walkDone_ = true;
    }
    requestCv_.notify_all();
  });
  Serve();
  walkThread.join();
  ReportPace("end");
  DestroyWindow();
  CloseVideo();
  return result;
}

bool SdlWindow::Open() {
  return Ask(Request::kOpen);
}

void SdlWindow::CloseDisplay() {
  Ask(Request::kClose);
}

bool SdlWindow::WaitForActivity(int timeout_ms) {
  return keyboard_.typeAhead().Wait(timeout_ms);
}

bool SdlWindow::Ask(Request request) {
  std::unique_lock lock(mutex_);
  request_ = request;
  answered_ = false;
  requestCv_.notify_all();
  answerCv_.wait(lock, [this] { return answered_; });
  return answer_;
}

void SdlWindow::Serve() {
  auto next = Clock::now();
  for (;;) {
    Request request = Request::kNone;
    bool done = false;
    {
      std::unique_lock lock(mutex_);
      const auto ready = [this] { return request_ != Request::kNone || walkDone_; };
      if (window_ != nullptr || Gone()) {
        requestCv_.wait_until(lock, next, ready);
      } else {
        requestCv_.wait(lock, ready);
      }
      request = request_;
      request_ = Request::kNone;
      done = walkDone_;
    }
    if (request != Request::kNone) {
      bool answer = true;
      if (request == Request::kOpen) {
        answer = OpenVideoWithRetries();
      } else {
        DestroyWindow();
      }
      {
        const std::lock_guard lock(mutex_);
        answered_ = true;
        answer_ = answer;
      }
      answerCv_.notify_all();
    }
    if (done) return;

    const auto now = Clock::now();
    if (now < next) continue;
    if (window_ != nullptr) PumpEvents();
    if (window_ != nullptr) Present(false);
    if (!status_.empty() && now >= statusUntil_) {
      status_.clear();
      UpdateTitle();
    }
    if (Gone() && now - lastBreakFed_ >= kBreakResend) FeedBreak();
    next += kRefreshPeriod;
    if (next < now) next = now + kRefreshPeriod;
  }
}

// An X server that has only just started, or a loaded machine, can refuse the first connection; SDL
// then falls back to a driver that shows nothing. A few tries a moment apart tell that from a host
// with no display at all.
bool SdlWindow::OpenVideoWithRetries() {
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    if (OpenVideo()) return true;
    if (attempt == kTries || Gone()) {
      std::fprintf(stderr, "morvane: %s\n", openFailure_.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

bool SdlWindow::OpenVideo() {
  if (window_ != nullptr) return true;
  if (Gone()) return false;
  if (!videoStarted_) {
    // The frame alone decides what signals do.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      openFailure_ = std::string("no display to show the picture on: ") + SDL_GetError();
      return false;
    }
    videoStarted_ = true;
  }
  if (!ShowsPicture()) {
    openFailure_ = "no display to show the picture on (no X or Wayland display)";
    CloseVideo();
    return false;
  }

  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 640, 480};
  const int scale = InitialWindowScale(usable.w, usable.h);
  // Created hidden and shown once the renderer exists: some renderers replace the first window.
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             display::kColumns * scale, kFourByThreeHeight * scale,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 display::kColumns, display::kRows);
  }
  if (texture_ == nullptr) {
    openFailure_ = std::string("cannot open the window: ") + SDL_GetError();
    DestroyWindow();
    CloseVideo();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_StopTextInput();
  SDL_ShowWindow(window_);
  WatchForDisplayLoss();
  UpdateTitle();
  Present(true);
  return true;
}

void SdlWindow::DestroyWindow() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  scaled_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  scaledW_ = 0;
  scaledH_ = 0;
  title_.clear();
}

void SdlWindow::CloseVideo() {
  if (!videoStarted_) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  videoStarted_ = false;
}

void SdlWindow::PumpEvents() {
  SDL_Event event;
  bool force = false;
  while (window_ != nullptr && SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        UserClosed();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) UserClosed();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          force = true;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        OnKey(event.key);
        break;
      default:
        break;
    }
  }
  if (force && window_ != nullptr) Present(true);
}

void SdlWindow::OnKey(const SDL_KeyboardEvent& key) {
  if (HostKey(key)) return;
  const ScanSequence codes =
      translator_.Translate(key.keysym.scancode, key.state == SDL_PRESSED, key.keysym.mod);
  for (const std::uint8_t code : codes) keyboard_.OnScanCode(code);
}

bool SdlWindow::HostKey(const SDL_KeyboardEvent& key) {
  const auto index = static_cast<std::size_t>(key.keysym.scancode);
  if (index >= hostKeyHeld_.size()) return false;
  if (key.state != SDL_PRESSED) {
    if (!hostKeyHeld_[index]) return false;
    hostKeyHeld_[index] = false;
    return true;
  }
  const std::uint16_t mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const SDL_Scancode sc = key.keysym.scancode;
  const bool repeat = key.repeat != 0;

  if (alt && !ctrl && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
    if (!repeat) {
      fullScreen_ = !fullScreen_;
      SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
  } else if (ctrl && !alt && sc == kAspectKey) {
    if (!repeat) {
      aspect_ = aspect_ == Aspect::kFourByThree ? Aspect::kSquarePixels : Aspect::kFourByThree;
      Present(true);
    }
  } else if (ctrl && !alt && (sc == kSlowerKey || sc == kFasterKey)) {
    pacer_.Step(sc == kFasterKey ? +1 : -1);
    ReportPace(pacer_.preset().name);
  } else if (ctrl && !alt && sc == kScreenshotKey) {
    if (!repeat) TakeScreenshot();
  } else {
    return false;
  }
  hostKeyHeld_[index] = true;
  UpdateTitle();
  return true;
}

void SdlWindow::UserClosed() {
  if (Gone()) return;
  gone_.store(true, std::memory_order_release);
  DestroyWindow();
  keyboard_.typeAhead().Wake();
  FeedBreak();
}

void SdlWindow::FeedBreak() {
  lastBreakFed_ = Clock::now();
  keyboard_.BreakKey();
}

bool SdlWindow::PrepareScaledTarget(const Layout& layout) {
  const int w = layout.scaleX * display::kColumns;
  const int h = layout.scaleY * display::kRows;
  if (scaled_ != nullptr && scaledW_ == w && scaledH_ == h) return true;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  scaled_ = nullptr;
  scaledW_ = 0;
  scaledH_ = 0;
  if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) return false;
  scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (scaled_ == nullptr) return false;
  SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  scaledW_ = w;
  scaledH_ = h;
  return true;
}

void SdlWindow::Present(bool force) {
  const std::uint64_t changes = surface_->changes();
  if (!force && presentedOnce_ && changes == presentedChanges_) return;
  presentedChanges_ = changes;
  presentedOnce_ = true;

  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  const display::Raster& raster = surface_->raster();
  auto* bytes = static_cast<std::uint8_t*>(pixels);
  for (int row = 0; row < display::kRows; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(row) * pitch);
    for (int column = 0; column < display::kColumns; ++column) {
      line[column] = kArgb[raster.At(column, row) & 0x0F];
    }
  }
  SDL_UnlockTexture(texture_);

  int outputW = 0;
  int outputH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) != 0) return;
  const Layout layout = ComputeLayout(outputW, outputH, aspect_);
  const SDL_Rect picture{layout.picture.x, layout.picture.y, layout.picture.w, layout.picture.h};
  const bool twoStep = !layout.exact && PrepareScaledTarget(layout);
  if (twoStep) {
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, twoStep ? scaled_ : texture_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::UpdateTitle() {
  if (window_ == nullptr) return;
  const PacePreset& preset = pacer_.preset();
  std::string title = kWindowTitle;
  title += " - ";
  title += preset.name;
  if (preset.pointsPerSecond != 0) title += " points/s";
  if (!status_.empty()) title += " - " + status_;
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title.c_str());
}

// On this thread, from the raster as it stands: the walk goes on meanwhile.
void SdlWindow::TakeScreenshot() {
  const IndexedImage picture = SnapshotRaster(surface_->raster());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const ScreenshotResult saved =
      SaveScreenshot(picture, FindPicturesFolder(), ScreenshotStem(local));
  if (saved.ok()) {
    status_ = "saved " + saved.path;
  } else {
    status_ = "screenshot failed: " + saved.error;
    std::fprintf(stderr, "morvane: screenshot failed: %s\n", saved.error.c_str());
  }
  statusUntil_ = Clock::now() + kStatusShown;
}

void SdlWindow::ReportPace(std::string_view what) {
  if (!paceReport_) return;
  const std::chrono::duration<double> elapsed = Clock::now() - runStart_;
  std::fprintf(stderr, "morvane: at %.3f s, %llu points plotted, %.*s\n", elapsed.count(),
               static_cast<unsigned long long>(pacer_.plotted()), static_cast<int>(what.size()),
               what.data());
}

}  // namespace morvane::host
