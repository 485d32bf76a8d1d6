#include "platform/backend/soft/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "platform/backend/soft/SoftRasterKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define GK_SOFT_SSE2 1
#endif

namespace gk::soft {

using kernel::Span;

namespace {

bool g_scalar = false;
bool g_wide = true;  // eight pixels at a time where the CPU can

// x / 255, rounded, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Premultiplied s over straight d: rgb = s + d * (1 - sa), a = sa + da * (1 - sa).
// No lane overflows: every channel of s is at most its alpha.
inline uint32_t Over(uint32_t s, uint32_t d) {
  const uint32_t ia = 255 - (s >> 24);
  uint32_t rb = (d & 0xFF00FF) * ia + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t ag = ((d >> 8) & 0xFF00FF) * ia + 0x800080;
  ag = (ag + ((ag >> 8) & 0xFF00FF)) & 0xFF00FF00;
  return s + rb + ag;
}

// rgb = d + s (saturated), the target's alpha unchanged.
inline uint32_t Add(uint32_t s, uint32_t d) {
  uint32_t rb = (d & 0xFF00FF) + (s & 0xFF00FF);
  const uint32_t carry = rb & 0x1000100;
  rb = (rb | (carry - (carry >> 8))) & 0xFF00FF;
  uint32_t g = (d & 0xFF00) + (s & 0xFF00);
  if (g & 0x10000) g = 0xFF00;
  return (d & 0xFF000000) | rb | g;
}

// Packed lerp of two premultiplied pixels, f in 0..256.
inline uint32_t Lerp(uint32_t p, uint32_t q, uint32_t f) {
  const uint32_t nf = 256 - f;
  const uint32_t rb = (((p & 0xFF00FF) * nf + (q & 0xFF00FF) * f) >> 8) & 0xFF00FF;
  const uint32_t ag = (((p >> 8) & 0xFF00FF) * nf + ((q >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
  return rb | ag;
}

// Without a libm call: lround and floor are not inlined on plain x86-64.
inline int32_t Fixed(double x) {
  const double y = x * 65536 + 0.5;
  const int32_t t = static_cast<int32_t>(y);
  return t - (y < t);
}
inline int Floor(double x) {
  const int t = static_cast<int>(x);
  return t - (x < t);
}

// `kClamp`: false where the whole span is known to read inside the bounds.
template <bool kBilinear, bool kClamp = true>
[[gnu::always_inline]] inline uint32_t Sample(const Span& k, int32_t u, int32_t v) {
  auto cx = [&](int x) { return kClamp ? std::clamp(x, k.sx0, k.sx1) : x; };
  auto cy = [&](int y) { return kClamp ? std::clamp(y, k.sy0, k.sy1) : y; };
  if constexpr (!kBilinear) {
    return k.src[cy(v >> 16) * k.pitch + cx(u >> 16)];
  } else {
    u -= 32768;  // texel centres
    v -= 32768;
    const int xa = u >> 16, ya = v >> 16;
    const uint32_t fx = (uint32_t(u) >> 8) & 255, fy = (uint32_t(v) >> 8) & 255;
    const int x0 = cx(xa), x1 = cx(xa + 1);
    const uint32_t* r0 = k.src + cy(ya) * k.pitch;
    const uint32_t* r1 = k.src + cy(ya + 1) * k.pitch;
    return Lerp(Lerp(r0[x0], r0[x1], fx), Lerp(r1[x0], r1[x1], fx), fy);
  }
}

// Whether every sample of an n-pixel span stays inside the source bounds, so
// the per-texel clamps can go: the coordinates are linear, so the two ends
// bound them.
template <bool kBilinear>
bool Inside(const Span& k, int n, int32_t u, int32_t v) {
  const int64_t ue = u + int64_t(k.du) * (n - 1), ve = v + int64_t(k.dv) * (n - 1);
  const int64_t off = kBilinear ? 32768 : 0, reach = kBilinear ? 1 : 0;
  const int64_t ulo = std::min<int64_t>(u, ue) - off, uhi = std::max<int64_t>(u, ue) - off;
  const int64_t vlo = std::min<int64_t>(v, ve) - off, vhi = std::max<int64_t>(v, ve) - off;
  return (ulo >> 16) >= k.sx0 && (uhi >> 16) + reach <= k.sx1 && (vlo >> 16) >= k.sy0 &&
         (vhi >> 16) + reach <= k.sy1;
}

// All four channels of p times m / 255.
inline uint32_t Scale(uint32_t p, uint32_t m) {
  uint32_t rb = (p & 0xFF00FF) * m + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t ag = ((p >> 8) & 0xFF00FF) * m + 0x800080;
  ag = (ag + ((ag >> 8) & 0xFF00FF)) & 0xFF00FF00;
  return rb | ag;
}

inline uint32_t Tint(const Span& k, uint32_t s) {
  if (k.uniform) return Scale(s, k.ma);  // fades: one factor for all channels
  const uint32_t a = Div255((s >> 24) * k.ma);
  const uint32_t r = Div255(((s >> 16) & 255) * k.mr);
  const uint32_t g = Div255(((s >> 8) & 255) * k.mg);
  const uint32_t b = Div255((s & 255) * k.mb);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

#if GK_SOFT_SSE2
// Four pixels at a time, rounding exactly as the scalar Div255, Over, Add and
// Tint above: a frame must not depend on which path drew it.

// 16-bit lanes x * m / 255, rounded; x * m at most 255 * 255.
// (t + (t >> 8)) >> 8 is t * 257 >> 16 for every 16-bit t.
[[gnu::always_inline]] inline __m128i Mul255(__m128i x, __m128i m) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// `m`: the tint as 16-bit lanes b, g, r, a for two pixels.
[[gnu::always_inline]] inline __m128i Tint4(__m128i s, __m128i m) {
  const __m128i z = _mm_setzero_si128();
  return _mm_packus_epi16(Mul255(_mm_unpacklo_epi8(s, z), m), Mul255(_mm_unpackhi_epi8(s, z), m));
}

inline __m128i TintLanes(const Span& k) {
  const short a = short(k.ma), r = short(k.mr), g = short(k.mg), b = short(k.mb);
  return _mm_set_epi16(a, r, g, b, a, r, g, b);
}

[[gnu::always_inline]] inline __m128i Over4(__m128i s, __m128i d) {
  const __m128i z = _mm_setzero_si128();
  const __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
  const __m128i ia2 = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));  // in both halves of each pixel
  const __m128i lo = Mul255(_mm_unpacklo_epi8(d, z), _mm_unpacklo_epi32(ia2, ia2));
  const __m128i hi = Mul255(_mm_unpackhi_epi8(d, z), _mm_unpackhi_epi32(ia2, ia2));
  // No byte overflows: each channel of s is at most its alpha.
  return _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
}

[[gnu::always_inline]] inline __m128i Add4(__m128i s, __m128i d) {
  return _mm_adds_epu8(d, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF)));
}

// Clear groups leave the target untouched and opaque ones replace it: big
// sprites are mostly one or the other away from their edges.
template <bool kAdd>
[[gnu::always_inline]] inline void Blend4(__m128i s, uint32_t* d) {
  const __m128i z = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, z)) == 0xFFFF) return;
  __m128i* p = reinterpret_cast<__m128i*>(d);
  if constexpr (kAdd) {
    _mm_storeu_si128(p, Add4(s, _mm_loadu_si128(p)));
  } else {
    const __m128i a = _mm_srai_epi32(s, 24);  // -1 where opaque
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(-1))) == 0xFFFF) {
      _mm_storeu_si128(p, s);
      return;
    }
    _mm_storeu_si128(p, Over4(s, _mm_loadu_si128(p)));
  }
}
#endif

