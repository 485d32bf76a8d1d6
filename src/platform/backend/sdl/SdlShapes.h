#pragma once
// Shapes the renderer has no call for: rounded, rotated and outlined
// rectangles, and radially filled sprites, all as triangle lists.
#include <SDL2/SDL.h>

#include "platform/Backend.h"

namespace gk::sdl {

SDL_Color ToSdl(Color c);
SDL_BlendMode ToSdl(BlendMode b);

// `scale` is output pixels per logical pixel: edges get a one-pixel soft fringe.
void DrawRectShape(SDL_Renderer* r, const DrawRect& d, float scale);

struct RadialFill {
  float cx, cy, w, h, rotationDeg;
  bool flipX, flipY;
  float amount;
  int origin;  // 0 bottom, 1 right, 2 top, 3 left
  bool clockwise;
  SDL_Color tint;
};
void DrawRadial(SDL_Renderer* r, SDL_Texture* tex, const RadialFill& f);

}  // namespace gk::sdl
