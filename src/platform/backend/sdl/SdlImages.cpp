#include "platform/backend/sdl/SdlImages.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/Log.h"

namespace gk::sdl {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = SDL_strlen(suffix);
  return s.size() >= n && SDL_strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

SDL_Surface* LoadSvg(const std::string& bytes, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);  // does not close the stream
  SDL_RWclose(rw);
  return s;
}

}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::string spritesDir, bool keepPixels)
    : _renderer(renderer), _dir(std::move(spritesDir)), _keepPixels(keepPixels) {}

ImageCache::~ImageCache() {
  for (Raster& r : _lru) {
    SDL_DestroyTexture(r.texture);
    SDL_FreeSurface(r.pixels);
  }
  for (auto& [path, s] : _sources) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    SDL_FreeSurface(s.pixels);
  }
}

// Takes ownership of s.
bool ImageCache::MakeTexture(SDL_Surface* s, SDL_Texture*& texture, SDL_Surface*& pixels, bool& opaque) {
  // The frame's own format: the software renderer then blends without
  // swizzling every pixel.
  SDL_Surface* argb = s;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return false;
  }
  opaque = true;
  for (int y = 0; y < argb->h && opaque; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
  }
  texture = SDL_CreateTextureFromSurface(_renderer, argb);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  if (texture && _keepPixels) {
    pixels = argb;
  } else {
    SDL_FreeSurface(argb);
    pixels = nullptr;
  }
  return texture != nullptr;
}

// width="…" and height="…" of the root <svg> element, in pixels; false when
// either is missing or not a plain number (e.g. a percentage).
static bool DeclaredSvgSize(const std::string& text, int& w, int& h) {
  size_t start = text.find("<svg");
  if (start == std::string::npos) return false;
  size_t end = text.find('>', start);
  if (end == std::string::npos) return false;
  std::string_view tag(text.data() + start, end - start);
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
      if (rest == value.c_str() || *rest != '\0' || !(v > 0) || v > 1e6) return false;
      out = static_cast<int>(std::lround(v));
      return out > 0;
    }
    return false;
  };
  return attr("width", w) && attr("height", h);
}

ImageCache::Source& ImageCache::Load(const std::string& path) {
  auto it = _sources.find(path);
  if (it != _sources.end()) return it->second;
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
    std::ifstream probe(file);
    Log::Error(probe ? "[Backend] Cannot read image " + file + ": " + IMG_GetError()
                     : "[Backend] Missing image " + file + ".");
    return src;
  }
  src.w = s->w;
  src.h = s->h;
  src.key = path;
  if (!MakeTexture(s, src.texture, src.pixels, src.opaque)) {
    Log::Error("[Backend] Cannot make a texture of " + file + ": " + SDL_GetError());
    return src;
  }
  src.ok = true;
  return src;
}

Vec2 ImageCache::NativeSize(const std::string& path) {
  const Source& s = Load(path);
  return s.ok ? Vec2{static_cast<float>(s.w), static_cast<float>(s.h)} : Vec2{};
}

Image ImageCache::Get(const std::string& path, int w, int h) {
  Source& src = Load(path);
  if (!src.ok) return {};
  if (!src.svg) return {src.texture, src.pixels, &src.key, src.opaque};
  w = std::clamp(w, 1, kMaxRasterSide);
  h = std::clamp(h, 1, kMaxRasterSide);
  std::string key = path + '\n' + std::to_string(w) + 'x' + std::to_string(h);
  if (auto it = _rasters.find(key); it != _rasters.end()) {
    _lru.splice(_lru.begin(), _lru, it->second);
    return {it->second->texture, it->second->pixels, &it->second->key, it->second->opaque};
  }
  if (_rastersThisFrame >= kRasterBudgetPerFrame)
    if (Image near = Nearest(path, w, h)) return near;
  ++_rastersThisFrame;
  // The loader keeps the aspect ratio and fits inside the box; ask for the box
  // the image covers so neither side comes out short of the quad.
  const double scale = std::max(double(w) / src.w, double(h) / src.h);
  const int rw = std::max(1, static_cast<int>(std::lround(src.w * scale)));
  const int rh = std::max(1, static_cast<int>(std::lround(src.h * scale)));
  SDL_Surface* s = LoadSvg(src.bytes, rw, rh);
  if (!s) {
    Log::Error("[Backend] Cannot rasterise " + _dir + "/" + path + ": " + IMG_GetError());
    return {};
  }
  Raster r{std::move(key), path};
  r.w = s->w;
  r.h = s->h;
  if (!MakeTexture(s, r.texture, r.pixels, r.opaque)) {
    Log::Error("[Backend] Cannot make a texture of " + _dir + "/" + path + ": " + SDL_GetError());
    return {};
  }
  r.bytes = size_t(r.w) * size_t(r.h) * (_keepPixels ? 8 : 4);
  _bytes += r.bytes;
  _lru.push_front(std::move(r));
  _rasters[_lru.front().key] = _lru.begin();
  Evict();
  return {_lru.front().texture, _lru.front().pixels, &_lru.front().key, _lru.front().opaque};
}

Image ImageCache::Nearest(const std::string& path, int w, int h) {
  const Raster* best = nullptr;
  long bestDiff = 0;
  for (const Raster& r : _lru) {
    if (r.path != path) continue;
    const long diff = std::labs(long(r.w) - w) + std::labs(long(r.h) - h);
    if (!best || diff < bestDiff) {
      best = &r;
      bestDiff = diff;
    }
  }
  return best ? Image{best->texture, best->pixels, &best->key, best->opaque} : Image{};
}

void ImageCache::Evict() {
  // Never evict the raster just made (front): it is about to be drawn.
  while (_bytes > kByteCap && _lru.size() > 1) {
    Raster& r = _lru.back();
    _bytes -= r.bytes;
    SDL_DestroyTexture(r.texture);
    SDL_FreeSurface(r.pixels);
    _rasters.erase(r.key);
    _lru.pop_back();
  }
}

}  // namespace gk::sdl
