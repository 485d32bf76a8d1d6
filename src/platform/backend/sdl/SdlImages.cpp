/*
 * Turns sprite files into pictures ready to draw, at the pixel size asked for. Get first finds the
 * file's entry in _sources through Load, which reads each file once and keeps the outcome,
 * failures included. Anything but SVG is decoded there and drawn from that single picture. An SVG
 * gets one raster per size, taken from the disk cache or rasterised, passed through Make and then
 * linked into both _lru and its source's list. Evict parks old pixels in _dead, so BeginFrame has
 * to run once per frame to free them and to renew the raster budget.
 */
#include "platform/backend/sdl/SdlImages.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/Log.h"
#include "platform/backend/sdl/RasterCache.h"

namespace gk::sdl {

namespace {

// Ignores case, so "A.SVG" ends with ".svg". The length test comes first: for a shorter string the
// subtraction would point before its start.
bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = SDL_strlen(suffix);
  return s.size() >= n && SDL_strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// SDL_image keeps no frame pointers, so a sanitizer's stack skips from its
// allocation straight to the frame above its caller. This extra frame makes
// that frame LoadSvg, which tests/reliability/lsan.supp names for the
// library's known leak.
[[gnu::noinline]] SDL_Surface* ReadSvgStream(SDL_RWops* rw, int w, int h) {
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);  // does not close the stream
  asm volatile("" ::: "memory");                   // no tail call: keep this frame
  return s;
}

// The stream reads straight out of `bytes` without a copy, so the string has to outlive the call.
// A null result means failure, with the reason in IMG_GetError.
[[gnu::noinline]] SDL_Surface* LoadSvg(const std::string& bytes, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = ReadSvgStream(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

// Built on first use and shared by every ImageCache. SDL_image's version is packed into one number
// handed to the cache: 2.6.3 becomes 0x020603.
const RasterCache& DiskRasters() {
  static const RasterCache cache = [] {
    const SDL_version* v = IMG_Linked_Version();
    return RasterCache(RasterCache::DefaultDir(),
                       uint32_t(v->major) << 16 | uint32_t(v->minor) << 8 | v->patch);
  }();
  return cache;
}

// What the cached pixels are: the drawing's own forms, so a hit converts nothing.
constexpr uint32_t kStraightArgb = 1, kPremultipliedArgb = 2;

}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::string spritesDir, Storage storage)
    : _renderer(renderer), _dir(std::move(spritesDir)), _storage(storage) {}

// Pixels has no destructor, so each place that can hold one is freed by hand: live rasters,
// decoded sources and both lists of evicted ones. The renderer must still exist here, because SDL
// destroys a renderer's textures along with it.
ImageCache::~ImageCache() {
  for (Raster& r : _lru) r.px.Free();
  for (auto& [path, s] : _sources) s.px.Free();
  for (Pixels& p : _dead) p.Free();
  for (Pixels& p : _deadBefore) p.Free();
}

// The pointers are cleared so that a second call does nothing; SDL_FreeSurface accepts null.
void ImageCache::Pixels::Free() {
  if (texture) SDL_DestroyTexture(texture);
  SDL_FreeSurface(pixels);
  texture = nullptr;
  pixels = nullptr;
  premultiplied = {};
  soft = {};
}

// Consumes `s` on every path, so callers must read what they need from it beforehand. Soft storage
// ends with a premultiplied vector, the others with a texture, and TextureAndPixels also keeps the
// surface for the life of `out`.
bool ImageCache::Make(SDL_Surface* s, Pixels& out, std::vector<uint32_t>* straight) {
  // The frame's own format: the software renderer then blends without
  // swizzling every pixel.
  SDL_Surface* argb = s;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return false;
  }
  out.w = argb->w;
  out.h = argb->h;
  // Copied row by row because a surface's pitch may be larger than width * 4, while the vector is
  // packed tightly.
  if (straight) {
    straight->resize(size_t(out.w) * size_t(out.h));
    for (int y = 0; y < out.h; ++y)
      std::memcpy(&(*straight)[size_t(y) * size_t(out.w)],
                  static_cast<const Uint8*>(argb->pixels) + y * argb->pitch, size_t(out.w) * 4);
  }
  if (_storage == Storage::Soft) {
    out.opaque = soft::Premultiply(static_cast<const uint32_t*>(argb->pixels), argb->pitch / 4, argb->w,
                                   argb->h, out.premultiplied, &out.soft.ink);
    SDL_FreeSurface(argb);
    // The ink rectangle was filled in by Premultiply; it is read into the new value before the old
    // one is overwritten.
    out.soft = {out.premultiplied.data(), out.w, out.h, out.w, out.opaque, out.soft.ink};
    return !out.premultiplied.empty();
  }
  // Assumes opaque and stops at the first pixel whose alpha is below 255.
  out.opaque = true;
  for (int y = 0; y < argb->h && out.opaque; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w && out.opaque; ++x) out.opaque = (row[x] >> 24) == 0xFF;
  }
  out.texture = SDL_CreateTextureFromSurface(_renderer, argb);
  if (out.texture) {
    SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
  }
  // The surface is kept only when the texture exists, so a failed Make leaves no surface behind in
  // `out`.
  if (out.texture && _storage == Storage::TextureAndPixels) {
    out.pixels = argb;
  } else {
    SDL_FreeSurface(argb);
    out.pixels = nullptr;
  }
  return out.texture != nullptr;
}

