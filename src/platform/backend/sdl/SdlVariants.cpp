/*
 * Builds tinted, mirrored and turned copies of sprites once and hands them out again as textures.
 * Get turns a request into a byte key and looks it up; on a miss the source passes through Tint,
 * then Turn if there is an angle, then becomes a texture. The map, the recency list and the byte
 * total describe the same entries and must change together. Rounding angles with HalfDegrees first
 * keeps the distinct keys few. EndFrame advances the clock that ages entries, and BeginFrame must
 * run each frame to renew the creation budget.
 */
#include "platform/backend/sdl/SdlVariants.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Math.h"

namespace gk::sdl {

namespace {

// Tinted and mirrored copy, straight alpha like its source.
SDL_Surface* Tint(SDL_Surface* src, SDL_Color c, bool flipX, bool flipY) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const Uint32 mr = c.r + 1, mg = c.g + 1, mb = c.b + 1, ma = c.a + 1;  // x * (m + 1) >> 8: 255 keeps x
  for (int y = 0; y < src->h; ++y) {
    const int sy = flipY ? src->h - 1 - y : y;
    // Pitch counts bytes and may include padding, so rows are stepped on a byte pointer before the
    // cast to pixels.
    const auto* in =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
    auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < src->w; ++x) {
      const Uint32 p = in[flipX ? src->w - 1 - x : x];
      const Uint32 a = ((p >> 24) * ma) >> 8, r = (((p >> 16) & 0xFF) * mr) >> 8;
      const Uint32 g = (((p >> 8) & 0xFF) * mg) >> 8, b = ((p & 0xFF) * mb) >> 8;
      o[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

// Turned clockwise about the centre into its bounding box: bilinear on
// premultiplied colour (so transparent neighbours do not darken the edges),
// 16.16 fixed point stepping along each row.
SDL_Surface* Turn(SDL_Surface* src, float degrees) {
  const double rad = degrees * kDeg2Rad, c = std::cos(rad), s = std::sin(rad);
  // The two extra pixels leave room for the blended edge: a 10 x 10 image at 45 degrees spans
  // 14.14, giving 15 + 2 = 17.
  const int w = static_cast<int>(std::ceil(std::fabs(src->w * c) + std::fabs(src->h * s))) + 2;
  const int h = static_cast<int>(std::ceil(std::fabs(src->w * s) + std::fabs(src->h * c))) + 2;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Premultiplied copy with a transparent border of one pixel: no bounds
  // checks inside the sampling loop.
  const int pw = src->w + 2, ph = src->h + 2;
  std::vector<Uint32> pm(size_t(pw) * size_t(ph), 0);
  for (int y = 0; y < src->h; ++y) {
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
    Uint32* row = &pm[size_t(y + 1) * size_t(pw) + 1];
    for (int x = 0; x < src->w; ++x) {
      const Uint32 p = in[x], a = p >> 24;
      const Uint32 r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                   b = (p & 0xFF) * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  constexpr double kOne = 65536.0;
  const double dcx = w / 2.0, dcy = h / 2.0;
  // Source position (in the padded copy, pixel centres at +0.5) of a dest
  // pixel centre: the inverse of the clockwise turn (screen y points down).
  const double ox = pw / 2.0 - 0.5, oy = ph / 2.0 - 0.5;
  // One pixel right in the output moves the source by (cos, -sin): at 90 degrees that is (0,
  // -65536), straight up a source column.
  const long stepX = std::lround(c * kOne), stepY = std::lround(-s * kOne);
  // The last column and row are excluded because each sample also reads the texel to the right and
  // the row below.
  const long limX = long(pw - 1) << 16, limY = long(ph - 1) << 16;
  for (int y = 0; y < h; ++y) {
    auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    const double dx = 0.5 - dcx, dy = y + 0.5 - dcy;
    // Each row starts afresh from doubles, so the rounding error of the steps builds up only along
    // one row.
    long sx = std::lround((dx * c + dy * s + ox) * kOne);
    long sy = std::lround((-dx * s + dy * c + oy) * kOne);
    for (int x = 0; x < w; ++x, sx += stepX, sy += stepY) {
      if (sx < 0 || sy < 0 || sx >= limX || sy >= limY) {
        o[x] = 0;
        continue;
      }
      const Uint32 fx = Uint32(sx >> 8) & 0xFF, fy = Uint32(sy >> 8) & 0xFF;
      const Uint32* p0 = &pm[size_t(sy >> 16) * size_t(pw) + size_t(sx >> 16)];
      const Uint32* p1 = p0 + pw;
      // The weights sum to 65536, hence the shift by 16: fx = 64, fy = 128 gives 24576, 8192,
      // 24576 and 8192.
      const Uint32 w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
      auto mix = [&](int shift) {
        return (((p0[0] >> shift) & 0xFF) * w00 + ((p0[1] >> shift) & 0xFF) * w10 +
                ((p1[0] >> shift) & 0xFF) * w01 + ((p1[1] >> shift) & 0xFF) * w11 + 32768) >>
               16;
      };
      const Uint32 a = mix(24);
      // A zero alpha must leave here, since un divides by it.
      if (a == 0) {
        o[x] = 0;
        continue;
      }
      // Back to straight alpha for the renderer's blend.
      auto un = [&](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
      o[x] = (a << 24) | (un(mix(16)) << 16) | (un(mix(8)) << 8) | un(mix(0));
    }
  }
  return out;
}

}  // namespace

// The renderer must still exist at this point, because SDL destroys a renderer's textures along
// with it.
VariantCache::~VariantCache() {
  for (Entry& e : _lru) SDL_DestroyTexture(e.v.texture);
}

void VariantCache::Drop(std::list<Entry>::iterator it) {
  _bytes -= it->bytes;
  SDL_DestroyTexture(it->v.texture);
  // The map entry goes first: its key is read from the list node that the next line frees.
  _entries.erase(it->key);
  _lru.erase(it);
}

// Works in half degrees and snaps to a coarser step for smaller images. For 16 x 12 the radius is
// 10 and wanted is 5.73, so the step is 5: 47 degrees is 94, which rounds to 95. The final modulo
// brings 720 back to 0.
int VariantCache::HalfDegrees(float degrees, int w, int h) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  const float radius = std::max(1.0f, 0.5f * std::sqrt(float(w) * float(w) + float(h) * float(h)));
  // Steps that divide 720 evenly, so the rounding wraps cleanly at a full turn.
  static const int kSteps[] = {1, 2, 3, 4, 5, 6, 8, 9, 10};
  const float wanted = 2.0f * kRad2Deg * 0.5f / radius;  // half degrees per half pixel at the corner
  int step = 1;
  for (int k : kSteps)
    if (k <= wanted) step = k;
  return static_cast<int>(std::lround(d * 2 / step)) * step % 720;
}

// The returned pointer belongs to the cache and lasts until its entry is dropped, which a later
// Get or EndFrame may do. Pixels changed under the same imageKey are not noticed. Null also covers
// a failed surface or texture.
const Variant* VariantCache::Get(const std::string& imageKey, SDL_Surface* src, SDL_Color tint, bool flipX,
                                 bool flipY, int halfDegrees) {
  std::string key = imageKey;
  const char extra[] = {'\n',
                        char(tint.r),
                        char(tint.g),
                        char(tint.b),
                        char(tint.a),
                        char((flipX ? 1 : 0) | (flipY ? 2 : 0)),
                        char(halfDegrees & 0xFF),
                        char(halfDegrees >> 8)};
  // The length is passed explicitly because these bytes may be zero. The angle needs two of them:
  // 719 is stored as 0xCF and 2.
  key.append(extra, sizeof extra);
  if (auto it = _entries.find(key); it != _entries.end()) {
    // Splicing relinks the node without moving it, so the iterators in the map stay valid.
    _lru.splice(_lru.begin(), _lru, it->second);
    it->second->lastUsed = _frame;
    return &it->second->v;
  }
  if (_madeThisFrame >= kBudgetPerFrame) return nullptr;
  ++_madeThisFrame;
  SDL_Surface* s = Tint(src, tint, flipX, flipY);
  if (s && halfDegrees != 0) {
    SDL_Surface* turned = Turn(s, halfDegrees * 0.5f);
    SDL_FreeSurface(s);
    s = turned;
  }
  if (!s) return nullptr;
  Entry e;
  e.v.texture = SDL_CreateTextureFromSurface(_renderer, s);
  e.v.w = s->w;
  e.v.h = s->h;
  SDL_FreeSurface(s);
  // Nothing has been added to the list, map or byte total yet, so a failure leaves them
  // consistent.
  if (!e.v.texture) return nullptr;
  SDL_SetTextureBlendMode(e.v.texture, SDL_BLENDMODE_BLEND);
  e.bytes = size_t(e.v.w) * size_t(e.v.h) * 4;
  e.lastUsed = _frame;
  e.key = std::move(key);
  _bytes += e.bytes;
  _lru.push_front(std::move(e));
  _entries[_lru.front().key] = _lru.begin();
  while (_bytes > kByteCap && _lru.size() > 1) Drop(std::prev(_lru.end()));
  // The eviction loop spares the last remaining entry, so this pointer is valid even when one copy
  // exceeds the cap.
  return &_lru.front().v;
}

void VariantCache::EndFrame() {
  ++_frame;
  // Least recent last: drop from the back while too old.
  while (!_lru.empty() && _lru.back().lastUsed < _frame - kEvictAfterFrames) Drop(std::prev(_lru.end()));
}

}  // namespace gk::sdl
