#pragma once
// Base of the drawable widgets (Image, Text): colour, raycast target, and the
// quad of the rect in output pixels.
#include "platform/Backend.h"
#include "platform/Object.h"

namespace gk {

class Canvas;

// The rect of a transform as seen on the output (origin top-left, y down).
struct ScreenQuad {
  float cx = 0, cy = 0, w = 0, h = 0;
  float rotationDeg = 0;  // clockwise on screen
  bool mirrored = false;  // an odd number of negative scales
  // Output pixels per local unit along the rect's height.
  float unitScale = 1;
};

class Graphic : public Component {
 public:
  Graphic() = default;
  Graphic(const Graphic&) = default;

  Color color = Color::white();
  bool raycastTarget = true;
  // Multiplies `color` when drawn; buttons tint their target through it so
  // the colour the game sets stays its own.
  Color tintColor = Color::white();

  const Graphic* AsGraphic() const override { return this; }

  // Appends this graphic's items; alpha is the CanvasGroup product above it.
  virtual void Emit(const Canvas& canvas, float alpha, DrawList& out) const = 0;
  // Whether the screen point lies on this graphic (the rect by default).
  virtual bool HitTest(const Canvas& canvas, Vec2 screen) const;

  static ScreenQuad QuadOf(const Transform& t, const Canvas& canvas);
};

}  // namespace gk
