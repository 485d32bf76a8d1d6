#include "platform/ui/Image.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/UiBackend.h"

namespace gk {

void Image::Emit(const Canvas& canvas, float alpha, DrawList& out) const {
  Color col = color * tintColor;
  col.a *= alpha;
  if (col.a <= 0) return;
  const ScreenQuad q = QuadOf(*transform(), canvas);
  if (q.w <= 0 || q.h <= 0) return;
  const float amount = fillMethod == FillMethod::None ? 1.0f : Mathf::Clamp01(fillAmount);
  if (amount <= 0) return;

  if (hasSprite()) {
    DrawSprite s;
    s.image = AssetPath::Sync(_spritePath, sprite);
    s.cx = q.cx, s.cy = q.cy, s.w = q.w, s.h = q.h;
    s.rotationDeg = q.rotationDeg;
    // The x edge already points the mirrored way (rotation), so what is left
    // to undo is a flip across it.
    s.flipY = q.mirrored;
    if (preserveAspect) {
      const Vec2 n = UiBackend::ImageSize(sprite);
      if (n.x > 0 && n.y > 0) {
        const float ar = n.x / n.y;
        if (q.w / q.h > ar)
          s.w = q.h * ar;
        else
          s.h = q.w / ar;
      }
    }
    s.tint = col;
    s.fill = fillMethod;
    s.fillAmount = amount;
    s.fillOrigin = fillOrigin;
    s.fillClockwise = fillClockwise;
    out.Add(std::move(s));
    return;
  }

  // A colour rect. Linear fills shrink it toward the origin edge; a radial
  // fill needs a sprite, so a plain rect shows whole while any is left.
  float w = q.w, h = q.h, cx = q.cx, cy = q.cy;
  const float r = q.rotationDeg * kDeg2Rad;
  const Vec2 ex{std::cos(r), std::sin(r)}, up{std::sin(r), -std::cos(r)};
  if (fillMethod == FillMethod::Horizontal && amount < 1) {
    const float shift = (w - w * amount) * 0.5f * (fillOrigin == 0 ? -1.0f : 1.0f);
    cx += ex.x * shift, cy += ex.y * shift;
    w *= amount;
  } else if (fillMethod == FillMethod::Vertical && amount < 1) {
    const float shift = (h - h * amount) * 0.5f * (fillOrigin == 0 ? -1.0f : 1.0f);
    cx += up.x * shift, cy += up.y * shift;
    h *= amount;
  }
  DrawRect d;
  d.x = cx - w * 0.5f, d.y = cy - h * 0.5f, d.w = w, d.h = h;
  d.rotationDeg = q.rotationDeg;
  d.color = col;
  d.cornerRadius = cornerRadius * q.unitScale;
  out.Add(d);
}

}  // namespace gk
