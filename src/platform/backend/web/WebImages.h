#pragma once
// Sprite images for the browser build. The page decodes every sprite file
// before the game starts; an image is rasterised by the browser at the size
// it is drawn (whole pixels), kept per (path, w, h) in a byte-capped LRU as
// premultiplied pixels for our rasteriser. A sprite whose size animates
// borrows a raster of a near size until it holds still, as on the desktop.
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/Math.h"
#include "platform/backend/soft/SoftRaster.h"

namespace gk::web {

class ImageCache {
 public:
  explicit ImageCache(std::string spritesDir) : _dir(std::move(spritesDir)) {}
  // The raster to draw `path` into a w x h pixel quad; nullptr when the image
  // is missing or broken (logged once per path).
  const soft::Image* Get(const AssetPath& path, int w, int h);
  Vec2 NativeSize(const std::string& path);
  void BeginFrame() {
    _dead.clear();
    _rastersThisFrame = 0;
    ++_frame;
  }

  static constexpr int kRasterBudgetPerFrame = 4;
  static constexpr double kStandInRatio = 1.25;
  static constexpr int kStandInSlack = 2;
  static constexpr int kSteadyFrames = 3;
  static constexpr size_t kByteCap = size_t{96} << 20;
  static constexpr int kMaxRasterSide = 4096;

 private:
  struct Raster {
    std::string path;
    int wantW = 0, wantH = 0;
    std::vector<uint32_t> pixels;
    soft::Image image;
  };
  using RasterIt = std::list<Raster>::iterator;
  struct Source {
    bool ok = false;
    int w = 0, h = 0;
    struct Made {
      int wantW, wantH;
      RasterIt it;
    };
    std::vector<Made> rasters;
    int streakW = 0, streakH = 0, streak = 0;
    long streakFrame = -2;
  };
  Source& Load(const std::string& path);
  const soft::Image* Use(RasterIt it);
  void Evict();

  std::string _dir;
  std::unordered_map<std::string, Source> _sources;
  std::list<Raster> _lru;  // most recent first
  // Evicted this frame: drawing recorded earlier in the frame may still read them.
  std::vector<std::vector<uint32_t>> _dead;
  size_t _bytes = 0;
  int _rastersThisFrame = 0;
  long _frame = 0;
};

}  // namespace gk::web
