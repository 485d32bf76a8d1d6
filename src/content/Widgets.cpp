/*
 * Builds canvas objects by stacking small helpers: UiRect or Stretch makes the rect, and the
 * label, picture and button builders add components to one. Callers get the object or component
 * back, so they can go on adjusting it. MakeButton combines the others, putting an outlined label
 * inside the rect that carries the art.
 */
#include "content/Widgets.h"

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gk {

GameObject* UiRect(const std::string& name, Transform* parent, float x, float y, float w, float h) {
  GameObject* g = CreateGameObject(name, parent);
  Transform* t = g->transform();
  t->isRect = true;
  t->SetAnchors({0, 1}, {0, 1});
  t->SetPivot({0.5f, 0.5f});
  t->SetSizeDelta({w, h});
  // The anchor is the parent's top-left corner but the pivot is the rect's centre, so the position
  // adds half the size and flips y. For x 100, y 200, w 300, h 80 the centre lands at (250, -240).
  t->SetAnchoredPosition({x + w / 2, -(y + h / 2)});
  return g;
}

GameObject* Stretch(const std::string& name, Transform* parent) {
  GameObject* g = CreateGameObject(name, parent);
  Transform* t = g->transform();
  t->isRect = true;
  t->SetAnchors({0, 0}, {1, 1});
  // With the anchors at opposite corners, a zero size delta means exactly the parent's size.
  t->SetSizeDelta({0, 0});
  t->SetAnchoredPosition({0, 0});
  return g;
}

Text* Label(const std::string& name, Transform* parent, float x, float y, float w, float h,
            const std::string& s, float size, Color c) {
  return AddLabel(UiRect(name, parent, x, y, w, h), s, size, c);
}

Text* AddLabel(GameObject* g, const std::string& s, float size, Color c) {
  auto* t = g->AddComponent<Text>();
  t->SetText(s);
  t->fontSize = size;
  t->bold = true;
  t->color = c;
  t->raycastTarget = false;
  return t;
}

Image* Picture(const std::string& name, Transform* parent, float x, float y, float w, float h,
               const std::string& sprite) {
  auto* img = UiRect(name, parent, x, y, w, h)->AddComponent<Image>();
  img->sprite = sprite;
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

// Returns its argument so that it can wrap the call that creates the label.
Text* Outlined(Text* t, float width) {
  t->outlineWidth = width;
  t->outlineColor = palette::Ink;
  return t;
}

Button* MakeButton(const std::string& name, Transform* parent, float x, float y, float w, float h,
                   const std::string& caption, const std::string& sprite) {
  GameObject* g = UiRect(name, parent, x, y, w, h);
  g->AddComponent<Image>()->sprite = sprite;
  auto* b = g->AddComponent<Button>();
  // The face of the button art is its upper four fifths; the rest is the bevel.
  Outlined(Label("Label", g->transform(), 0, 0, w, h * 0.8f, caption, 50));
  return b;
}

}  // namespace gk
