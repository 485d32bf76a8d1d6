/*
 * Turns pointer and wheel input into handler calls on UI objects. The engine's uiDispatch hook
 * runs Process, which passes each event to OnDown, OnMove or OnUp; these refresh the raycast, find
 * receivers by walking up the hierarchy and call them through Execute. Press state lives from an
 * accepted down to its up, while the hover chain carries over between events. Handlers may change
 * the scene at any call, so targets are kept as Refs and looked up again before use.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransformUtility.h"

namespace gk {

namespace {

// One of these bits is enough to make an object the drag target.
constexpr uint32_t kDragHandlers = kBeginDrag | kDrag | kEndDrag;

int IgnoreRaycastLayer() {
  static const int layer = LayerMask::NameToLayer("Ignore Raycast");
  return layer;
}

void Deliver(Component* c, PointerEventData& e, uint32_t bit) {
  switch (bit) {
    case kPointerDown:
      c->OnPointerDown(e);
      break;
    case kPointerUp:
      c->OnPointerUp(e);
      break;
    case kPointerClick:
      c->OnPointerClick(e);
      break;
    case kBeginDrag:
      c->OnBeginDrag(e);
      break;
    case kDrag:
      c->OnDrag(e);
      break;
    case kEndDrag:
      c->OnEndDrag(e);
      break;
    case kDrop:
      c->OnDrop(e);
      break;
    case kPointerEnter:
      c->OnPointerEnter(e);
      break;
    case kPointerExit:
      c->OnPointerExit(e);
      break;
    case kScroll:
      c->OnScroll(e);
      break;
    default:
      break;
  }
}

bool Handles(const GameObject* g, uint32_t bits) {
  for (const auto& c : g->components())
    if ((c->pointerEvents & bits) && c->isActiveAndEnabled()) return true;
  return false;
}

// blocked is a by-value copy for each branch, while depth is one counter shared by the whole walk,
// so it rises in drawing order.
void RaycastNode(const Canvas& canvas, const GameObject* g, Vec2 screen, bool blocked, int& depth,
                 std::vector<RaycastResult>& out) {
  if (!g->activeSelf()) return;
  // A nested layer is hit-tested in its own place.
  if (auto* nested = g->GetComponent<Canvas>();
      nested && nested != &canvas && nested->overrideSorting && nested->enabled())
    return;
  // A blocked subtree is still walked, because a group further down that ignores its parents can
  // accept hits again.
  if (auto* grp = g->GetComponent<CanvasGroup>(); grp && grp->enabled())
    blocked = grp->ignoreParentGroups ? !grp->blocksRaycasts : blocked || !grp->blocksRaycasts;
  if (auto* m = g->GetComponent<RectMask>(); m && m->enabled())
    if (!RectTransformUtility::RectangleContainsScreenPoint(g->transform(), screen, canvas.eventCamera()))
      return;
  // Applies to this object alone; children on other layers can still be hit.
  const bool layerOk = g->layer != IgnoreRaycastLayer();
  for (const auto& comp : g->components()) {
    const Graphic* gr = comp->AsGraphic();
    if (!gr) continue;
    // Counted before the tests, so graphics that miss also advance the order.
    ++depth;
    if (blocked || !layerOk || !gr->raycastTarget || !gr->enabled() || !gr->HitTest(canvas, screen)) continue;
    RaycastResult r;
    r.gameObject = g;
    r.canvas = &canvas;
    r.worldPosition = canvas.ScreenToWorld(screen);
    r.screenPosition = screen;
    r.sortingOrder = canvas.sortingOrder;
    r.depth = depth;
    out.push_back(std::move(r));
    break;  // one hit per object
  }
  for (const Transform* child : g->transform()->children())
    RaycastNode(canvas, child->gameObject(), screen, blocked, depth, out);
}

Camera* CameraOf(const RaycastResult& r) {
  Canvas* c = r.canvas.get();
  return c ? c->eventCamera() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- lifetime

void EventSystem::Install() {
  // The latest to enable takes over. The hook captures nothing and asks for current() on each
  // call, so it follows a later change of instance.
  _current = this;
  Engine::uiDispatch = [] {
    if (EventSystem* es = current(); es && es->isActiveAndEnabled()) es->Process();
  };
}

// Reached from both OnDisable and OnDestroy; the second call ends at this test. The hook is
// cleared first and comes back only if another active system is found to install itself.
void EventSystem::Uninstall() {
  if (_current.get() != this) return;
  _current.reset();
  Engine::uiDispatch = nullptr;
  for (EventSystem* other : FindObjectsOfType<EventSystem>())
    if (other != this && other->isActiveAndEnabled() && !other->gameObject()->isDestroyed()) {
      other->Install();
      break;
    }
}

void EventSystem::Awake() { Install(); }
void EventSystem::OnEnable() { Install(); }
void EventSystem::OnDisable() {
  // Press and hover are forgotten here without sending PointerUp, EndDrag or PointerExit.
  _held = false;
  _data = {};
  _hovered.clear();
  Uninstall();
}
void EventSystem::OnDestroy() { Uninstall(); }

// ---------------------------------------------------------------- delivery

GameObject* EventSystem::GetEventHandler(GameObject* g, uint32_t bits) {
  for (; g; g = g->parentObject())
    if (Handles(g, bits)) return g;
  return nullptr;
}

// Receivers are gathered before the first call, since a handler may change the component list
// being iterated. Each is checked again before delivery, so one disabled by an earlier handler is
// skipped. The result tells whether there were receivers at the start.
bool EventSystem::Execute(GameObject* g, PointerEventData& e, uint32_t bit) {
  if (!g || !g->activeInHierarchy()) return false;
  std::vector<Ref<Component>> targets;
  for (const auto& c : g->components())
    if ((c->pointerEvents & bit) && c->isActiveAndEnabled()) targets.emplace_back(c.get());
  for (auto& t : targets)
    if (Component* c = t.get(); c && c->isActiveAndEnabled()) Deliver(c, e, bit);
  return !targets.empty();
}

GameObject* EventSystem::ExecuteHierarchy(GameObject* g, PointerEventData& e, uint32_t bit) {
  GameObject* h = GetEventHandler(g, bit);
  if (h) Execute(h, e, bit);
  return h;
}

// ---------------------------------------------------------------- raycasts

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPos) {
  std::vector<RaycastResult> all;
  std::vector<Canvas*> canvases = Canvas::AllCanvases();
  // Topmost canvas first: the drawing order reversed.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    // Placed again before testing, so hits match the current screen and camera.
    c->SyncRoot();
    std::vector<RaycastResult> hits;
    int depth = 0;
    RaycastNode(*c, c->gameObject(), screenPos, !c->isRootCanvas() && c->InheritedBlocked(), depth, hits);
    // A higher depth was drawn later and lies on top. Depth restarts for each canvas, so the sort
    // must stay within one canvas.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.depth > b.depth; });
    for (auto& h : hits) all.push_back(std::move(h));
  }
  return all;
}

bool EventSystem::IsPointerOverGameObject() const { return !RaycastAll(Input::mousePosition()).empty(); }

// ---------------------------------------------------------------- pointer

void EventSystem::Process() {
  const std::vector<PointerEvent> events = Input::pointerEvents();
  for (const PointerEvent& ev : events) {
    // A handler may have disabled this system; the remaining events are then dropped.
    if (!isActiveAndEnabled()) return;
    switch (ev.type) {
      case PointerEvent::Type::Down:
        OnDown(ev.position);
        break;
      case PointerEvent::Type::Move:
        OnMove(ev.position);
        break;
      case PointerEvent::Type::Up:
        OnUp(ev.position);
        break;
    }
  }
  // The wheel goes to the first scroll handler under the pointer.
  Vec2 wheel = Input::mouseScrollDelta();
  if ((wheel.x != 0 || wheel.y != 0) && isActiveAndEnabled()) {
    std::vector<RaycastResult> hits = RaycastAll(Input::mousePosition());
    if (!hits.empty()) {
      // A copy keeps the wheel's position and raycast out of the press state in _data.
      PointerEventData e = _data;
      e.position = Input::mousePosition();
      e.scrollDelta = wheel;
      e.pointerCurrentRaycast = hits.front();
      ExecuteHierarchy(hits.front().gameObject.get(), e, kScroll);
    }
  }
}

void EventSystem::Hit(Vec2 p) {
  // Needs the previous position, so it must come before the overwrite.
  _data.delta = p - _data.position;
  _data.position = p;
  std::vector<RaycastResult> hits = RaycastAll(p);
  _data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : std::move(hits.front());
  _data.enterEventCamera = CameraOf(_data.pointerCurrentRaycast);
}

// Compares whole ancestor chains, so shared ancestors get no event: moving from A to its sibling B
// under P sends Exit to A and Enter to B, and nothing to P. An unchanged chain sends nothing.
void EventSystem::UpdateHover(GameObject* hit) {
  std::vector<Ref<GameObject>> chain;
  for (GameObject* g = hit; g; g = g->parentObject()) chain.emplace_back(g);
  if (chain == _hovered) return;
  auto contains = [](const std::vector<Ref<GameObject>>& v, const Ref<GameObject>& r) {
    return std::find(v.begin(), v.end(), r) != v.end();
  };
  const std::vector<Ref<GameObject>> old = std::move(_hovered);
  _hovered = chain;
  _data.pointerEnter = hit;
  for (const auto& o : old)
    if (!contains(chain, o)) Execute(o.get(), _data, kPointerExit);
  for (const auto& n : chain)
    if (!contains(old, n)) Execute(n.get(), _data, kPointerEnter);
}

void EventSystem::OnDown(Vec2 p) {
  // One press at a time: a second down is ignored until the up arrives.
  if (_held) return;
  _held = true;
  Hit(p);
  GameObject* hit = _data.pointerCurrentRaycast.gameObject.get();
  UpdateHover(hit);
  // Hit measured the jump from the last known position, which is not movement of this press.
  _data.delta = {};
  _data.pressPosition = p;
  _data.dragging = false;
  _data.eligibleForClick = true;
  _data.used = false;
  _data.pointerPressRaycast = _data.pointerCurrentRaycast;
  _data.pressEventCamera = CameraOf(_data.pointerPressRaycast);
  _data.rawPointerPress = hit;
  // Drag and click targets are chosen before PointerDown goes out, so a handler that replaces
  // pointerDrag in the event data has the last word.
  _data.pointerDrag = GetEventHandler(hit, kDragHandlers);
  _pointerClick = GetEventHandler(hit, kPointerClick);
  GameObject* press = ExecuteHierarchy(hit, _data, kPointerDown);
  // With no PointerDown handler, the click handler stands in and receives the later PointerUp.
  _data.pointerPress = press ? press : _pointerClick.get();
}

void EventSystem::OnMove(Vec2 p) {
  Hit(p);
  UpdateHover(_data.pointerCurrentRaycast.gameObject.get());
  if (!_held || !_data.pointerDrag) return;
  if (!_data.dragging) {
    // Squared lengths avoid a root. At a threshold of 10, a move of (6, 8) gives 100, which is not
    // below 100, so the drag starts.
    if ((p - _data.pressPosition).sqrMagnitude() < dragThreshold * dragThreshold) return;
    _data.dragging = true;
    _data.eligibleForClick = false;  // a drag is never a click
    // The handler may re-target pointerDrag, which is why it is read again below. The same move
    // then also sends the first Drag.
    Execute(_data.pointerDrag.get(), _data, kBeginDrag);
  }
  // The press loses its object once a drag that is not its own runs.
  if (GameObject* press = _data.pointerPress.get(); press && press != _data.pointerDrag.get()) {
    Execute(press, _data, kPointerUp);
    // Clearing the press keeps later moves and the release from sending PointerUp again.
    _data.pointerPress.reset();
    _data.rawPointerPress.reset();
  }
  if (GameObject* drag = _data.pointerDrag.get()) Execute(drag, _data, kDrag);
}

void EventSystem::OnUp(Vec2 p) {
  if (!_held) return;
  _held = false;
  Hit(p);
  GameObject* over = _data.pointerCurrentRaycast.gameObject.get();
  if (GameObject* press = _data.pointerPress.get()) Execute(press, _data, kPointerUp);
  // Comparing handlers rather than hit objects lets a press on a button's label and a release on
  // its icon still click the button.
  GameObject* click = GetEventHandler(over, kPointerClick);
  if (_data.eligibleForClick && click && _pointerClick.get() == click) {
    _data.clickCount = 1;
    Execute(click, _data, kPointerClick);
  }
  if (_data.dragging) {
    // Drop comes before EndDrag, so the dragged object's handler can see what the drop did.
    ExecuteHierarchy(over, _data, kDrop);
    if (GameObject* drag = _data.pointerDrag.get()) Execute(drag, _data, kEndDrag);
  }
  // Cleared after the deliveries above, so their handlers can still read the press data; the hover
  // update below runs with the press gone.
  _data.eligibleForClick = false;
  _data.dragging = false;
  _data.pointerPress.reset();
  _data.rawPointerPress.reset();
  _data.pointerDrag.reset();
  _pointerClick.reset();
  UpdateHover(over);
}

}  // namespace gk
