// The renderer's way: the raster in a streaming texture (only the changed rectangle converted and
// uploaded), enlarged with nearest into a target texture, and that drawn linearly to the window.
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "display/palette.h"
#include "display/shown_picture.h"
#include "host/sdl/presenter.h"

namespace morvane::host {
namespace {

// Owns the renderer and both textures, so copying is deleted: two owners would destroy the same
// handles. Present takes the changes into shown_, has Upload convert them into texture_, and asks
// PrepareScaledTarget for the middle texture when the layout is not exact.
class RendererPresenter final : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, SDL_Texture* texture, bool software)
      : renderer_(renderer), texture_(texture), software_(software) {
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;
  ~RendererPresenter() override {
    // Destroying a renderer frees its textures too, so they go first, while their handles still
    // hold.
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  void Present(const display::Raster& raster, Aspect aspect, bool all) override;
  std::string Describe() const override {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    return std::string("renderer (") + (info.name != nullptr ? info.name : "?") + ")";
  }
  bool RendersInSoftware() const override { return software_; }

 private:
  void Upload(const display::PixelRect& rect);
  bool PrepareScaledTarget(const Layout& layout);

  SDL_Renderer* renderer_;
  SDL_Texture* texture_;  // the raster in ARGB8888, nearest
  bool software_;
  SDL_Texture* scaled_ = nullptr;  // the whole-number multiple, linear
  int scaledW_ = 0;
  int scaledH_ = 0;
  display::ShownPicture shown_;
  std::vector<std::uint32_t> converted_;
};

// Converts the rectangle, right and bottom exclusive, into tightly packed pixels. Columns 8 to 24
// and rows 10 to 12 give a width of 16, 32 pixels in converted_ and a pitch of 64 bytes.
void RendererPresenter::Upload(const display::PixelRect& rect) {
  const int width = rect.right - rect.left;
  converted_.resize(static_cast<std::size_t>(width) *
                    static_cast<std::size_t>(rect.bottom - rect.top));
  std::uint32_t* out = converted_.data();
  for (int row = rect.top; row < rect.bottom; ++row) {
    const display::ColourIndex* pixels = shown_.Row(row);
    for (int column = rect.left; column < rect.right; ++column) {
      *out++ = display::PaletteArgb(pixels[column]);
    }
  }
  const SDL_Rect area{rect.left, rect.top, width, rect.bottom - rect.top};
  SDL_UpdateTexture(texture_, &area, converted_.data(), width * 4);
}

// Makes scaled_ fit the layout and keeps it while the size stays the same: at scales of 2 and 2
// the 640 x 350 raster needs 1280 x 700. False tells Present to draw texture_ straight to the
// window.
bool RendererPresenter::PrepareScaledTarget(const Layout& layout) {
  const int w = layout.scaleX * display::kColumns;
  const int h = layout.scaleY * display::kRows;
  if (scaled_ != nullptr && scaledW_ == w && scaledH_ == h) return true;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  // Cleared before the returns below, so that a failure leaves neither a destroyed handle for the
  // destructor nor a size that a later call would match.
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

void RendererPresenter::Present(const display::Raster& raster, Aspect aspect, bool all) {
  const display::PixelRect changed = all ? shown_.TakeAll(raster) : shown_.TakeChanges(raster);
  if (changed.empty()) return;
  // shown_ has already taken these changes, so they must reach texture_ before a failing size
  // query can return; a later call would not bring them again.
  Upload(changed);

  int outputW = 0;
  int outputH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) != 0) return;
  const Layout layout = ComputeLayout(outputW, outputH, aspect);
  const SDL_Rect picture{layout.picture.x, layout.picture.y, layout.picture.w, layout.picture.h};
  const bool twoStep = !layout.exact && PrepareScaledTarget(layout);
  if (twoStep) {
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // Without this return to the window, the clear and the final copy would land in scaled_.
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  // The back buffer is not defined after a present, so the whole window is redrawn even for a
  // small change; the black clear fills what the picture leaves uncovered.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, twoStep ? scaled_ : texture_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

bool SoftwareRasteriser(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view known : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (lower.find(known) != std::string::npos) return true;
  }
  return false;
}

// Asks SDL's flag first, then, for driver names that begin with opengl, the GL renderer string,
// since OpenGL on a software rasteriser does not carry that flag. Whatever cannot be asked counts
// as not software.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  const std::string_view name = info.name != nullptr ? info.name : "";
  if (!name.starts_with("opengl")) return false;
  // The renderer's context is current on this thread.
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const GLubyte* rasteriser = getString(GL_RENDERER);
  return rasteriser != nullptr && SoftwareRasteriser(reinterpret_cast<const char*>(rasteriser));
}

}  // namespace

// The window stays the caller's. The renderer and texture pass to the presenter; when the texture
// fails, the renderer is destroyed here.
std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        display::kColumns, display::kRows);
  if (texture == nullptr) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return std::make_unique<RendererPresenter>(renderer, texture, DrawsInSoftware(renderer));
}

}  // namespace morvane::host
