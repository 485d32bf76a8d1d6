#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransformUtility.h"

namespace gk {

float ScrollRect::offset() const {
  const Transform* c = content.get();
  return c ? c->anchoredPosition().y : 0;
}

float ScrollRect::maxOffset() const {
  const Transform* c = content.get();
  if (!c) return 0;
  return std::max(0.0f, c->rect().size().y - transform()->rect().size().y);
}

void ScrollRect::SetOffset(float y) {
  Transform* c = content.get();
  if (!c) return;
  Vec2 p = c->anchoredPosition();
  c->SetAnchoredPosition({p.x, std::clamp(y, 0.0f, maxOffset())});
}

bool ScrollRect::LocalPoint(const PointerEventData& e, Vec2& out) const {
  return RectTransformUtility::ScreenPointToLocalPointInRectangle(transform(), e.position,
                                                                  e.pressEventCamera.get(), out);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  _dragStartOffset = offset();
  // Measured from the press, so the rows move with the finger from where it landed.
  PointerEventData press = e;
  press.position = e.pressPosition;
  if (!LocalPoint(press, _dragStartLocal)) _dragStartLocal = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  Vec2 local;
  if (!LocalPoint(e, local)) return;
  // Local y grows upwards; dragging up scrolls further down the list.
  SetOffset(_dragStartOffset + (local.y - _dragStartLocal.y));
}

void ScrollRect::OnScroll(PointerEventData& e) {
  // A notch away from the player shows rows further up.
  SetOffset(offset() - e.scrollDelta.y * wheelStep);
}

}  // namespace gk
