// The software way: the picture scaled here into the window's surface, and only the rectangle
// that changed sent to the display.
#include <array>
#include <cstdint>

#include "display/palette.h"
#include "display/shown_picture.h"
#include "host/sdl/presenter.h"
#include "host/view/sharp_scaler.h"

namespace morvane::host {
namespace {

// The scaler writes whole 32-bit pixels, so a surface must have four bytes per pixel, eight full
// bits per channel (a loss of 0) and rows that are a whole number of pixels apart. A 16-bit 5-6-5
// surface fails: its red loses 3 bits.
bool Drawable(const SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  return format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
         format->Bloss == 0 && surface->pitch % 4 == 0;
}

class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  void Present(const display::Raster& raster, Aspect aspect, bool all) override;
  std::string Describe() const override { return "software"; }

 private:
  void Prepare(SDL_Surface* surface, Aspect aspect);

  SDL_Window* window_;
  const SDL_Surface* surface_ = nullptr;  // the window surface drawn in last
  int surfaceW_ = 0;
  int surfaceH_ = 0;
  Aspect aspect_ = Aspect::kFourByThree;
  Layout layout_{};
  SharpScaler scaler_;
  std::array<std::uint32_t, 16> colours_{};  // in the surface's format
  display::ShownPicture shown_;
};

// Recomputes everything that depends on the surface or the aspect. The black fill clears the
// borders and wipes the old picture too, so the caller must then draw the whole picture and send
// the whole window.
void SurfacePresenter::Prepare(SDL_Surface* surface, Aspect aspect) {
  surface_ = surface;
  surfaceW_ = surface->w;
  surfaceH_ = surface->h;
  aspect_ = aspect;
  layout_ = ComputeLayout(surface->w, surface->h, aspect);
  scaler_.Configure(layout_);
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    const std::uint32_t argb = display::PaletteArgb(static_cast<display::ColourIndex>(i));
    // The casts keep the low byte of each shift: 0xAA5500 gives 0xAA, 0x55 and 0x00.
    colours_[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(argb >> 16),
                             static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb));
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

void SurfacePresenter::Present(const display::Raster& raster, Aspect aspect, bool all) {
  // A new surface after a resize, and one that has gone: SDL makes them on asking.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // Returns before shown_ is asked for changes, so they are not taken for a picture that was never
  // drawn.
  if (surface == nullptr || !Drawable(surface)) return;
  // surface_ is only compared, never followed, as SDL may have freed it. A new surface can get the
  // old one's address, so the size is compared as well.
  const bool fresh = all || surface != surface_ || surface->w != surfaceW_ ||
                     surface->h != surfaceH_ || aspect != aspect_;
  if (fresh) Prepare(surface, aspect);
  const display::PixelRect changed = fresh ? shown_.TakeAll(raster) : shown_.TakeChanges(raster);
  const OutputRect area = scaler_.Affected(changed);
  if (area.w == 0 || area.h == 0) {
    // With nothing to draw, the black fill still has to reach the window.
    if (fresh) SDL_UpdateWindowSurface(window_);
    return;
  }
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  // The row offset is counted in bytes, because the pitch may exceed the row's pixels; the column
  // is added after the cast, in pixels.
  auto* picture = reinterpret_cast<std::uint32_t*>(
                      pixels + static_cast<std::ptrdiff_t>(layout_.picture.y) * surface->pitch) +
                  layout_.picture.x;
  scaler_.Draw(shown_, colours_, area, picture, surface->pitch / 4);
  if (fresh) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  // The area is relative to the picture, so the picture's place in the window is added.
  const SDL_Rect sent{layout_.picture.x + area.x, layout_.picture.y + area.y, area.w, area.h};
  SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
}

}  // namespace

// Null when the window offers no surface the scaler can draw in. Present checks again, since the
// surface may be replaced later.
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || !Drawable(surface)) return nullptr;
  return std::make_unique<SurfacePresenter>(window);
}

}  // namespace morvane::host
