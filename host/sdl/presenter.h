// How the window shows the raster. Two ways give the same pixels: the renderer's (its textures,
// scaled by the GPU), and the software one (the picture scaled here into the window's own surface,
// and only what changed sent to the display), for renderers that are software themselves.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "display/surface.h"
#include "host/view/layout.h"

namespace morvane::host {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows what changed in the raster since the last call; everything when `all`.
  virtual void Present(const display::Raster& raster, Aspect aspect, bool all) = 0;
  // "renderer (NAME)" or "software".
  virtual std::string Describe() const = 0;
  // Whether its renderer draws in software: SDL's own software renderer, or OpenGL on a software
  // rasteriser (Mesa's llvmpipe, softpipe or swrast).
  virtual bool RendersInSoftware() const { return false; }
};

// The renderer's way on `window`; null, with SDL's error set, when it cannot be made.
std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window);
// The software way on `window`, which no renderer has touched; null when its surface cannot be
// drawn in (not 8 bits a channel in 32-bit pixels).
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window);

}  // namespace morvane::host
