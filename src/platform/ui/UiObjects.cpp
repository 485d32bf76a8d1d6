/*
 * Builds UI objects in code, with CreateRect as the base step for plain and stretched rects, while
 * CreateCanvas sets up its own root object.
 */
#include "platform/ui/UiObjects.h"

#include "platform/Engine.h"

namespace gk {

GameObject* CreateRect(std::string name, Transform* parent, const RectLayout& layout) {
  GameObject* g = CreateGameObject(std::move(name), parent);
  g->layer = LayerMask::NameToLayer("UI");
  Transform* t = g->transform();
  // Marked as a rect before the anchor, pivot and size calls that describe one.
  t->isRect = true;
  t->SetAnchors(layout.anchorMin, layout.anchorMax);
  t->SetPivot(layout.pivot);
  t->SetSizeDelta(layout.size);
  t->SetAnchoredPosition(layout.anchoredPosition);
  return g;
}

GameObject* CreateStretchedRect(std::string name, Transform* parent) {
  // The braces follow RectLayout's field order. With anchors 0 to 1 and sizeDelta 0, a 400 wide
  // parent gives a 400 wide child.
  return CreateRect(std::move(name), parent, {{0, 0}, {0, 0}, {0, 0}, {1, 1}, {0.5f, 0.5f}});
}

Canvas* CreateCanvas(std::string name, Camera* cam, int sortingOrder) {
  GameObject* g = CreateGameObject(std::move(name));
  g->layer = LayerMask::NameToLayer("UI");
  g->transform()->isRect = true;
  // Settings first, then the component: its Awake places the root.
  Canvas* c = g->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  if (cam) {
    c->renderMode = RenderMode::Camera;
    c->worldCamera = cam;
  }
  // Runs last so the root is placed with the render mode and camera set above.
  c->SyncRoot();
  return c;
}

}  // namespace gk
