#pragma once
// What a pointer handler is told. Positions are screen pixels, origin
// bottom-left, y up (same space as Input::mousePosition()).
#include "platform/Camera.h"
#include "platform/Object.h"

namespace gk {

class Canvas;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Canvas> canvas;
  Vec3 worldPosition;  // the hit in the canvas's world space
  Vec2 screenPosition;
  int sortingOrder = 0;
  int depth = 0;  // draw order inside the canvas; higher is on top
  bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
  int button = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  Vec2 scrollDelta;  // wheel notches of this frame (OnScroll)

  // The object receiving drag events. A BeginDrag handler may set it to
  // another object (its parent, say); Drag and EndDrag then go there.
  Ref<GameObject> pointerDrag;
  Ref<GameObject> pointerEnter;
  // The object that took the press (its down handler, else its click handler).
  Ref<GameObject> pointerPress;
  Ref<GameObject> rawPointerPress;  // what was hit at the press
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<Camera> enterEventCamera;  // null for overlay canvases
  Ref<Camera> pressEventCamera;

  bool used = false;
  void Use() { used = true; }
};

}  // namespace gk