template <bool kBilinear, bool kAdd, bool kTint, bool kSector, bool kClamp>
[[gnu::always_inline]] inline void SpanBody(const Span& k, uint32_t* dst, int n, int32_t u, int32_t v,
                                            float e0, float e1) {
  int i = 0;
#if GK_SOFT_SSE2
  const __m128i m = TintLanes(k);
  for (; !k.scalar && i + 4 <= n; i += 4) {
    uint32_t t[4];
    for (int j = 0; j < 4; ++j, u += k.du, v += k.dv) {
      if constexpr (kSector) {
        const bool in = k.wide ? (e0 >= 0 || e1 >= 0) : (e0 >= 0 && e1 >= 0);
        e0 += k.de0;
        e1 += k.de1;
        t[j] = in ? Sample<kBilinear, kClamp>(k, u, v) : 0;  // clear leaves the target as it is
      } else {
        t[j] = Sample<kBilinear, kClamp>(k, u, v);
      }
    }
    __m128i s = _mm_setr_epi32(int(t[0]), int(t[1]), int(t[2]), int(t[3]));
    if constexpr (kTint) s = Tint4(s, m);
    Blend4<kAdd>(s, dst + i);
  }
#endif
  for (; i < n; ++i, u += k.du, v += k.dv) {
    if constexpr (kSector) {
      const bool in = k.wide ? (e0 >= 0 || e1 >= 0) : (e0 >= 0 && e1 >= 0);
      e0 += k.de0;
      e1 += k.de1;
      if (!in) continue;
    }
    uint32_t s = Sample<kBilinear, kClamp>(k, u, v);
    if constexpr (kTint) s = Tint(k, s);
    // No branch on the alpha: sprite edges made it mispredict half the time,
    // and both blends are exact for transparent and opaque pixels.
    if constexpr (kAdd) {
      dst[i] = Add(s, dst[i]);
    } else {
      dst[i] = Over(s, dst[i]);
    }
  }
}

