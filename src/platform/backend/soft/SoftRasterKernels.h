#pragma once
// Inside the rasteriser: what one span of pixels needs, the eight-pixel
// kernels, which live in their own file so only they are built for the wider
// instruction set, and a quad worked out once for the batch's bands.
#include <cstdint>

#include "platform/backend/soft/SoftRaster.h"

namespace gk::soft::kernel {

struct Span;
// Draws the n pixels of an unturned 1:1 row from the contiguous texels at s.
using RowFn = void (*)(const Span&, const uint32_t* s, uint32_t* d, int n);
// Draws the n pixels of a span from the nearest texels, u and v in 16.16.
using NearestFn = void (*)(const Span&, uint32_t* dst, int n, int32_t u, int32_t v);
// Draws the n pixels of a turned or scaled span; e0, e1 are the pie edges.
using SpanFn = void (*)(const Span&, uint32_t* dst, int n, int32_t u, int32_t v, float e0, float e1);

struct Span {
  const uint32_t* src;
  int pitch;
  int sx0, sy0, sx1, sy1;   // inclusive texel bounds
  int32_t du, dv;           // 16.16 steps per destination pixel
  uint32_t mr, mg, mb, ma;  // tint, already times alpha for the colour
  // Sector edge functions and their steps per pixel.
  float de0, de1;
  bool wide;     // sweep over half a turn: either edge admits
  bool uniform;  // the tint scales every channel alike
  bool scalar;   // one pixel at a time (tests compare the others with it)
  // Eight at a time where the CPU can: spans read inside the bounds, and
  // spans whose ends need the clamps.
  NearestFn inside = nullptr, clamped = nullptr;
};

// The eight-pixel kernels; null where the CPU lacks them.
RowFn WideRow(bool add, bool tint);
NearestFn WideNearest(bool add, bool tint, bool clamp);

}  // namespace gk::soft::kernel

namespace gk::soft {

// Everything about a quad that does not depend on the rows drawn: worked out
// once per item, then each band only walks its own rows.
struct PreparedQuad {
  kernel::Span k;
  kernel::SpanFn span;
  kernel::RowFn row;
  bool fastRow, copy, sector, upright;
  int bx0, bx1, y0, y1;  // columns of the clip, rows the quad may touch
  int uxs, uxe;          // columns of every row when upright
  double tx0, txx, txy, ty0, tyx, tyy;
  double u0, v0, dudx, dudy, dvdx, dvdy;
  double e00, e0x, e0y, e10, e1x, e1y;
};

// False when nothing of the quad shows.
bool PrepareQuad(const Canvas& c, const Image& src, const Quad& whole, PreparedQuad& p);
// The rows [r0, r1) of a prepared quad.
void DrawPrepared(const Canvas& c, const PreparedQuad& p, int r0, int r1);

}  // namespace gk::soft
