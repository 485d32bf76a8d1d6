#pragma once
// A sprite (or a plain colour rect without one) filling its rect, optionally
// cut by a horizontal, vertical or radial fill.
#include <string>

#include "platform/ui/Graphic.h"

namespace gk {

class Image final : public Behaviour<Image, Graphic> {
 public:
  // Path under content/sprites, e.g. "ui/button.svg"; empty draws a colour rect.
  std::string sprite;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom,
  // 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Keeps the sprite's native aspect, centred in the rect.
  bool preserveAspect = false;
  float cornerRadius = 0;  // colour rects only

  bool hasSprite() const { return !sprite.empty(); }
  void Emit(const Canvas& canvas, float alpha, DrawList& out) const override;

 private:
  mutable AssetPath _spritePath;  // `sprite`, interned when it changes
};

}  // namespace gk
