/*
 * Reports the SDL library versions as one line of text and finds the folder for the game's data.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/Backend.h"
#include "platform/backend/sdl/SdlAudio.h"

namespace gk {

namespace {
// Shows the version compiled against and, when known, the one loaded at run time, as the two can
// differ with shared libraries.
std::string Ver(const char* name, const SDL_version& built, const SDL_version* running) {
  std::string s = std::string(name) + " " + std::to_string(built.major) + "." + std::to_string(built.minor) +
                  "." + std::to_string(built.patch);
  if (running)
    s += " (running " + std::to_string(running->major) + "." + std::to_string(running->minor) + "." +
         std::to_string(running->patch) + ")";
  return s;
}
}  // namespace

std::string PlatformVersionText() {
  SDL_version built, running;
  SDL_VERSION(&built);
  SDL_GetVersion(&running);
  std::string out = Ver("SDL", built, &running);
  SDL_version b;
  SDL_IMAGE_VERSION(&b);
  out += ", " + Ver("SDL_image", b, IMG_Linked_Version());
  SDL_TTF_VERSION(&b);
  out += ", " + Ver("SDL_ttf", b, TTF_Linked_Version());
  SDL_MIXER_VERSION(&b);
  out += ", " + Ver("SDL_mixer", b, sdl::MixerLinkedVersion());
  return out;
}

std::string DefaultDataDir() {
  // SDL creates the folder if needed and returns a string that must be released with SDL_free,
  // hence the copy. Null means failure and gives an empty path.
  char* p = SDL_GetPrefPath("", "gridkeep");
  if (!p) return {};
  std::string s = p;
  SDL_free(p);
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace gk
