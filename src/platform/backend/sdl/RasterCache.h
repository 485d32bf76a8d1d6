#pragma once
// Rasterised SVGs (and texts) kept on disk between runs, so a start draws its first frame
// without rasterising every sprite again. An entry holds the pixels in the
// form the drawing code keeps them (so a hit converts nothing) and is keyed by
// the SVG's bytes, the raster's size, that form and the rasteriser's version;
// an entry that is damaged, truncated or made from other bytes is never
// returned (the caller rasterises and stores it again).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gk::sdl {

struct CachedRaster {
  int w = 0, h = 0;  // as rasterised (the size asked for is the key)
  bool opaque = false;
  int32_t ink[4] = {0, 0, 0, 0};  // box of the pixels that are not transparent: x0, y0, x1, y1
  std::vector<uint32_t> pixels;   // w per row, no padding
};

class RasterCache {
 public:
  // `dir` empty: nothing is read or written.
  explicit RasterCache(std::string dir, uint32_t rasteriserVersion = 0)
      : _dir(std::move(dir)), _version(rasteriserVersion) {}
  // $GRIDKEEP_RASTER_CACHE, else $XDG_CACHE_HOME/gridkeep/rasters, else
  // $HOME/.cache/gridkeep/rasters; "off" or no home gives "".
  static std::string DefaultDir();

  bool enabled() const { return !_dir.empty(); }
  // w x h: the size the rasteriser was asked for; `form`: the caller's tag for
  // what the pixels are (an entry comes back only for the same form).
  bool Load(std::string_view svg, int w, int h, uint32_t form, CachedRaster& out) const;
  // Best effort: a cache that cannot be written only costs the next start time.
  void Store(std::string_view svg, int w, int h, uint32_t form, const CachedRaster& r) const;
  std::string PathOf(std::string_view svg, int w, int h, uint32_t form) const;
  // 16 bytes that stand for `bytes` in a source given to Load and Store (two
  // independent 64-bit hashes): a large input such as a font is hashed once.
  static std::string Digest(std::string_view bytes);

 private:
  std::string _dir;
  uint32_t _version;
};

}  // namespace gk::sdl
