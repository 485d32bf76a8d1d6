/*
 * Turns a sprite's transform, pivot, size and flips into one placed quad that serves both the
 * world bounds and drawing. Drawing maps the quad to output pixels, culls it, tints it and passes
 * it to EmitSpriteQuad.
 */
#include "platform/render/SpriteRenderer.h"

#include <cmath>

namespace gk {

namespace {

struct Placement {
  Vec3 centre;            // world
  float w = 0, h = 0;     // world, unsigned
  float rotationDeg = 0;  // world, counter-clockwise
  bool flipX = false, flipY = false;
};

Placement Place(const SpriteRenderer& r) {
  const Transform* t = r.transform();
  Vec2 size = r.WorldSize();
  // Offset from the pivot to the quad's centre: a 2 x 1 sprite with pivot (0, 0) gives (1, 0.5),
  // so its lower left corner lies on the transform.
  Vec3 local{(0.5f - r.pivot.x) * size.x, (0.5f - r.pivot.y) * size.y, 0};
  Vec3 scale = t->lossyScale();
  Placement p;
  p.centre = t->TransformPoint(local);
  p.w = size.x * std::fabs(scale.x);
  p.h = size.y * std::fabs(scale.y);
  p.rotationDeg = t->rotationZ();
  // A negative scale mirrors the image rather than turning it.
  p.flipX = r.flipX != (scale.x < 0);
  p.flipY = r.flipY != (scale.y < 0);
  return p;
}

}  // namespace

Vec2 SpriteRenderer::WorldSize() const {
  // Both sides must be positive: {2, 0} still takes the image's size.
  if (size.x > 0 && size.y > 0) return size;
  if (sprite.empty()) return {0, 0};
  Vec2 px = Renderer::ImageSize(sprite);
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return px / ppu;
}

Bounds SpriteRenderer::bounds() const {
  Placement p = Place(*this);
  float rad = p.rotationDeg * kDeg2Rad;
  float c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  // A 2 x 1 quad turned 90 degrees gets extents (0.5, 1).
  Vec3 ext{(p.w * c + p.h * s) * 0.5f, (p.w * s + p.h * c) * 0.5f, 0};
  return {p.centre, ext};
}

bool SpriteRenderer::AppendDrawItems(const FrameView& view, DrawList& out) const {
  if (sprite.empty()) return false;
  Placement p = Place(*this);
  if (p.w <= 0 || p.h <= 0) return false;
  const Looks& looks = this->looks();
  DrawSprite q;
  q.image = TextureOr(sprite);
  Vec2 c = view.ToPixels(p.centre);
  q.cx = c.x;
  q.cy = c.y;
  q.w = p.w * view.pixelsPerUnit;
  q.h = p.h * view.pixelsPerUnit;
  // Half the diagonal covers the quad at every angle: 300 x 400 pixels gives a radius of 250.
  if (!view.Overlaps(c, 0.5f * std::sqrt(q.w * q.w + q.h * q.h))) return false;
  // World angles turn counter-clockwise with y up; output pixels have y down,
  // where the same turn reads as clockwise-negative.
  q.rotationDeg = -p.rotationDeg;
  q.flipX = p.flipX;
  q.flipY = p.flipY;
  q.tint = color * looks.color;
  if (q.tint.a <= 0) return false;
  EmitSpriteQuad(view, out, q, looks.emission);
  return true;
}

}  // namespace gk