// width="…" and height="…" of the root <svg> element, in pixels; false when
// either is missing or not a plain number (e.g. a percentage).
static bool DeclaredSvgSize(const std::string& text, int& w, int& h) {
  size_t start = text.find("<svg");
  if (start == std::string::npos) return false;
  size_t end = text.find('>', start);
  if (end == std::string::npos) return false;
  std::string_view tag(text.data() + start, end - start);
  // Accepts spaces around the equals sign and either kind of quote, and drops a trailing "px":
  // width = '48px' gives 48. For "50%" strtod stops at the percent sign, so the attribute is
  // refused and Load measures the picture by rasterising it.
  auto attr = [&](std::string_view name, int& out) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
      // Whole attribute names only: "stroke-width" must not match "width".
      if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
      size_t q = at + name.size();
      while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
      if (q >= tag.size() || tag[q] != '=') continue;
      ++q;
      while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
      if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
      char quote = tag[q++];
      size_t close = tag.find(quote, q);
      if (close == std::string_view::npos) return false;
      std::string value(tag.substr(q, close - q));
      if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0) value.resize(value.size() - 2);
      char* rest = nullptr;
      double v = std::strtod(value.c_str(), &rest);
      // Written as !(v > 0) so that NaN is refused too. The upper bound keeps the rounded value
      // within an int.
      if (rest == value.c_str() || *rest != '\0' || !(v > 0) || v > 1e6) return false;
      out = static_cast<int>(std::lround(v));
      // A size such as 0.4 passes the test above but rounds to 0, which is refused here.
      return out > 0;
    }
    return false;
  };
  return attr("width", w) && attr("height", h);
}

ImageCache::Source& ImageCache::Load(const std::string& path) {
  auto it = _sources.find(path);
  if (it != _sources.end()) return it->second;
  // The entry is made before the file is read, with ok still false. Each early return therefore
  // leaves a remembered failure, and the file is neither opened nor logged again. The reference
  // stays valid because unordered_map never moves its elements.
  Source& src = _sources[path];
  const std::string file = _dir + "/" + path;
  src.svg = EndsWith(path, ".svg");
  if (src.svg) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      Log::Error("[Backend] Missing image " + file + ".");
      return src;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    src.bytes = ss.str();
    // Checked first: the loader leaks a little on input that is no SVG at all.
    if (src.bytes.find("<svg") == std::string::npos) {
      Log::Error("[Backend] Cannot read SVG image " + file + ": no <svg> element.");
      src.bytes.clear();
      return src;
    }
    // The declared size is read from the root element: rasterising a full-screen
    // background just to learn its size made start-up slow.
    if (DeclaredSvgSize(src.bytes, src.w, src.h)) {
      src.ok = true;
      return src;
    }
    // Rasterising at 0 x 0 gives the declared size.
    SDL_Surface* s = LoadSvg(src.bytes, 0, 0);
    if (!s || s->w <= 0 || s->h <= 0) {
      Log::Error("[Backend] Cannot read SVG image " + file + ": " + (s ? "empty size" : IMG_GetError()));
      if (s) SDL_FreeSurface(s);
      src.bytes.clear();
      return src;
    }
    src.w = s->w;
    src.h = s->h;
    SDL_FreeSurface(s);
    src.ok = true;
    return src;
  }
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) {
    // Opened only to tell a missing file from one that cannot be decoded, for the log.
    std::ifstream probe(file);
    Log::Error(probe ? "[Backend] Cannot read image " + file + ": " + IMG_GetError()
                     : "[Backend] Missing image " + file + ".");
    return src;
  }
  // Read before Make, which consumes the surface.
  src.w = s->w;
  src.h = s->h;
  src.key = path;
  if (!Make(s, src.px)) {
    Log::Error("[Backend] Cannot make a texture of " + file + ": " + SDL_GetError());
    return src;
  }
  src.ok = true;
  return src;
}

