/*
 * Adds one tinted sprite covering the object's rect to the draw list, or nothing when it would not
 * be visible.
 */
#include "roguelike/RoguelikeCardFace.h"

namespace gk {

void RoguelikeCardFace::Emit(const Canvas& canvas, float alpha, DrawList& out) const {
  Color col = color * tintColor;
  col.a *= alpha;
  // Tested after the alpha product, so a card under a fully faded canvas is skipped too.
  if (col.a <= 0 || sprite.empty()) return;
  const ScreenQuad q = QuadOf(*transform(), canvas);
  if (q.w <= 0 || q.h <= 0) return;
  DrawSprite s;
  s.image = sprite;
  s.cx = q.cx, s.cy = q.cy, s.w = q.w, s.h = q.h;
  s.rotationDeg = q.rotationDeg;
  s.flipY = q.mirrored;
  s.tint = col;
  out.Add(std::move(s));
}

}  // namespace gk
