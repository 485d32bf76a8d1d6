#pragma once
// Sprite textures. SVG is rasterised at the size it is drawn (whole pixels)
// and kept per (path, w, h) in a byte-capped LRU; PNG is decoded once.
#include <SDL2/SDL.h>

#include <list>
#include <string>
#include <unordered_map>

#include "platform/Math.h"

namespace gk::sdl {

struct Image {
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;     // ARGB8888 copy, kept only when asked (software variants)
  const std::string* key = nullptr;  // unique per image and raster size
  bool opaque = false;               // no transparent pixel: may be copied without blending
  explicit operator bool() const { return texture != nullptr; }
};

class ImageCache {
 public:
  ImageCache(SDL_Renderer* renderer, std::string spritesDir, bool keepPixels);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The image to draw `path` into a w x h pixel quad; empty when the image is
  // missing or broken (logged once per path).
  Image Get(const std::string& path, int w, int h);
  Vec2 NativeSize(const std::string& path);
  // New frame: a fresh budget of rasterisations.
  void BeginFrame() { _rastersThisFrame = 0; }

  // A sprite whose size animates would rasterise every frame; past this many
  // new rasters in one frame the nearest cached size is stretched instead.
  static constexpr int kRasterBudgetPerFrame = 48;
  static constexpr size_t kByteCap = size_t{128} << 20;
  static constexpr int kMaxRasterSide = 4096;

 private:
  struct Source {
    bool ok = false;
    bool svg = false;
    std::string bytes;  // SVG text, parsed again per raster size
    std::string key;    // PNG
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    bool opaque = false;
    int w = 0, h = 0;  // native size
  };
  struct Raster {
    std::string key;
    std::string path;
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    bool opaque = false;
    int w = 0, h = 0;
    size_t bytes = 0;
  };
  Source& Load(const std::string& path);
  bool MakeTexture(SDL_Surface* s, SDL_Texture*& texture, SDL_Surface*& pixels, bool& opaque);
  Image Nearest(const std::string& path, int w, int h);
  void Evict();

  SDL_Renderer* _renderer;
  std::string _dir;
  bool _keepPixels;
  std::unordered_map<std::string, Source> _sources;
  std::list<Raster> _lru;  // most recent first
  std::unordered_map<std::string, std::list<Raster>::iterator> _rasters;
  size_t _bytes = 0;
  int _rastersThisFrame = 0;
};

}  // namespace gk::sdl