// Narrows [a, b) within [0, n) to the steps i with lo <= t0 + i * dt <= hi.
inline void StepRange(int64_t t0, int64_t dt, int64_t lo, int64_t hi, int n, int& a, int& b) {
  if (dt == 0) {
    if (t0 < lo || t0 > hi) b = a;
    return;
  }
  if (dt < 0) t0 = -t0, dt = -dt, std::swap(lo, hi), lo = -lo, hi = -hi;
  auto floorDiv = [](int64_t x, int64_t d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
  const int64_t first = -floorDiv(t0 - lo, dt), last = floorDiv(hi - t0, dt);
  a = int(std::clamp<int64_t>(std::max<int64_t>(a, first), 0, n));
  b = int(std::clamp<int64_t>(std::min<int64_t>(b, last + 1), 0, n));
  if (b < a) b = a;
}

// The pixels [a, b) of an n-pixel span whose samples all lie inside the
// source bounds, solved from the fixed-point steps so they match the per-pixel
// clamps exactly: a turned span's ends graze the edges, its middle never does.
template <bool kBilinear>
void InsideRange(const Span& k, int n, int32_t u, int32_t v, int& a, int& b) {
  a = 0, b = n;
  const int64_t off = kBilinear ? 32768 : 0, reach = kBilinear ? 1 : 0;
  StepRange(u, k.du, int64_t(k.sx0) * 65536 + off, (int64_t(k.sx1) - reach + 1) * 65536 - 1 + off, n, a, b);
  StepRange(v, k.dv, int64_t(k.sy0) * 65536 + off, (int64_t(k.sy1) - reach + 1) * 65536 - 1 + off, n, a, b);
}

#if GK_SOFT_SSE2
// Nearest texels inside the bounds, four at a time: the texel indices come
// from one multiply-add of (u, v) against (1, pitch), then four plain loads.
template <bool kAdd, bool kTint>
[[gnu::always_inline]] inline int NearestGroups(const Span& k, uint32_t* dst, int n, int32_t u, int32_t v) {
  const __m128i m = TintLanes(k);
  __m128i U = _mm_setr_epi32(u, int(uint32_t(u) + uint32_t(k.du)), int(uint32_t(u) + 2 * uint32_t(k.du)),
                             int(uint32_t(u) + 3 * uint32_t(k.du)));
  __m128i V = _mm_setr_epi32(v, int(uint32_t(v) + uint32_t(k.dv)), int(uint32_t(v) + 2 * uint32_t(k.dv)),
                             int(uint32_t(v) + 3 * uint32_t(k.dv)));
  const __m128i U4 = _mm_set1_epi32(int(4 * uint32_t(k.du))), V4 = _mm_set1_epi32(int(4 * uint32_t(k.dv)));
  const __m128i hiMask = _mm_set1_epi32(int(0xFFFF0000u));
  const __m128i pitch = _mm_set1_epi32(int((uint32_t(k.pitch) << 16) | 1u));
  const uint32_t* src = k.src;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i uv = _mm_or_si128(_mm_srli_epi32(U, 16), _mm_and_si128(V, hiMask));
    const __m128i at = _mm_madd_epi16(uv, pitch);
    const uint32_t t0 = src[_mm_cvtsi128_si32(at)];
    const uint32_t t1 = src[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0x55))];
    const uint32_t t2 = src[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xAA))];
    const uint32_t t3 = src[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 0xFF))];
    __m128i s = _mm_setr_epi32(int(t0), int(t1), int(t2), int(t3));
    if constexpr (kTint) s = Tint4(s, m);
    Blend4<kAdd>(s, dst + i);
    U = _mm_add_epi32(U, U4);
    V = _mm_add_epi32(V, V4);
  }
  return i;
}
#endif

template <bool kBilinear, bool kAdd, bool kTint, bool kSector>
void DrawSpan(const Span& span, uint32_t* dst, int n, int32_t u, int32_t v, float e0, float e1) {
  if (n <= 0) return;
  auto at = [&](int i, int32_t t, int32_t dt) { return int32_t(uint32_t(t) + uint32_t(i) * uint32_t(dt)); };
  if constexpr (!kBilinear && !kSector) {
    if (span.inside) {  // eight at a time, the ends with clamps
      int a = 0, b = n;
      // Most rows of a sprite read well inside it: both ends checked, no divisions.
      if (!Inside<false>(span, n, u, v)) InsideRange<false>(span, n, u, v, a, b);
      if (a > 0) span.clamped(span, dst, a, u, v);
      if (b > a) span.inside(span, dst + a, b - a, at(a, u, span.du), at(a, v, span.dv));
      if (b < n) span.clamped(span, dst + b, n - b, at(b, u, span.du), at(b, v, span.dv));
      return;
    }
  }
  const Span k = span;      // a local copy: stores to dst cannot alias it
  if constexpr (kSector) {  // the pie edges step per pixel: kept in one run
    if (Inside<kBilinear>(k, n, u, v))
      SpanBody<kBilinear, kAdd, kTint, kSector, false>(k, dst, n, u, v, e0, e1);
    else
      SpanBody<kBilinear, kAdd, kTint, kSector, true>(k, dst, n, u, v, e0, e1);
    return;
  }
  int a = 0, b = n;
  if (!Inside<kBilinear>(k, n, u, v)) InsideRange<kBilinear>(k, n, u, v, a, b);
  if (a > 0) SpanBody<kBilinear, kAdd, kTint, false, true>(k, dst, a, u, v, 0, 0);
  if (b > a) {  // the inside part, no clamps
    int32_t bu = at(a, u, k.du), bv = at(a, v, k.dv);
    uint32_t* d = dst + a;
    int m = b - a;
#if GK_SOFT_SSE2
    if constexpr (!kBilinear) {
      if (!k.scalar && k.pitch < 32768) {  // the index sums fit 16-bit lanes
        const int done = NearestGroups<kAdd, kTint>(k, d, m, bu, bv);
        bu = at(done, bu, k.du), bv = at(done, bv, k.dv), d += done, m -= done;
      }
    }
#endif
    SpanBody<kBilinear, kAdd, kTint, false, false>(k, d, m, bu, bv, 0, 0);
  }
  if (b < n)
    SpanBody<kBilinear, kAdd, kTint, false, true>(k, dst + b, n - b, at(b, u, k.du), at(b, v, k.dv), 0, 0);
}

