#pragma once
// Small builders for UI objects in code (scene builders, templates, tests).
#include <string>

#include "platform/Object.h"
#include "platform/ui/Canvas.h"

namespace gk {

struct RectLayout {
  Vec2 anchoredPosition{0, 0};
  Vec2 size{100, 100};  // sizeDelta
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
};

// An object with a rect transform on the "UI" layer, under parent (or at the
// root of the active scene).
GameObject* CreateRect(std::string name, Transform* parent, const RectLayout& layout = {});
// Same, stretched over the whole parent rect.
GameObject* CreateStretchedRect(std::string name, Transform* parent);
// A canvas object at the scene root; camera mode when cam is given.
Canvas* CreateCanvas(std::string name, Camera* cam = nullptr, int sortingOrder = 0);

}  // namespace gk
