#pragma once
// A sprite in the world: an image from content/sprites, tinted, flipped and
// sized in world units (native pixels / pixelsPerUnit unless `size` is set).
#include <string>

#include "platform/render/Renderer.h"

namespace gk {

class SpriteRenderer final : public Behaviour<SpriteRenderer, Renderer> {
 public:
  std::string sprite;  // path under content/sprites; empty draws nothing
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  float pixelsPerUnit = 100;
  Vec2 size{0, 0};  // world units before scale; zero: from the image
  Vec2 pivot{0.5f, 0.5f};

  // Local size in world units, before the transform's scale.
  Vec2 WorldSize() const;
  // Axis-aligned world box of the rotated, scaled quad.
  Bounds bounds() const override;
  bool AppendDrawItems(const FrameView& view, DrawList& out) const override;
};

}  // namespace gk
