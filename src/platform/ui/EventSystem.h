#pragma once
// Turns this frame's pointer events (Input::pointerEvents(), in order) into
// widget events, delivered through the Component pointer virtuals to the
// components whose `pointerEvents` mask has the bit.
//
// Delivery: a press goes to the first object up the hierarchy from the hit
// that handles PointerDown (else the one that handles Click); that object is
// pointerPress. pointerDrag is the first object up from the hit that handles
// Drag or BeginDrag. After the pointer moves dragThreshold screen pixels from
// the press, BeginDrag goes to pointerDrag (which the handler may re-target),
// then Drag on every move; a started drag cancels the click. On release:
// PointerUp to pointerPress; Click if the release hits the same object that
// took the press and no drag began; Drop to the first Drop handler up from
// what is hit at the release; EndDrag to pointerDrag. Enter/Exit follow the
// hovered hierarchy.
//
// Raycasts: canvases and their nested layers (Canvas.h) from the top of the
// drawing order down, and within each from the top of its drawing order down. Only graphics with
// raycastTarget count, on active objects not on the "Ignore Raycast" layer, outside any subtree whose
// CanvasGroup has blocksRaycasts false, inside every RectMask.
//
// Handlers may destroy, deactivate or re-parent objects: targets are handles
// re-checked before each delivery.
#include <vector>

#include "platform/Object.h"
#include "platform/ui/PointerEventData.h"

namespace gk {

class EventSystem final : public Behaviour<EventSystem> {
 public:
  float dragThreshold = 10;  // screen pixels

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The live event system (the last enabled), or null.
  static EventSystem* current() { return _current.get(); }

  // Every raycast target under the screen point, topmost first.
  static std::vector<RaycastResult> RaycastAll(Vec2 screenPos);
  // Whether the pointer is over any raycast target now.
  bool IsPointerOverGameObject() const;

  // Reads Input::pointerEvents() for this frame (the engine calls it).
  void Process();
  const PointerEventData& pointerData() const { return _data; }

  // First object from g up (g included) with an enabled handler for the bit.
  static GameObject* GetEventHandler(GameObject* g, uint32_t bit);
  // Calls the handler for the bit on every enabled component of g that wants
  // it; false when none did.
  static bool Execute(GameObject* g, PointerEventData& e, uint32_t bit);
  // Execute on the first handler up the hierarchy; returns that object.
  static GameObject* ExecuteHierarchy(GameObject* g, PointerEventData& e, uint32_t bit);

 private:
  void Install();
  void Uninstall();
  void OnDown(Vec2 p);
  void OnMove(Vec2 p);
  void OnUp(Vec2 p);
  void UpdateHover(GameObject* hit);
  void Hit(Vec2 p);
  PointerEventData _data;
  Ref<GameObject> _pointerClick;  // the click handler under the press
  bool _held = false;
  std::vector<Ref<GameObject>> _hovered;  // the hover chain, innermost first
  static inline Ref<EventSystem> _current;
};

}  // namespace gk
