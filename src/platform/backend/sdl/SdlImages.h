#pragma once
// Sprite images. SVG is rasterised at the size it is drawn (whole pixels)
// and kept per (path, w, h) in a byte-capped LRU; PNG is decoded once.
// Headless frames are drawn by our own rasteriser, which scales: a sprite
// whose size animates borrows a raster of a near size, and gets its own once
// it holds still.
#include <SDL2/SDL.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/Math.h"
#include "platform/backend/soft/SoftRaster.h"

namespace gk::sdl {

struct Image {
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;      // ARGB8888 copy (Storage::TextureAndPixels)
  const soft::Image* soft = nullptr;  // premultiplied (Storage::Soft)
  const std::string* key = nullptr;   // unique per image and raster size
  bool opaque = false;                // no transparent pixel: may be copied without blending
  explicit operator bool() const { return texture != nullptr || soft != nullptr; }
};

enum class Storage : uint8_t {
  Texture,           // accelerated window
  TextureAndPixels,  // software window: variants are made from the pixels
  Soft,              // headless: our rasteriser, no SDL texture at all
};

class ImageCache {
 public:
  // `renderer` may be null with Storage::Soft.
  ImageCache(SDL_Renderer* renderer, std::string spritesDir, Storage storage);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The image to draw `path` into a w x h pixel quad; empty when the image is
  // missing or broken (logged once per path).
  Image Get(const AssetPath& path, int w, int h);
  Vec2 NativeSize(const std::string& path);
  // New frame: a fresh budget of rasterisations. What was evicted while the
  // frame before last was recorded goes now: that frame may have been drawn
  // while the last one was recorded, and is done by now.
  void BeginFrame() {
    for (Pixels& p : _deadBefore) p.Free();
    _deadBefore.clear();
    std::swap(_dead, _deadBefore);
    _rastersThisFrame = 0;
    ++_frame;
  }
  size_t rasterCount() const { return _lru.size(); }

  // A sprite whose size animates would rasterise every frame; past this many
  // new rasters in one frame the nearest cached size is stretched instead.
  int rasterBudgetPerFrame() const { return _storage == Storage::Soft ? 4 : 48; }
  // Soft storage: a cached raster this close in size stands in for a missing
  // one (ratio per side, or a couple of pixels for tiny sprites)...
  static constexpr double kStandInRatio = 1.25;
  static constexpr int kStandInSlack = 2;
  // ... until the same size has been asked for this many frames in a row.
  static constexpr int kSteadyFrames = 3;
  static constexpr size_t kByteCap = size_t{128} << 20;
  static constexpr int kMaxRasterSide = 4096;

 private:
  struct Pixels {  // one decoded picture in the forms the storage asks for
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
    std::vector<uint32_t> premultiplied;
    soft::Image soft;
    bool opaque = false;
    int w = 0, h = 0;
    void Free();
  };
  struct Raster {
    std::string key;
    std::string path;
    int wantW = 0, wantH = 0;  // the size asked for; the raster covers it
    Pixels px;
    size_t bytes = 0;
  };
  using RasterIt = std::list<Raster>::iterator;
  struct Want {  // a size asked for but drawn from a stand-in
    int w, h;
    long lastFrame;
    int streak;
  };
  struct Source {
    bool ok = false;
    bool svg = false;
    std::string bytes;  // SVG text, parsed again per raster size
    std::string key;    // PNG
    Pixels px;          // PNG
    int w = 0, h = 0;   // native size
    // In the order made (the nearest stand-in is the first of its ratio),
    // with the size asked for beside each: finding one reads this list only.
    struct Made {
      int wantW, wantH;
      RasterIt it;
    };
    std::vector<Made> rasters;
    std::vector<Want> wants;
  };
  Source& Load(const std::string& path);
  // The same through the path's id: no hashing per drawn sprite.
  Source& Load(const AssetPath& path);
  // Takes ownership of s. `straight`, when given, gets its ARGB8888 pixels.
  bool Make(SDL_Surface* s, Pixels& out, std::vector<uint32_t>* straight = nullptr);
  // A raster of the SVG `svg` asked for at w x h, from the disk cache when it
  // holds a sound one.
  bool FromDisk(const std::string& svg, int w, int h, Pixels& out);
  // Stores a raster just made. `straight`: its pixels before premultiplying
  // (soft storage stores what it draws instead).
  void ToDisk(const std::string& svg, int w, int h, const Pixels& px, std::vector<uint32_t> straight);
  Image Of(const std::string& key, const Pixels& px) const {
    return {px.texture, px.pixels, px.premultiplied.empty() ? nullptr : &px.soft, &key, px.opaque};
  }
  Image Use(RasterIt it);
  int Streak(Source& src, int w, int h);
  void Evict();

  SDL_Renderer* _renderer;
  std::string _dir;
  Storage _storage;
  std::unordered_map<std::string, Source> _sources;
  std::vector<Source*> _byId;  // AssetPath::id() -> entry of _sources, once loaded
  std::list<Raster> _lru;      // most recent first
  // Evicted while this frame and the one before were recorded: drawing
  // recorded for later may still read them.
  std::vector<Pixels> _dead, _deadBefore;
  size_t _bytes = 0;
  int _rastersThisFrame = 0;
  long _frame = 0;
};

}  // namespace gk::sdl