// _byId points at entries of _sources, which stay put when the map rehashes. The table grows on
// demand: id 7 with three slots resizes it to eight, with the gaps null. Failed sources are kept
// here as well.
ImageCache::Source& ImageCache::Load(const AssetPath& path) {
  const size_t id = path.id();
  if (id < _byId.size() && _byId[id]) return *_byId[id];
  Source& src = Load(path.str());
  if (id >= _byId.size()) _byId.resize(id + 1, nullptr);
  _byId[id] = &src;
  return src;
}

Vec2 ImageCache::NativeSize(const std::string& path) {
  const Source& s = Load(path);
  return s.ok ? Vec2{static_cast<float>(s.w), static_cast<float>(s.h)} : Vec2{};
}

// Marks the raster as most recent. splice relinks the list node without moving it, so the
// iterators held in Source::rasters and the key pointer in the returned Image stay valid.
Image ImageCache::Use(RasterIt it) {
  _lru.splice(_lru.begin(), _lru, it);
  return Of(it->key, it->px);
}

// Frames in a row (this one included) that w x h has been asked for.
int ImageCache::Streak(Source& src, int w, int h) {
  // Asked for in frames 10, 11 and 12, a size returns 1, 2 and 3; asked again within frame 12 it
  // still returns 3. If it skips frame 13, frame 14 starts again at 1.
  Want* found = nullptr;
  for (size_t i = 0; i < src.wants.size();) {
    Want& x = src.wants[i];
    if (x.w == w && x.h == h) {
      found = &x;
      ++i;
    } else if (x.lastFrame < _frame - 1) {  // the run is broken: forget it
      // The last entry fills the gap and `i` stays, so that entry is examined next. `found` sits
      // at a lower index and is not disturbed.
      x = src.wants.back();
      src.wants.pop_back();
    } else {
      ++i;
    }
  }
  if (!found) {
    src.wants.push_back({w, h, _frame, 1});
    return 1;
  }
  // Both tests need the previous lastFrame, so it is updated after them.
  if (found->lastFrame == _frame - 1) ++found->streak;
  if (found->lastFrame < _frame - 1) found->streak = 1;
  found->lastFrame = _frame;
  return found->streak;
}

// The form number goes into the lookup, so soft storage asks for premultiplied pixels and the
// others for straight ones. Soft pixels are used as loaded; the others go through a surface and
// Make, like a fresh raster.
bool ImageCache::FromDisk(const std::string& svg, int w, int h, Pixels& out) {
  const bool soft = _storage == Storage::Soft;
  CachedRaster c;
  if (!DiskRasters().Load(svg, w, h, soft ? kPremultipliedArgb : kStraightArgb, c)) return false;
  if (soft) {
    out.w = c.w;
    out.h = c.h;
    out.opaque = c.opaque;
    out.premultiplied = std::move(c.pixels);
    out.soft = {out.premultiplied.data(), c.w, c.h, c.w, c.opaque, {c.ink[0], c.ink[1], c.ink[2], c.ink[3]}};
    return true;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  for (int y = 0; y < c.h; ++y)
    std::memcpy(static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch),
                &c.pixels[size_t(y) * size_t(c.w)], size_t(c.w) * 4);
  if (Make(s, out)) return true;
  out.Free();
  return false;
}

// The soft pixels are copied because the raster still draws from them; the straight ones exist
// only for this call and are moved.
void ImageCache::ToDisk(const std::string& svg, int w, int h, const Pixels& px,
                        std::vector<uint32_t> straight) {
  CachedRaster c;
  c.w = px.w;
  c.h = px.h;
  c.opaque = px.opaque;
  if (_storage == Storage::Soft) {
    const soft::IRect& ink = px.soft.ink;
    c.ink[0] = ink.x0, c.ink[1] = ink.y0, c.ink[2] = ink.x1, c.ink[3] = ink.y1;
    c.pixels = px.premultiplied;
  } else {
    c.pixels = std::move(straight);
  }
  DiskRasters().Store(svg, w, h, _storage == Storage::Soft ? kPremultipliedArgb : kStraightArgb, c);
}