using kernel::SpanFn;

template <bool kBilinear, bool kAdd>
SpanFn Pick2(bool tint, bool sector) {
  if (tint) return sector ? DrawSpan<kBilinear, kAdd, true, true> : DrawSpan<kBilinear, kAdd, true, false>;
  return sector ? DrawSpan<kBilinear, kAdd, false, true> : DrawSpan<kBilinear, kAdd, false, false>;
}

SpanFn Pick(bool bilinear, bool add, bool tint, bool sector) {
  if (bilinear) return add ? Pick2<true, true>(tint, sector) : Pick2<true, false>(tint, sector);
  return add ? Pick2<false, true>(tint, sector) : Pick2<false, false>(tint, sector);
}

// An unturned 1:1 row: the source is contiguous.
template <bool kAdd, bool kTint>
void CopyRow(const Span& k, const uint32_t* s, uint32_t* d, int n) {
  int i = 0;
#if GK_SOFT_SSE2
  const __m128i m = TintLanes(k);
  for (; !k.scalar && i + 4 <= n; i += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if constexpr (kTint) p = Tint4(p, m);
    Blend4<kAdd>(p, d + i);
  }
#endif
  for (; i < n; ++i) {
    const uint32_t p = kTint ? Tint(k, s[i]) : s[i];
    d[i] = kAdd ? Add(p, d[i]) : Over(p, d[i]);
  }
}

using kernel::RowFn;

RowFn PickRow(bool add, bool tint) {
  if (add) return tint ? CopyRow<true, true> : CopyRow<true, false>;
  return tint ? CopyRow<false, true> : CopyRow<false, false>;
}

// Pixel centres c (in x) where lo <= t0 + dt * c < hi hold, intersected into [lo, hi).
inline void Limit(double t0, double dt, double& lo, double& hi) {
  if (std::fabs(dt) < 1e-12) {
    if (t0 < 0 || t0 >= 1) hi = lo - 1;
    return;
  }
  double a = -t0 / dt, b = (1 - t0) / dt;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

}  // namespace

bool Premultiply(const uint32_t* src, int srcPitch, int w, int h, std::vector<uint32_t>& out, IRect* ink) {
  out.resize(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
  bool opaque = true;
  IRect box{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = src + std::ptrdiff_t(y) * srcPitch;
    uint32_t* d = out.data() + size_t(y) * size_t(w);
    int first = w, last = -1;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s[x], a = p >> 24;
      if (a != 0) {
        first = std::min(first, x);
        last = x;
      }
      if (a == 255) {
        d[x] = p;
        continue;
      }
      opaque = false;
      d[x] = a == 0 ? 0
                    : (a << 24) | (Div255(((p >> 16) & 255) * a) << 16) |
                          (Div255(((p >> 8) & 255) * a) << 8) | Div255((p & 255) * a);
    }
    if (last >= 0) {
      box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last + 1), y + 1};
    }
  }
  if (ink) *ink = box.empty() ? IRect{0, 0, 0, 0} : box;
  return opaque;
}

void UseScalarPath(bool on) { g_scalar = on; }

void Fill(const Canvas& c, uint32_t argb) {
  const int x0 = std::max(c.clip.x0, 0), x1 = std::min(c.clip.x1, c.w);
  const int y0 = std::max(c.clip.y0, 0), y1 = std::min(c.clip.y1, c.h);
  if (!c.pixels || x1 <= x0) return;
  for (int y = y0; y < y1; ++y) std::fill_n(c.pixels + std::ptrdiff_t(y) * c.pitch + x0, x1 - x0, argb);
}

namespace {

constexpr double kEdgeEps = 1.0 / 1024;

// The eight-pixel kernels by [add][tint], asked for once.
struct WideKernels {
  RowFn row[2][2];
  kernel::NearestFn inside[2][2], clamped[2][2];
};
const WideKernels& Wide() {
  static const WideKernels w = [] {
    WideKernels t{};
    for (const bool add : {false, true})
      for (const bool tint : {false, true}) {
        t.row[add][tint] = kernel::WideRow(add, tint);
        t.inside[add][tint] = kernel::WideNearest(add, tint, false);
        t.clamped[add][tint] = kernel::WideNearest(add, tint, true);
      }
    return t;
  }();
  return w;
}

}  // namespace

