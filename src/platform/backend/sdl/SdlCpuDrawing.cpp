// Apart from the backend: X11's headers define names (None, Color) it uses.
#include "platform/backend/sdl/SdlCpuDrawing.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <initializer_list>

namespace gk::sdl {

bool DrawOnTheCpu(SDL_Window* window) {
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver)
    return SDL_strcasecmp(driver, "software") == 0;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  // SDL has loaded libX11 already; looking the call up keeps it off our link line.
  using Query = int (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "XQueryExtension"));
  if (!query) return false;
  int op = 0, event = 0, error = 0;
  for (const char* direct : {"DRI3", "DRI2", "NV-GLX"})
    if (query(wm.info.x11.display, direct, &op, &event, &error)) return false;
  return true;
}

}  // namespace gk::sdl
