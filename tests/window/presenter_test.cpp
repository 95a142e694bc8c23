// The software way against the renderer's: the same raster presented both ways in a real X window,
// each captured from the X server, pixel for pixel, at many window sizes and both shapes, after a
// whole picture and after changes. Run in a private X server (tests/window/under_xvfb.sh).
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "display/surface.h"
#include "host/sdl/presenter.h"

namespace morvane::host {
namespace {

struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB
};

Capture CaptureWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Capture capture;
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    ADD_FAILURE() << "not an X11 window";
    return capture;
  }
  Display* display = info.info.x11.display;
  XSync(display, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, info.info.x11.window, &attributes);
  XImage* image =
      XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    ADD_FAILURE() << "XGetImage failed";
    return capture;
  }
  capture.width = attributes.width;
  capture.height = attributes.height;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      capture.rgb.push_back(static_cast<std::uint32_t>(
          pixel & (image->red_mask | image->green_mask | image->blue_mask)));
    }
  }
  XDestroyImage(image);
  return capture;
}

// Waits until the window is on the screen: drawing before that is lost.
void WaitForExpose() {
  for (int i = 0; i < 400; ++i) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) return;
    }
    SDL_Delay(5);
  }
}

// Random palette colours, and then a few changes: single pixels and a small block.
void Paint(display::Raster& raster, std::uint32_t seed) {
  std::mt19937 random(seed);
  for (int row = 0; row < display::kRows; ++row) {
    for (int column = 0; column < display::kColumns; ++column) {
      raster.Set(column, row, static_cast<display::ColourIndex>(random() % 16));
    }
  }
}
void Change(display::Raster& raster, std::uint32_t seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < 20; ++i) {
    raster.Set(static_cast<int>(random() % display::kColumns),
               static_cast<int>(random() % display::kRows),
               static_cast<display::ColourIndex>(random() % 16));
  }
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 7; ++column)
      raster.Set(600 + column, 340 + row, display::ColourIndex{14});
  }
  raster.Set(0, 0, display::ColourIndex{15});
}

using Make = std::unique_ptr<Presenter> (*)(SDL_Window*);

// Both pictures of one way: the whole raster, then after the changes.
std::pair<Capture, Capture> PresentBothPictures(Make make, int width, int height, Aspect aspect,
                                                std::string& description) {
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  EXPECT_NE(window, nullptr) << SDL_GetError();
  std::unique_ptr<Presenter> presenter = make(window);
  EXPECT_NE(presenter, nullptr) << SDL_GetError();
  if (presenter == nullptr) return {};
  description = presenter->Describe();
  SDL_ShowWindow(window);
  WaitForExpose();
  auto raster = std::make_unique<display::Raster>();
  Paint(*raster, 7);
  presenter->Present(*raster, aspect, true);
  Capture whole = CaptureWindow(window);
  Change(*raster, 8);
  presenter->Present(*raster, aspect, false);
  Capture changed = CaptureWindow(window);
  presenter.reset();
  SDL_DestroyWindow(window);
  return {whole, changed};
}

// How many pixels differ, where the first is, and by how much a channel differs at most.
struct Difference {
  int pixels = 0;
  int most = 0;
  std::string first;
};

Difference Compare(const Capture& a, const Capture& b) {
  Difference difference;
  if (a.width != b.width || a.height != b.height) {
    difference.pixels = -1;
    difference.first = "sizes differ";
    return difference;
  }
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    if (a.rgb[i] == b.rgb[i]) continue;
    if (difference.pixels++ == 0) {
      difference.first = "(" + std::to_string(i % static_cast<std::size_t>(a.width)) + ", " +
                         std::to_string(i / static_cast<std::size_t>(a.width)) + ")";
    }
    for (int shift = 0; shift < 24; shift += 8) {
      const int x = static_cast<int>((a.rgb[i] >> shift) & 0xFF);
      const int y = static_cast<int>((b.rgb[i] >> shift) & 0xFF);
      difference.most = std::max(difference.most, std::abs(x - y));
    }
  }
  return difference;
}

class PresenterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
};

// At the default windows (whole multiples of 640 x 480), full screen on 1280 x 1024 and 1920 x
// 1080, exact multiples and sizes whose texel positions lie well away from halves of 1/256, the two
// ways agree pixel for pixel. At other sizes the renderer's own single-precision arithmetic
// rounds a position lying within about 1e-7 of a half the other way now and then: a channel
// there differs by 1 for each direction so rounded.
TEST_F(PresenterTest, SoftwareMatchesTheRendererPixelForPixel) {
  struct Size {
    int width;
    int height;
    bool same;  // pixel for pixel at both shapes; otherwise a channel differs by at most 2
  };
  const Size sizes[] = {{640, 480, true},    {1280, 960, true},  {1920, 1440, true},
                        {1280, 1024, true},  {1280, 700, false}, {500, 300, true},
                        {1000, 750, false},  {800, 1000, false}, {933, 700, false},
                        {1711, 1283, false}, {1920, 1080, true}, {1366, 768, false}};
  for (const Size size : sizes) {
    for (const Aspect aspect : {Aspect::kFourByThree, Aspect::kSquarePixels}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                   (aspect == Aspect::kFourByThree ? " 4:3" : " square"));
      std::string renderer;
      std::string software;
      const auto [rendererWhole, rendererChanged] =
          PresentBothPictures(MakeRendererPresenter, size.width, size.height, aspect, renderer);
      const auto [softwareWhole, softwareChanged] =
          PresentBothPictures(MakeSurfacePresenter, size.width, size.height, aspect, software);
      ASSERT_EQ(software, "software");
      ASSERT_NE(renderer, "software");
      ASSERT_EQ(rendererWhole.width, size.width);
      for (const auto& [name, a, b] : {std::tuple{"whole", &rendererWhole, &softwareWhole},
                                       std::tuple{"changed", &rendererChanged, &softwareChanged}}) {
        const Difference difference = Compare(*a, *b);
        if (size.same) {
          EXPECT_EQ(difference.pixels, 0)
              << name << ", first at " << difference.first << ", " << renderer;
        } else {
          EXPECT_GE(difference.pixels, 0) << name;
          EXPECT_LE(difference.most, 2) << name << ", first at " << difference.first;
          EXPECT_LT(difference.pixels, size.width * size.height / 50) << name;
        }
      }
      EXPECT_NE(Compare(softwareWhole, softwareChanged).pixels, 0);
    }
  }
}

}  // namespace
}  // namespace morvane::host
