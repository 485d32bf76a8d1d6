#pragma once
#include <SDL2/SDL.h>

namespace gk::sdl {

// Whether OpenGL in this window would run on the CPU: an X server offering no
// direct rendering (Xvfb, VNC) leaves only Mesa's software rasteriser, which
// compiles its shaders with LLVM at start-up. Our own rasteriser then draws
// the frame faster, and exactly as headless. SDL_RENDER_DRIVER=software asks
// for it anywhere; any other value keeps SDL's renderer.
bool DrawOnTheCpu(SDL_Window* window);

}  // namespace gk::sdl
