/*
 * Builds shapes as triangles for SDL_RenderGeometry. Outlines are made around the origin in
 * logical pixels, then Place turns them and moves them to the screen. Rectangles with square
 * corners and no rotation skip this and use plain fills; the others are a solid part plus rings
 * that fade to transparent. Radial fills are a textured fan around the sprite's centre, cut off
 * where the sweep ends.
 */
#include "platform/backend/sdl/SdlShapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Math.h"
#include "platform/backend/sdl/Round.h"

namespace gk::sdl {

namespace {

struct Transform2 {
  float cx, cy, c, s;
  Transform2(float cx_, float cy_, float deg)
      : cx(cx_), cy(cy_), c(std::cos(deg * kDeg2Rad)), s(std::sin(deg * kDeg2Rad)) {}
  // Screen y grows downwards, so a positive angle turns clockwise.
  SDL_FPoint operator()(float x, float y) const { return {cx + x * c - y * s, cy + x * s + y * c}; }
};

// Outline of a rounded rectangle around the origin, clockwise from the top
// right. Every call with the same `segs` gives the same number of points, so
// two of them can be joined into a ring.
void RoundedPolygon(float hx, float hy, float radius, int segs, std::vector<SDL_FPoint>& out) {
  out.clear();
  const float sx[4] = {1, 1, -1, -1}, sy[4] = {-1, 1, 1, -1};
  const float startDeg[4] = {-90, 0, 90, 180};
  const float rr = std::max(0.0f, radius);
  for (int k = 0; k < 4; ++k) {
    // The arc's centre lies one radius in from the corner. With segs 0 the radius cancels out and
    // the corner itself is emitted. Otherwise each corner gives segs + 1 points, so segs 2 makes
    // 12 in all, and a radius of 0 still gives that many, all equal.
    const float ccx = sx[k] * (hx - radius), ccy = sy[k] * (hy - radius);
    if (segs == 0) {
      out.push_back({ccx + sx[k] * rr, ccy + sy[k] * rr});
      continue;
    }
    for (int i = 0; i <= segs; ++i) {
      const float a = (startDeg[k] + 90.0f * i / segs) * kDeg2Rad;
      out.push_back({ccx + std::cos(a) * rr, ccy + std::sin(a) * rr});
    }
  }
}

SDL_Vertex V(SDL_FPoint p, SDL_Color c) { return SDL_Vertex{p, c, {0, 0}}; }

// Fans out from the first corner, not the centre: SDL's software renderer
// takes two neighbouring right triangles with axis-aligned legs for a
// rectangle, and centre fans of a 45-degree square are exactly that.
void AddConvex(std::vector<SDL_Vertex>& tris, const std::vector<SDL_FPoint>& poly, SDL_Color c) {
  for (size_t i = 1; i + 1 < poly.size(); ++i) {
    tris.push_back(V(poly[0], c));
    tris.push_back(V(poly[i], c));
    tris.push_back(V(poly[i + 1], c));
  }
}

// Joins the outlines with two triangles per edge, the modulo closing the loop. Both must have the
// same number of points, since `b` is indexed by the size of `a`; the colours blend from one to
// the other.
void AddRing(std::vector<SDL_Vertex>& tris, const std::vector<SDL_FPoint>& a, SDL_Color ca,
             const std::vector<SDL_FPoint>& b, SDL_Color cb) {
  const size_t n = a.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    tris.push_back(V(a[i], ca));
    tris.push_back(V(a[j], ca));
    tris.push_back(V(b[i], cb));
    tris.push_back(V(a[j], ca));
    tris.push_back(V(b[j], cb));
    tris.push_back(V(b[i], cb));
  }
}

void Place(std::vector<SDL_FPoint>& pts, const Transform2& t) {
  for (SDL_FPoint& p : pts) p = t(p.x, p.y);
}

}  // namespace

SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(RoundToLong(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

SDL_BlendMode ToSdl(BlendMode b) {
  return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

void DrawRectShape(SDL_Renderer* r, const DrawRect& d, float scale) {
  if (d.w <= 0 || d.h <= 0 || d.color.a <= 0) return;
  const SDL_Color c = ToSdl(d.color);
  SDL_SetRenderDrawBlendMode(r, ToSdl(d.blend));
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  const float hx = d.w / 2, hy = d.h / 2;
  // At most half the shorter side: a 40x20 rectangle asking for 15 gets 10.
  const float radius = std::clamp(d.cornerRadius, 0.0f, std::min(hx, hy));
  // An outline of half the shorter side or more leaves no hole, so the shape is simply filled.
  const bool frame = d.outline > 0 && d.outline < std::min(hx, hy);
  if (d.rotationDeg == 0 && radius == 0) {  // the renderer's own fast path, crisp edges
    if (!frame) {
      const SDL_FRect rc{d.x, d.y, d.w, d.h};
      SDL_RenderFillRectF(r, &rc);
      return;
    }
    const float o = d.outline;
    // The upright bars fit between the top and bottom ones. Overlapping corners would be blended
    // twice and show in a translucent colour.
    const SDL_FRect sides[4] = {{d.x, d.y, d.w, o},
                                {d.x, d.y + d.h - o, d.w, o},
                                {d.x, d.y + o, o, d.h - 2 * o},
                                {d.x + d.w - o, d.y + o, o, d.h - 2 * o}};
    SDL_RenderFillRectsF(r, sides, 4);
    return;
  }
  const Transform2 t(d.x + hx, d.y + hy, d.rotationDeg);
  const float aa = 1.0f / std::max(scale, 0.01f);  // one output pixel
  // About one segment per three output pixels of radius: 12 at scale 2 gives 8. The same count is
  // used for every outline below, as AddRing needs.
  const int segs = radius > 0 ? std::clamp(static_cast<int>(std::ceil(radius * scale / 3)), 2, 16) : 0;
  // Same colour with zero alpha, so the fringe fades without shifting towards black.
  SDL_Color clear = c;
  clear.a = 0;
  std::vector<SDL_FPoint> outer, fringe;
  std::vector<SDL_Vertex> tris;
  RoundedPolygon(hx, hy, radius, segs, outer);
  RoundedPolygon(hx + aa, hy + aa, radius + aa, segs, fringe);
  Place(outer, t);
  Place(fringe, t);
  // The fade lies outside the nominal edge; the solid part keeps its full size. For a frame, the
  // second fade runs inwards into the hole.
  AddRing(tris, fringe, clear, outer, c);
  if (!frame) {
    AddConvex(tris, outer, c);
  } else {
    const float o = d.outline;
    std::vector<SDL_FPoint> inner, innerFringe;
    RoundedPolygon(hx - o, hy - o, std::max(0.0f, radius - o), segs, inner);
    RoundedPolygon(hx - o - aa, hy - o - aa, std::max(0.0f, radius - o - aa), segs, innerFringe);
    Place(inner, t);
    Place(innerFringe, t);
    AddRing(tris, outer, c, inner, c);
    AddRing(tris, inner, c, innerFringe, clear);
  }
  SDL_RenderGeometry(r, nullptr, tris.data(), static_cast<int>(tris.size()), nullptr, 0);
}

void DrawRadial(SDL_Renderer* r, SDL_Texture* tex, const RadialFill& f) {
  const float amount = std::clamp(f.amount, 0.0f, 1.0f);
  if (amount <= 0 || f.w <= 0 || f.h <= 0) return;
  const float hx = f.w / 2, hy = f.h / 2;
  // Angles in screen space (y down): 0 right, 90 bottom; clockwise increases.
  static const float kOriginDeg[4] = {90, 0, 270, 180};
  const float start = kOriginDeg[std::clamp(f.origin, 0, 3)];
  const float dir = f.clockwise ? 1.0f : -1.0f;
  const float sweep = amount * 360.0f;
  std::vector<float> angles{start};
  // Corners lie between rays: include every corner the sweep passes.
  const float cornerDeg = std::atan2(hy, hx) * kRad2Deg;
  const float corners[4] = {cornerDeg, 180 - cornerDeg, 180 + cornerDeg, 360 - cornerDeg};
  std::vector<float> passed;
  for (float c : corners) {
    // Degrees travelled from the start until the corner is met; adding 720 keeps fmod's argument
    // positive. Clockwise from 270, the corner at 45 gives -225 + 720 = 495, so 135.
    float off = std::fmod((c - start) * dir + 720.0f, 360.0f);
    if (off > 0 && off < sweep) passed.push_back(off);
  }
  std::sort(passed.begin(), passed.end());
  for (float off : passed) angles.push_back(start + dir * off);
  angles.push_back(start + dir * sweep);

  const Transform2 t(f.cx, f.cy, f.rotationDeg);
  auto vertex = [&](float x, float y) {
    float u = (x + hx) / f.w, v = (y + hy) / f.h;
    if (f.flipX) u = 1 - u;
    if (f.flipY) v = 1 - v;
    return SDL_Vertex{t(x, y), f.tint, {u, v}};
  };
  std::vector<SDL_Vertex> verts{vertex(0, 0)};
  for (float a : angles) {
    const float c = std::cos(a * kDeg2Rad), s = std::sin(a * kDeg2Rad);
    // Distance along the ray to the nearer of the side and the top or bottom edge. The threshold
    // avoids dividing by zero when a ray runs along an axis.
    const float k = std::min(std::fabs(c) > 1e-6f ? hx / std::fabs(c) : 1e9f,
                             std::fabs(s) > 1e-6f ? hy / std::fabs(s) : 1e9f);
    verts.push_back(vertex(c * k, s * k));
  }
  std::vector<int> idx;
  // A quarter of a square clockwise from the top has rays at 270, 315 and 360, so two triangles.
  // The fan is not closed: at a full sweep the last ray falls on the first.
  for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
  // The tint travels in the vertices, so modulation left on the texture by other draws must not
  // multiply it again.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

}  // namespace gk::sdl
