/*
 * Turns the page's decoded images into premultiplied pixel buffers near the size each sprite is
 * drawn at, and keeps them for reuse. Get looks for the exact size first, then may lend a raster
 * of another size while the wanted one keeps changing or the frame's budget is spent, and only
 * then has the browser draw a new one. The rasters sit in one list, latest used first, and each
 * source holds iterators into it. Evict trims that list from the back, so both sides must change
 * together.
 */
#include "platform/backend/web/WebImages.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

// The page keeps every sprite decoded in Module.gkImages (path -> image).
EM_JS(int, gk_image_width, (const char* path), {
  const img = Module.gkImages && Module.gkImages.get(UTF8ToString(path));
  return img ? img.naturalWidth : 0;
});
EM_JS(int, gk_image_height, (const char* path), {
  const img = Module.gkImages && Module.gkImages.get(UTF8ToString(path));
  return img ? img.naturalHeight : 0;
});
// Draws the image scaled to w x h and copies its straight RGBA pixels to `out`.
EM_JS(int, gk_image_raster, (const char* path, int w, int h, uint8_t* out), {
  const img = Module.gkImages && Module.gkImages.get(UTF8ToString(path));
  if (!img) return 0;
  let c = Module.gkScratch;
  if (!c) {
    // One scratch canvas serves every image and only grows, hence the clearing of the used corner
    // before each drawing.
    c = Module.gkScratch = document.createElement('canvas');
    Module.gkScratchCtx = c.getContext('2d', {willReadFrequently : true});
  }
  if (c.width < w) c.width = w;
  if (c.height < h) c.height = h;
  const ctx = Module.gkScratchCtx;
  ctx.clearRect(0, 0, w, h);
  ctx.drawImage(img, 0, 0, w, h);
  HEAPU8.set(ctx.getImageData(0, 0, w, h).data, out);
  return 1;
});

namespace gk::web {

ImageCache::Source& ImageCache::Load(const std::string& path) {
  auto it = _sources.find(path);
  if (it != _sources.end()) return it->second;
  // The entry is made before the check, so a missing image is remembered as such and logged once.
  Source& src = _sources[path];
  const std::string file = _dir + "/" + path;
  src.w = gk_image_width(file.c_str());
  src.h = gk_image_height(file.c_str());
  src.ok = src.w > 0 && src.h > 0;
  if (!src.ok) Log::Error("[Backend] Missing image " + file + ".");
  return src;
}

Vec2 ImageCache::NativeSize(const std::string& path) {
  const Source& s = Load(path);
  return s.ok ? Vec2{float(s.w), float(s.h)} : Vec2{};
}

// Splicing moves the node itself, so the iterators held by the sources stay valid.
const soft::Image* ImageCache::Use(RasterIt it) {
  _lru.splice(_lru.begin(), _lru, it);
  return &it->image;
}

const soft::Image* ImageCache::Get(const AssetPath& path, int w, int h) {
  Source& src = Load(path.str());
  if (!src.ok) return nullptr;
  w = std::clamp(w, 1, kMaxRasterSide);
  h = std::clamp(h, 1, kMaxRasterSide);
  for (const Source::Made& m : src.rasters)
    if (m.wantW == w && m.wantH == h) return Use(m.it);
  // Frames in a row that this size has been asked for.
  if (src.streakW == w && src.streakH == h && src.streakFrame >= _frame - 1) {
    // Several requests in one frame count once; frames 10, 11, 12 give 1, 2, 3. A skipped frame or
    // another size starts again at 1.
    if (src.streakFrame == _frame - 1) ++src.streak;
  } else {
    src.streak = 1;
  }
  src.streakW = w, src.streakH = h, src.streakFrame = _frame;
  const Source::Made* best = nullptr;
  double bestRatio = 0;
  for (const Source::Made& m : src.rasters) {
    // The worse of the two axes counts: a raster made for 200x60 against a wanted 100x50 gives 2,
    // not 1.2.
    const double ratio = std::max(double(std::max(m.wantW, w)) / std::min(m.wantW, w),
                                  double(std::max(m.wantH, h)) / std::min(m.wantH, h));
    if (!best || ratio < bestRatio) best = &m, bestRatio = ratio;
  }
  if (best) {
    const bool close = bestRatio <= kStandInRatio || (std::abs(best->wantW - w) <= kStandInSlack &&
                                                      std::abs(best->wantH - h) <= kStandInSlack);
    // Over budget, even a poor match is used. An image with no raster yet skips this test and is
    // always drawn.
    if (_rastersThisFrame >= kRasterBudgetPerFrame || (close && src.streak < kSteadyFrames))
      return Use(best->it);
  }
  ++_rastersThisFrame;
  // The raster covers the quad and keeps the image's shape.
  const double scale = std::max(double(w) / src.w, double(h) / src.h);
  const int rw = std::max(1, int(std::lround(src.w * scale)));
  const int rh = std::max(1, int(std::lround(src.h * scale)));
  std::vector<uint32_t> rgba(size_t(rw) * rh);
  const std::string file = _dir + "/" + path.str();
  if (!gk_image_raster(file.c_str(), rw, rh, reinterpret_cast<uint8_t*>(rgba.data()))) {
    Log::Error("[Backend] Cannot rasterise " + file + ".");
    return nullptr;
  }
  for (uint32_t& p : rgba)  // RGBA bytes to ARGB words
    p = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
  Raster r;
  r.path = path.str();
  r.wantW = w, r.wantH = h;
  const bool opaque = soft::Premultiply(rgba.data(), rw, rw, rh, r.pixels, &r.image.ink);
  r.image = {r.pixels.data(), rw, rh, rw, opaque, r.image.ink};
  _bytes += r.pixels.size() * 4;
  // Moving hands over the vector's buffer, so image.pixels still points at it.
  _lru.push_front(std::move(r));
  src.rasters.push_back({w, h, _lru.begin()});
  Evict();
  return &_lru.front().image;
}

void ImageCache::Evict() {
  while (_bytes > kByteCap && _lru.size() > 1) {
    Raster& r = _lru.back();
    _bytes -= r.pixels.size() * 4;
    // Kept rather than freed, as draws already recorded this frame may point at these pixels. The
    // byte count is taken before, since the move empties the vector.
    _dead.push_back(std::move(r.pixels));
    std::erase_if(_sources[r.path].rasters, [&](const Source::Made& m) { return &*m.it == &r; });
    _lru.pop_back();
  }
}

}  // namespace gk::web
