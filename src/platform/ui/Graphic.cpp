#include "platform/ui/Graphic.h"

#include "platform/Camera.h"
#include "platform/ui/Canvas.h"

namespace gk {

ScreenQuad Graphic::QuadOf(const Transform& t, const Canvas& canvas) {
  const CanvasMapping map = canvas.Mapping();
  Vec3 w[4];
  t.GetWorldCorners(w);
  const float H = static_cast<float>(Screen::height);
  Vec2 o[4];
  for (int i = 0; i < 4; ++i) {
    Vec2 s = map(w[i]);
    o[i] = {s.x, H - s.y};
  }
  ScreenQuad q;
  q.cx = (o[0].x + o[2].x) * 0.5f;
  q.cy = (o[0].y + o[2].y) * 0.5f;
  const Vec2 ex = o[3] - o[0], ey = o[1] - o[0];
  q.w = ex.magnitude();
  q.h = ey.magnitude();
  // An unturned rect (nearly every one) skips atan2, whose answer there is
  // its own y argument, sign of zero included.
  if (q.w > 0) q.rotationDeg = ex.y == 0 && ex.x > 0 ? ex.y * kRad2Deg : Mathf::Atan2Deg(ex.y, ex.x);
  // On the output (y down) an unmirrored rect turns from its x edge to its y
  // edge anticlockwise.
  q.mirrored = ex.x * ey.y - ex.y * ey.x > 0;
  const Transform::Affine& a = t.localToWorld();
  const Vec2 u0 = map(a.Apply({0, 0, 0}));
  const Vec2 u1 = map(a.Apply({0, 1, 0}));
  q.unitScale = (u1 - u0).magnitude();
  return q;
}

bool Graphic::HitTest(const Canvas& canvas, Vec2 screen) const {
  const Vec3 local = transform()->InverseTransformPoint(canvas.ScreenToWorld(screen));
  return transform()->rect().Contains({local.x, local.y});
}

}  // namespace gk
