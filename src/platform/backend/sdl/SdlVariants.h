#pragma once
// Software rendering only: SDL's software blitter takes a slow generic path
// for tinted copies and a slower one for rotated copies (temporary surfaces
// every call). Sprites instead get a cached copy already tinted, mirrored and
// turned, drawn with the fast plain blit. Angles are rounded to steps that
// move the image's corners by at most half a pixel (never finer than half a
// degree), so spinning sprites soon find every copy they need made.
#include <SDL2/SDL.h>

#include <list>
#include <string>
#include <unordered_map>

namespace gk::sdl {

struct Variant {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;  // pixels; turned variants are the bounding box of the turned image
};

class VariantCache {
 public:
  explicit VariantCache(SDL_Renderer* renderer) : _renderer(renderer) {}
  ~VariantCache();
  VariantCache(const VariantCache&) = delete;
  VariantCache& operator=(const VariantCache&) = delete;

  // src must be ARGB8888 and is identified by imageKey. halfDegrees in 0..719.
  // nullptr when the frame's budget of new variants is spent: draw it the slow way.
  const Variant* Get(const std::string& imageKey, SDL_Surface* src, SDL_Color tint, bool flipX, bool flipY,
                     int halfDegrees);
  void BeginFrame() { _madeThisFrame = 0; }
  void EndFrame();

  // The angle in half degrees (0..719), rounded to the step of a w x h image.
  static int HalfDegrees(float degrees, int w, int h);
  static constexpr int kBudgetPerFrame = 64;
  static constexpr long kEvictAfterFrames = 120;
  static constexpr size_t kByteCap = size_t{64} << 20;

 private:
  struct Entry {
    std::string key;
    Variant v;
    size_t bytes = 0;
    long lastUsed = 0;
  };
  void Drop(std::list<Entry>::iterator it);
  SDL_Renderer* _renderer;
  std::list<Entry> _lru;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> _entries;
  size_t _bytes = 0;
  long _frame = 0;
  int _madeThisFrame = 0;
};

}  // namespace gk::sdl
