// The rasteriser's eight-pixel kernels. Only these functions are built for
// AVX2, chosen at run time, so the program still runs on CPUs without it.
// They round exactly as the one-pixel formulas: a frame must not depend on
// which path drew it.
#include "platform/backend/soft/SoftRasterKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GK_SOFT_AVX2 1
#endif

namespace gk::soft::kernel {

#if GK_SOFT_AVX2
namespace {

#define GK_AVX2 __attribute__((target("avx2")))
#define GK_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// 16-bit lanes x * m / 255, rounded as Div255; x * m at most 255 * 255.
// (t + (t >> 8)) >> 8 is t * 257 >> 16 for every 16-bit t.
GK_AVX2_INLINE __m256i Mul255(__m256i x, __m256i m) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, m), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Blue and red of each pixel in its two 16-bit lanes; green and alpha by a
// shift of the 16-bit lanes, which needs no mask.
GK_AVX2_INLINE __m256i Low(__m256i p) { return _mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF)); }

// `rb`, `ag`: the tint's factors for those lanes of every pixel.
GK_AVX2_INLINE __m256i Tint8(__m256i s, __m256i rb, __m256i ag) {
  return _mm256_or_si256(Mul255(Low(s), rb), _mm256_slli_epi16(Mul255(_mm256_srli_epi16(s, 8), ag), 8));
}

// Each pixel's alpha byte into both of its 16-bit lanes.
constexpr char kZ = char(0x80);
GK_AVX2_INLINE __m256i Over8(__m256i s, __m256i d) {
  const __m256i spread = _mm256_setr_epi8(3, kZ, 3, kZ, 7, kZ, 7, kZ, 11, kZ, 11, kZ, 15, kZ, 15, kZ,  //
                                          3, kZ, 3, kZ, 7, kZ, 7, kZ, 11, kZ, 11, kZ, 15, kZ, 15, kZ);
  const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s, spread));
  const __m256i rb = Mul255(Low(d), ia), ag = Mul255(_mm256_srli_epi16(d, 8), ia);
  // No byte overflows: each channel of s is at most its alpha.
  return _mm256_add_epi8(s, _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8)));
}

// Both blends are exact for clear and opaque pixels, so groups need no tests
// for them: on turned sprites such tests mispredicted more than they saved.
template <bool kAdd>
GK_AVX2_INLINE void Blend8(__m256i s, uint32_t* d) {
  __m256i* p = reinterpret_cast<__m256i*>(d);
  const __m256i t = _mm256_loadu_si256(p);
  if constexpr (kAdd)
    _mm256_storeu_si256(p, _mm256_adds_epu8(t, _mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF))));
  else
    _mm256_storeu_si256(p, Over8(s, t));
}

// The first r lanes (r < 8) of a group: a span's last pixels.
GK_AVX2_INLINE __m256i First(int r) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(r), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

template <bool kAdd>
GK_AVX2_INLINE void BlendSome(__m256i s, uint32_t* d, __m256i mask) {
  int* p = reinterpret_cast<int*>(d);
  const __m256i t = _mm256_maskload_epi32(p, mask);
  if constexpr (kAdd)
    _mm256_maskstore_epi32(p, mask, _mm256_adds_epu8(t, _mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF))));
  else
    _mm256_maskstore_epi32(p, mask, Over8(s, t));
}

template <bool kAdd, bool kTint>
GK_AVX2 void Row(const Span& span, const uint32_t* s, uint32_t* d, int n) {
  const Span k = span;  // a local copy: stores to d cannot alias it
  const __m256i rb = _mm256_set1_epi32(int(k.mr << 16 | k.mb)),
                ag = _mm256_set1_epi32(int(k.ma << 16 | k.mg));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if constexpr (kTint) p = Tint8(p, rb, ag);
    Blend8<kAdd>(p, d + i);
  }
  if (i < n) {
    const __m256i mask = First(n - i);
    __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mask);
    if constexpr (kTint) p = Tint8(p, rb, ag);
    BlendSome<kAdd>(p, d + i, mask);
  }
}

