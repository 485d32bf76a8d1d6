#pragma once
// Conversions between screen pixels (bottom-left origin, y up), world space
// and rect-local space. `cam` null means an overlay canvas, whose world space
// is reference pixels (screen / Canvas::ScaleFactor()); otherwise the
// camera's ScreenToWorldPoint/WorldToScreenPoint is used. Pass the event's
// pressEventCamera / enterEventCamera, or the canvas's eventCamera().
#include "platform/Camera.h"
#include "platform/Object.h"

namespace gk {

class RectTransformUtility {
 public:
  // The screen point in rect's local space (pivot at the origin). Always true:
  // the UI is flat, every screen point has a local point.
  static bool ScreenPointToLocalPointInRectangle(const Transform* rect, Vec2 screen, const Camera* cam,
                                                 Vec2& out);
  static bool ScreenPointToWorldPointInRectangle(const Transform* rect, Vec2 screen, const Camera* cam,
                                                 Vec3& out);
  static bool RectangleContainsScreenPoint(const Transform* rect, Vec2 screen, const Camera* cam = nullptr);
  static Vec2 WorldToScreenPoint(const Camera* cam, Vec3 world);
  static Vec3 ScreenToWorldPoint(const Camera* cam, Vec2 screen);
};

}  // namespace gk