bool PrepareQuad(const Canvas& c, const Image& src, const Quad& whole, PreparedQuad& p) {
  // Beyond this size the 16.16 texel steps could overflow.
  constexpr int kMaxSide = 1 << 14;
  if (!c.pixels || !src.pixels || src.w <= 0 || src.h <= 0 || src.w > kMaxSide || src.h > kMaxSide)
    return false;
  if (!(whole.w > 0) || !(whole.h > 0) || whole.a == 0) return false;
  if (!std::isfinite(whole.x + whole.y + whole.w + whole.h + whole.px + whole.py + whole.rotationDeg))
    return false;
  if (whole.sw <= 0 || whole.sh <= 0) return false;
  // The source rectangle, kept inside the image.
  int sx0 = std::max(whole.sx, 0), sy0 = std::max(whole.sy, 0);
  int sx1 = std::min(whole.sx + whole.sw, src.w), sy1 = std::min(whole.sy + whole.sh, src.h);
  if (sx1 <= sx0 || sy1 <= sy0) return false;
  const bool smooth =
      whole.filter == Filter::Bilinear ||
      (whole.filter == Filter::Auto && std::max(whole.w, whole.h) >= 24 &&
       std::min(std::fabs(double(whole.sw) / whole.w), std::fabs(double(whole.sh) / whole.h)) < 0.8);
  // Only the inked part of the source is drawn, the quad shrunk to match (the
  // same texel lands on the same pixel); filtering reads one texel further.
  Quad q = whole;
  if (src.ink.x1 >= 0) {
    const int grow = smooth ? 1 : 0;
    const IRect in{src.ink.x0 - grow, src.ink.y0 - grow, src.ink.x1 + grow, src.ink.y1 + grow};
    if (in.x1 <= sx0 || in.x0 >= sx1 || in.y1 <= sy0 || in.y0 >= sy1 || src.ink.empty()) return false;
    // Sides where the ink reaches the source's edge keep it as it was.
    const int ix0 = in.x0 > sx0 ? in.x0 : whole.sx, ix1 = in.x1 < sx1 ? in.x1 : whole.sx + whole.sw;
    const int iy0 = in.y0 > sy0 ? in.y0 : whole.sy, iy1 = in.y1 < sy1 ? in.y1 : whole.sy + whole.sh;
    if (ix0 != whole.sx || ix1 != whole.sx + whole.sw) {
      const double k = double(whole.w) / whole.sw;
      const int lead = whole.flipX ? whole.sx + whole.sw - ix1 : ix0 - whole.sx;
      q.x = float(whole.x + lead * k), q.w = float((ix1 - ix0) * k);
      q.sx = ix0, q.sw = ix1 - ix0;
    }
    if (iy0 != whole.sy || iy1 != whole.sy + whole.sh) {
      const double k = double(whole.h) / whole.sh;
      const int lead = whole.flipY ? whole.sy + whole.sh - iy1 : iy0 - whole.sy;
      q.y = float(whole.y + lead * k), q.h = float((iy1 - iy0) * k);
      q.sy = iy0, q.sh = iy1 - iy0;
    }
    sx0 = std::max(ix0, 0), sx1 = std::min(ix1, src.w), sy0 = std::max(iy0, 0), sy1 = std::min(iy1, src.h);
  }
  const int bx0 = std::max(c.clip.x0, 0), bx1 = std::min(c.clip.x1, c.w);
  const int by0 = std::max(c.clip.y0, 0), by1 = std::min(c.clip.y1, c.h);
  if (bx1 <= bx0 || by1 <= by0) return false;

  double deg = std::fmod(double(q.rotationDeg), 360.0);
  if (deg < 0) deg += 360;
  double cs = 1, sn = 0;
  const bool square = std::fabs(deg - std::round(deg / 90) * 90) < 1e-4;
  if (square) {  // exact quarter turns: no stray sub-texel drift
    static const double kCos[5] = {1, 0, -1, 0, 1}, kSin[5] = {0, 1, 0, -1, 0};
    const int k = int(std::lround(deg / 90));
    cs = kCos[k];
    sn = kSin[k];
  } else {
    cs = std::cos(deg * std::numbers::pi / 180);
    sn = std::sin(deg * std::numbers::pi / 180);
  }
  // Screen = pivot + R * (local - pivot), R turning clockwise on a y-down screen;
  // local = pivot + R^T * (screen - pivot). t = (local - corner) / size in [0, 1).
  const double px = q.px, py = q.py;
  const double lx0 = px - cs * px - sn * py, ly0 = py + sn * px - cs * py;  // local of screen (0, 0)
  const double txx = cs / q.w, txy = sn / q.w, tx0 = (lx0 - q.x) / q.w;
  const double tyx = -sn / q.h, tyy = cs / q.h, ty0 = (ly0 - q.y) / q.h;
  const double sw = q.sw, sh = q.sh;
  // Texel coordinates: u = su0 + ku * t (mirrored: from the far edge back).
  const double ku = q.flipX ? -sw : sw, kv = q.flipY ? -sh : sh;
  const double su0 = q.flipX ? q.sx + sw : q.sx, sv0 = q.flipY ? q.sy + sh : q.sy;

  // Rows the quad's corners span.
  double minY = 1e30, maxY = -1e30;
  for (int i = 0; i < 4; ++i) {
    const double lx = q.x + ((i & 1) ? q.w : 0) - px, ly = q.y + ((i & 2) ? q.h : 0) - py;
    const double yy = py + sn * lx + cs * ly;
    minY = std::min(minY, yy);
    maxY = std::max(maxY, yy);
  }
  minY = std::clamp(minY, by0 - 1.0, by1 + 1.0);
  maxY = std::clamp(maxY, by0 - 1.0, by1 + 1.0);
  const int y0 = std::max(by0, Floor(minY)), y1 = std::min(by1, Floor(maxY) + 2);
  if (y1 <= y0) return false;

  // Rasters come antialiased at about the drawn size, so the nearest texel
  // looks right even turned; filtering (four times the cost, and explosions
  // fill half the screen) only pays where a raster is blown up into blocks.
  const bool bilinear = smooth;

  const bool tinted = q.r != 255 || q.g != 255 || q.b != 255 || q.a != 255;
  Span& k = p.k;
  k = Span{src.pixels, src.pitch, sx0, sy0, sx1 - 1, sy1 - 1, 0, 0, 0, 0, 0, 0, 0, 0, false, false, g_scalar};
  k.ma = q.a;
  k.mr = Div255(uint32_t(q.r) * q.a);
  k.mg = Div255(uint32_t(q.g) * q.a);
  k.mb = Div255(uint32_t(q.b) * q.a);
  k.uniform = k.mr == k.ma && k.mg == k.ma && k.mb == k.ma;
  const double dudx = ku * txx, dudy = ku * txy, dvdx = kv * tyx, dvdy = kv * tyy;
  k.du = Fixed(dudx);
  k.dv = Fixed(dvdx);

  // Pie edges: e = dir * cross(edge, p), p about the quad's centre in its own frame.
  bool sector = q.sector.on && q.sector.sweepDeg < 360;
  if (q.sector.on && q.sector.sweepDeg <= 0) return false;
  double e0x = 0, e0y = 0, e00 = 0, e1x = 0, e1y = 0, e10 = 0;
  if (sector) {
    const double dir = q.sector.clockwise ? 1 : -1;
    const double a0 = q.sector.startDeg * std::numbers::pi / 180,
                 a1 = a0 + dir * q.sector.sweepDeg * std::numbers::pi / 180;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    // Centre-relative local position: lx = lx0 - cx + cs * X + sn * Y, ly = ly0 - cy - sn * X + cs * Y.
    const double ox = lx0 - (whole.x + whole.w / 2), oy = ly0 - (whole.y + whole.h / 2);
    // cross(a, p) = a.x * p.y - a.y * p.x; cross(p, b) = p.x * b.y - p.y * b.x.
    e0x = dir * (c0 * -sn - s0 * cs), e0y = dir * (c0 * cs - s0 * sn), e00 = dir * (c0 * oy - s0 * ox);
    e1x = dir * (cs * s1 - -sn * c1), e1y = dir * (sn * s1 - cs * c1), e10 = dir * (ox * s1 - oy * c1);
    k.de0 = float(e0x);
    k.de1 = float(e1x);
    k.wide = q.sector.sweepDeg > 180;
  }
  p.fastRow = !bilinear && !sector && k.du == 65536 && k.dv == 0;
  p.copy = p.fastRow && !tinted && q.blend == Blend::Alpha && src.opaque;
  const bool wide = g_wide && !g_scalar, add = q.blend == Blend::Add;
  const WideKernels& w = Wide();
  p.row = wide && w.row[add][tinted] ? w.row[add][tinted] : PickRow(add, tinted);
  if (wide && !bilinear && !sector && k.pitch < 32768) {  // the index sums fit 16-bit lanes
    k.inside = w.inside[add][tinted];
    k.clamped = w.clamped[add][tinted];
  }
  p.span = Pick(bilinear, q.blend == Blend::Add, tinted, sector);
  p.sector = sector;
  p.bx0 = bx0, p.bx1 = bx1, p.y0 = y0, p.y1 = y1;
  p.tx0 = tx0, p.txx = txx, p.txy = txy, p.ty0 = ty0, p.tyx = tyx, p.tyy = tyy;
  p.u0 = su0 + ku * tx0, p.v0 = sv0 + kv * ty0;
  p.dudx = dudx, p.dudy = dudy, p.dvdx = dvdx, p.dvdy = dvdy;
  p.e00 = e00, p.e0x = e0x, p.e0y = e0y, p.e10 = e10, p.e1x = e1x, p.e1y = e1y;
  // Unturned (texts, most sprites): every row inside spans the same columns,
  // found once; the terms that vary with the row are exact zeros, so this
  // gives what the per-row search would.
  p.upright = sn == 0;
  p.uxs = p.uxe = 0;
  if (p.upright) {
    double lo = bx0 + 0.5, hi = bx1 + 0.5;
    Limit(tx0, txx, lo, hi);
    if (hi > lo) {
      lo = std::max(lo, bx0 - 1.0), hi = std::min(hi, bx1 + 1.0);
      p.uxs = std::max(bx0, -Floor(-(lo - 0.5 - kEdgeEps)));
      p.uxe = std::min(bx1, -Floor(-(hi - 0.5 - kEdgeEps)));
    }
    if (p.uxe <= p.uxs) return false;
  }
  return true;
}