// Nearest texels along a span. The texel indices come from one multiply-add
// of (x, y) against (1, pitch) in 16-bit lanes (the caller keeps the pitch
// under 32768). `kClamp`: false where every sample is known to lie inside.
template <bool kAdd, bool kTint, bool kClamp>
GK_AVX2 void Nearest(const Span& span, uint32_t* dst, int n, int32_t u, int32_t v) {
  const Span k = span;
  const __m256i rb = _mm256_set1_epi32(int(k.mr << 16 | k.mb)),
                ag = _mm256_set1_epi32(int(k.ma << 16 | k.mg));
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Steps wrap as the scalar path's 32-bit sums do.
  __m256i U = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(k.du)));
  __m256i V = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(k.dv)));
  const __m256i U8 = _mm256_set1_epi32(int(8 * uint32_t(k.du))),
                V8 = _mm256_set1_epi32(int(8 * uint32_t(k.dv)));
  const __m256i x0 = _mm256_set1_epi32(k.sx0), x1 = _mm256_set1_epi32(k.sx1);
  const __m256i y0 = _mm256_set1_epi32(k.sy0), y1 = _mm256_set1_epi32(k.sy1);
  const __m256i pitch = _mm256_set1_epi32(int((uint32_t(k.pitch) << 16) | 1u));
  const int* src = reinterpret_cast<const int*>(k.src);
  auto at = [&]() GK_AVX2 {
    __m256i xy;
    if constexpr (kClamp) {
      const __m256i x = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(U, 16), x0), x1);
      const __m256i y = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(V, 16), y0), y1);
      xy = _mm256_or_si256(x, _mm256_slli_epi32(y, 16));
    } else {
      xy =
          _mm256_or_si256(_mm256_srli_epi32(U, 16), _mm256_and_si256(V, _mm256_set1_epi32(int(0xFFFF0000u))));
    }
    return _mm256_madd_epi16(xy, pitch);
  };
  // Eight plain loads: a gather, or reading the indices back from memory,
  // measured slower.
  auto fetch = [&](__m256i at) GK_AVX2 {
    // Indices two at a time: they are positive, so the halves of a 64-bit
    // lane need no sign extension.
    const __m128i a0 = _mm256_castsi256_si128(at), a1 = _mm256_extracti128_si256(at, 1);
    const uint64_t i0 = uint64_t(_mm_cvtsi128_si64(a0)), i1 = uint64_t(_mm_extract_epi64(a0, 1));
    const uint64_t i2 = uint64_t(_mm_cvtsi128_si64(a1)), i3 = uint64_t(_mm_extract_epi64(a1, 1));
    __m128i lo = _mm_cvtsi32_si128(src[uint32_t(i0)]);
    lo = _mm_insert_epi32(lo, src[i0 >> 32], 1);
    lo = _mm_insert_epi32(lo, src[uint32_t(i1)], 2);
    lo = _mm_insert_epi32(lo, src[i1 >> 32], 3);
    __m128i hi = _mm_cvtsi32_si128(src[uint32_t(i2)]);
    hi = _mm_insert_epi32(hi, src[i2 >> 32], 1);
    hi = _mm_insert_epi32(hi, src[uint32_t(i3)], 2);
    hi = _mm_insert_epi32(hi, src[i3 >> 32], 3);
    __m256i s = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    if constexpr (kTint) s = Tint8(s, rb, ag);
    return s;
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    Blend8<kAdd>(fetch(at()), dst + i);
    U = _mm256_add_epi32(U, U8);
    V = _mm256_add_epi32(V, V8);
  }
  if (i < n) {
    const __m256i mask = First(n - i);
    // Lanes past the end may step outside the source: they read texel 0.
    BlendSome<kAdd>(fetch(_mm256_and_si256(at(), mask)), dst + i, mask);
  }
}

bool Have() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

}  // namespace

RowFn WideRow(bool add, bool tint) {
  if (!Have()) return nullptr;
  if (add) return tint ? Row<true, true> : Row<true, false>;
  return tint ? Row<false, true> : Row<false, false>;
}

NearestFn WideNearest(bool add, bool tint, bool clamp) {
  if (!Have()) return nullptr;
  if (clamp) {
    if (add) return tint ? Nearest<true, true, true> : Nearest<true, false, true>;
    return tint ? Nearest<false, true, true> : Nearest<false, false, true>;
  }
  if (add) return tint ? Nearest<true, true, false> : Nearest<true, false, false>;
  return tint ? Nearest<false, true, false> : Nearest<false, false, false>;
}

#else

RowFn WideRow(bool, bool) { return nullptr; }
NearestFn WideNearest(bool, bool, bool) { return nullptr; }

#endif

}  // namespace gk::soft::kernel
