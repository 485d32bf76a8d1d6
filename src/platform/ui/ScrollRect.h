#pragma once
// A vertical scroll view. It sits on the viewport (give it a RectMask and a
// raycast-target Image so drags and the wheel anywhere on it arrive here) and
// moves `content`, a child anchored to the viewport's top whose height is the
// whole list. Dragging moves the content with the pointer; the wheel moves it
// `wheelStep` canvas units a notch. The content never leaves the viewport:
// its offset stays in 0 .. max(0, content height - viewport height).
// Children that take clicks still get them: a press becomes a drag only after
// the event system's drag threshold.
#include "platform/Object.h"

namespace gk {

class ScrollRect final : public Behaviour<ScrollRect> {
 public:
  ScrollRect() { pointerEvents = kBeginDrag | kDrag | kEndDrag | kScroll; }

  Ref<Transform> content;
  float wheelStep = 120;  // canvas units per wheel notch

  // How far the content is scrolled down from the top, in canvas units.
  float offset() const;
  float maxOffset() const;
  void SetOffset(float y);

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData&) override {}
  void OnScroll(PointerEventData& e) override;

 private:
  float _dragStartOffset = 0;
  Vec2 _dragStartLocal;
  bool LocalPoint(const PointerEventData& e, Vec2& out) const;
};

}  // namespace gk