void DrawPrepared(const Canvas& c, const PreparedQuad& p, int r0, int r1) {
  const Span& k = p.k;
  const int bx0 = p.bx0, bx1 = p.bx1;
  // Pixel columns [xs, xe) of a row whose centre is yc.
  auto columns = [&](double yc, int& xs, int& xe) {
    double lo = bx0 + 0.5, hi = bx1 + 0.5;  // pixel centres allowed by the clip
    Limit(p.tx0 + p.txy * yc, p.txx, lo, hi);
    Limit(p.ty0 + p.tyy * yc, p.tyx, lo, hi);
    xs = xe = 0;
    if (!(hi > lo)) return;
    // Clamped first: far off-screen quads must not overflow the conversion.
    lo = std::max(lo, bx0 - 1.0), hi = std::min(hi, bx1 + 1.0);
    xs = std::max(bx0, -Floor(-(lo - 0.5 - kEdgeEps)));
    xe = std::min(bx1, -Floor(-(hi - 0.5 - kEdgeEps)));
  };
  // Rows are solved a block at a time before any is drawn: each row's
  // divisions and conversions are a long chain, and rows that do not wait on
  // each other let the CPU overlap them.
  struct Row {
    int y, xs, xe;
    int32_t u, v;
    float e0, e1;
  };
  constexpr int kBlock = 32;
  Row rows[kBlock];
  const int y0 = std::max(p.y0, r0), y1 = std::min(p.y1, r1);
  for (int yb = y0; yb < y1; yb += kBlock) {
    const int ye = std::min(y1, yb + kBlock);
    int m = 0;
    for (int y = yb; y < ye; ++y) {
      const double yc = y + 0.5;
      int xs = p.uxs, xe = p.uxe;
      if (p.upright) {
        const double t = p.ty0 + p.tyy * yc;
        if (t < 0 || t >= 1) continue;
      } else {
        columns(yc, xs, xe);
        if (xe <= xs) continue;
      }
      const double xc = xs + 0.5;
      const double u = p.u0 + p.dudy * yc + p.dudx * xc;
      const double v = p.v0 + p.dvdy * yc + p.dvdx * xc;
      Row& r = rows[m++];
      r = {y, xs, xe, Fixed(u), Fixed(v), 0, 0};
      if (p.sector) {
        r.e0 = float(p.e00 + p.e0y * yc + p.e0x * xc);
        r.e1 = float(p.e10 + p.e1y * yc + p.e1x * xc);
      }
    }
    for (int i = 0; i < m; ++i) {
      const Row& r = rows[i];
      uint32_t* dst = c.pixels + std::ptrdiff_t(r.y) * c.pitch + r.xs;
      if (p.fastRow) {
        // U steps whole texels, so every texel of the row is inside the source.
        const int tx = std::clamp(r.u >> 16, k.sx0, k.sx1);
        const int n = std::min(r.xe - r.xs, k.sx1 + 1 - tx);
        const int ty = std::clamp(r.v >> 16, k.sy0, k.sy1);
        const uint32_t* from = k.src + std::ptrdiff_t(ty) * k.pitch + tx;
        if (p.copy)
          std::memcpy(dst, from, size_t(n) * sizeof(uint32_t));
        else
          p.row(k, from, dst, n);
        continue;
      }
      p.span(k, dst, r.xe - r.xs, r.u, r.v, r.e0, r.e1);
    }
  }
}

