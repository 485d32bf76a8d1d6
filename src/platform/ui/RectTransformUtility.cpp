/*
 * Converts points between screen, world and rect-local space. The rectangle queries all start from
 * ScreenToWorldPoint, which asks the camera or, without one, applies the canvas's reference
 * scaling. The containment test adds the step into local space and compares the result with the
 * rect.
 */
#include "platform/ui/RectTransformUtility.h"

#include "platform/ui/Canvas.h"

namespace gk {

Vec3 RectTransformUtility::ScreenToWorldPoint(const Camera* cam, Vec2 screen) {
  if (cam) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return Vec3{Canvas::ScreenToReference(screen)};
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vec3 world) {
  if (cam) {
    Vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  return Canvas::ReferenceToScreen({world.x, world.y});
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const Transform* rect, Vec2 screen,
                                                              const Camera* cam, Vec3& out) {
  out = ScreenToWorldPoint(cam, screen);
  // Only the depth comes from the rect; x and y stay as converted.
  if (rect) out.z = rect->position().z;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Transform* rect, Vec2 screen,
                                                              const Camera* cam, Vec2& out) {
  if (!rect) return false;
  const Vec3 local = rect->InverseTransformPoint(ScreenToWorldPoint(cam, screen));
  out = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const Transform* rect, Vec2 screen,
                                                        const Camera* cam) {
  Vec2 local;
  // A null rect ends here, before it is dereferenced below.
  if (!ScreenPointToLocalPointInRectangle(rect, screen, cam, local)) return false;
  return rect->rect().Contains(local);
}

}  // namespace gk