// Looks for an exact size first, then for a near one that may stand in, and only then makes a new
// raster. Images that are not SVG ignore w and h, as the drawing scales them.
Image ImageCache::Get(const AssetPath& path, int w, int h) {
  Source& src = Load(path);
  if (!src.ok) return {};
  if (!src.svg) return Of(src.key, src.px);
  // At least 1, so the ratios below never divide by zero.
  w = std::clamp(w, 1, kMaxRasterSide);
  h = std::clamp(h, 1, kMaxRasterSide);
  // No two rasters of a source share a size, so an exact one wins outright.
  for (const Source::Made& m : src.rasters)
    if (m.wantW == w && m.wantH == h) return Use(m.it);
  RasterIt best = _lru.end();
  double bestRatio = 0;
  // The worse of the two sides counts: a raster made for 80x50 against a wanted 100x50 gives 1.25.
  // The strict comparison keeps the earliest made on a tie.
  for (const Source::Made& m : src.rasters) {
    const double rx = double(std::max(m.wantW, w)) / std::min(m.wantW, w);
    const double ry = double(std::max(m.wantH, h)) / std::min(m.wantH, h);
    const double ratio = std::max(rx, ry);
    if (best == _lru.end() || ratio < bestRatio) {
      best = m.it;
      bestRatio = ratio;
    }
  }
  const bool spent = _rastersThisFrame >= rasterBudgetPerFrame();
  if (best != _lru.end()) {
    // A spent budget only matters when there is something to borrow: the first raster of a source
    // is made regardless, or the sprite would not appear.
    bool standIn = spent;
    if (_storage == Storage::Soft) {
      // The slack serves small sprites: 4 pixels against 6 is a ratio of 1.5, yet only 2 pixels
      // apart. Streak runs only for close sizes; the first two frames in a row borrow and the
      // third makes the size itself.
      const bool close = bestRatio <= kStandInRatio || (std::abs(best->wantW - w) <= kStandInSlack &&
                                                        std::abs(best->wantH - h) <= kStandInSlack);
      if (close && Streak(src, w, h) < kSteadyFrames) standIn = true;
    }
    if (standIn) return Use(best);
  }
  ++_rastersThisFrame;
  // The loader keeps the aspect ratio and fits inside the box; ask for the box
  // the image covers so neither side comes out short of the quad.
  const double scale = std::max(double(w) / src.w, double(h) / src.h);
  const int rw = std::max(1, static_cast<int>(std::lround(src.w * scale)));
  const int rh = std::max(1, static_cast<int>(std::lround(src.h * scale)));
  Raster r;
  // Looked up by the covering size rather than the box, so different boxes that lead to the same
  // raster share one disk entry.
  if (!FromDisk(src.bytes, rw, rh, r.px)) {
    SDL_Surface* s = LoadSvg(src.bytes, rw, rh);
    if (!s) {
      Log::Error("[Backend] Cannot rasterise " + _dir + "/" + path.str() + ": " + IMG_GetError());
      return {};
    }
    std::vector<uint32_t> straight;
    const bool store = DiskRasters().enabled();
    if (!Make(s, r.px, store && _storage != Storage::Soft ? &straight : nullptr)) {
      Log::Error("[Backend] Cannot make a texture of " + _dir + "/" + path.str() + ": " + SDL_GetError());
      r.px.Free();
      return {};
    }
    if (store) ToDisk(src.bytes, rw, rh, r.px, std::move(straight));
  }
  r.key = path.str() + '\n' + std::to_string(w) + 'x' + std::to_string(h);
  r.path = path;
  r.wantW = w;
  r.wantH = h;
  // Four bytes per pixel for each form held: with a texture and its pixel copy, 64x64 counts as
  // 32768 bytes.
  r.bytes = size_t(r.px.w) * size_t(r.px.h) * (_storage == Storage::TextureAndPixels ? 8 : 4);
  _bytes += r.bytes;
  // The order matters: the source's list needs the node's iterator, and Evict spares the front, so
  // the new raster has to be there before it runs.
  _lru.push_front(std::move(r));
  src.rasters.push_back({w, h, _lru.begin()});
  Evict();
  return Of(_lru.front().key, _lru.front().px);
}

void ImageCache::Evict() {
  // Never evict the raster just made (front): it is about to be drawn.
  while (_bytes > kByteCap && _lru.size() > 1) {
    Raster& r = _lru.back();
    _bytes -= r.bytes;
    // Moving a vector keeps its buffer, so soft pixel pointers stay good. The raw texture and
    // surface pointers are merely copied, so only the parked Pixels may be freed, not the one left
    // in the list.
    _dead.push_back(std::move(r.px));
    Source& src = _sources[r.path];
    // Must come before pop_back: the comparison follows the iterators, and this one would dangle
    // once its node is gone.
    std::erase_if(src.rasters, [&](const Source::Made& m) { return &*m.it == &r; });
    _lru.pop_back();
  }
}

}  // namespace gk::sdl