void DrawQuad(const Canvas& c, const Image& src, const Quad& q) {
  PreparedQuad p;
  if (PrepareQuad(c, src, q, p)) DrawPrepared(c, p, 0, c.h);
}

bool UseWidePath(bool on) {
  g_wide = on;
  return on && Wide().row[0][0];
}

namespace {

// Signed distance from p to a box of half size (hx, hy) with corners of
// radius r about the origin: negative inside.
inline float BoxDistance(float x, float y, float hx, float hy, float r) {
  const float qx = std::fabs(x) - (hx - r), qy = std::fabs(y) - (hy - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  const float out = (ox > 0 && oy > 0) ? std::sqrt(ox * ox + oy * oy) : ox + oy;
  return out + std::min(std::max(qx, qy), 0.0f) - r;
}

inline uint32_t Blended(uint32_t s, uint32_t d, Blend b) { return b == Blend::Add ? Add(s, d) : Over(s, d); }

// One premultiplied colour over a run of pixels: panels and bars are wide.
void BlendRun(uint32_t* d, int n, uint32_t s, Blend b) {
  if (b == Blend::Alpha && s >> 24 == 255) return void(std::fill_n(d, n, s));
  int i = 0;
#if GK_SOFT_SSE2
  const __m128i c = _mm_set1_epi32(int(s));
  __m128i* p = reinterpret_cast<__m128i*>(d);
  if (!g_scalar && b == Blend::Add)
    for (; i + 4 <= n; i += 4, ++p) _mm_storeu_si128(p, Add4(c, _mm_loadu_si128(p)));
  if (!g_scalar && b == Blend::Alpha)
    for (; i + 4 <= n; i += 4, ++p) _mm_storeu_si128(p, Over4(c, _mm_loadu_si128(p)));
#endif
  for (; i < n; ++i) d[i] = Blended(s, d[i], b);
}

}  // namespace

void DrawShape(const Canvas& c, const Shape& s) {
  if (!c.pixels || !(s.hx > 0) || !(s.hy > 0) || s.a == 0) return;
  if (!std::isfinite(s.cx + s.cy + s.hx + s.hy + s.rotationDeg + s.radius + s.outline + s.aa)) return;
  const int bx0 = std::max(c.clip.x0, 0), bx1 = std::min(c.clip.x1, c.w);
  const int by0 = std::max(c.clip.y0, 0), by1 = std::min(c.clip.y1, c.h);
  if (bx1 <= bx0 || by1 <= by0) return;
  const uint32_t colour = (uint32_t(s.a) << 24) | (Div255(uint32_t(s.r) * s.a) << 16) |
                          (Div255(uint32_t(s.g) * s.a) << 8) | Div255(uint32_t(s.b) * s.a);
  const float radius = std::clamp(s.radius, 0.0f, std::min(s.hx, s.hy));
  const bool frame = s.outline > 0 && s.outline < std::min(s.hx, s.hy);
  auto fill = [&](double x, double y, double w, double h) {  // whole pixels, as the window path rounds them
    const int x0 = int(std::clamp(x, -1e6, 1e6)), y0 = int(std::clamp(y, -1e6, 1e6));
    const int xe = std::min(bx1, x0 + std::max(int(std::min(w, 1e6)), 1));
    const int ye = std::min(by1, y0 + std::max(int(std::min(h, 1e6)), 1));
    const int xs = std::max(bx0, x0);
    if (xe <= xs) return;
    for (int yy = std::max(by0, y0); yy < ye; ++yy)
      BlendRun(c.pixels + std::ptrdiff_t(yy) * c.pitch + xs, xe - xs, colour, s.blend);
  };
  if (s.rotationDeg == 0 && radius == 0) {
    const double x = double(s.cx) - s.hx, y = double(s.cy) - s.hy, w = 2.0 * s.hx, h = 2.0 * s.hy;
    if (!frame) return fill(x, y, w, h);
    const double o = s.outline;
    fill(x, y, w, o);
    fill(x, y + h - o, w, o);
    fill(x, y + o, o, h - 2 * o);
    fill(x + w - o, y + o, o, h - 2 * o);
    return;
  }
  const float aa = std::max(s.aa, 1e-3f);
  const double rad = double(s.rotationDeg) * std::numbers::pi / 180;
  const float cs = float(std::cos(rad)), sn = float(std::sin(rad));
  // Rows and columns the fringe can reach.
  const float ex = std::fabs(cs) * (s.hx + aa) + std::fabs(sn) * (s.hy + aa);
  const float ey = std::fabs(sn) * (s.hx + aa) + std::fabs(cs) * (s.hy + aa);
  const int x0 = std::max(bx0, int(std::floor(std::max(s.cx - ex, -1e6f))));
  const int x1 = std::min(bx1, int(std::ceil(std::min(s.cx + ex, 1e6f))) + 1);
  const int y0 = std::max(by0, int(std::floor(std::max(s.cy - ey, -1e6f))));
  const int y1 = std::min(by1, int(std::ceil(std::min(s.cy + ey, 1e6f))) + 1);
  const float ihx = s.hx - s.outline, ihy = s.hy - s.outline, ir = std::max(0.0f, radius - s.outline);
  // Unturned, the shape's own coordinates are exactly dx and dy, and outside
  // the corners' quarter circles BoxDistance comes to |dx| - rx - radius (or
  // the same in y), so these floats tell which pixels it puts inside, fully
  // covered: those are drawn as runs, their distance unused.
  const bool runs = !frame && cs == 1 && sn == 0 && !g_scalar;
  const float rx = s.hx - radius, ry = s.hy - radius;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = c.pixels + std::ptrdiff_t(y) * c.pitch;
    const float dy = y + 0.5f - s.cy;
    const float qy = std::fabs(dy) - ry;
    const bool inRow = runs && qy <= radius;
    const float reach = qy <= 0 ? radius : 0;  // past rx, rows beside the corners
    for (int x = x0; x < x1; ++x) {
      const float dx = x + 0.5f - s.cx;
      if (inRow && std::fabs(dx) - rx <= reach) {
        int e = x + 1;
        while (e < x1 && std::fabs(e + 0.5f - s.cx) - rx <= reach) ++e;
        BlendRun(row + x, e - x, colour, s.blend);
        x = e - 1;
        continue;
      }
      // Into the shape's own frame: the inverse of a clockwise turn.
      const float lx = dx * cs + dy * sn, ly = -dx * sn + dy * cs;
      float cover = std::clamp(1 - BoxDistance(lx, ly, s.hx, s.hy, radius) / aa, 0.0f, 1.0f);
      if (frame && cover > 0)
        cover = std::min(cover, std::clamp(1 + BoxDistance(lx, ly, ihx, ihy, ir) / aa, 0.0f, 1.0f));
      if (cover <= 0) continue;
      const uint32_t k = uint32_t(cover * 255 + 0.5f);
      row[x] = Blended(k >= 255 ? colour : Scale(colour, k), row[x], s.blend);
    }
  }
}

}  // namespace gk::soft
