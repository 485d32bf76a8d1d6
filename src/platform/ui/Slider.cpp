/*
 * Keeps a value within two bounds and mirrors it in the anchors of the fill and handle. Setters
 * and pointer input all end in Set, which limits the value, stores it, redraws and then notifies.
 * Pointer input first becomes a 0 to 1 fraction of the area the fill moves in.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransformUtility.h"

namespace gk {

void Slider::SetMinValue(float v) {
  _min = v;
  // Setting the current value again pulls it into the new range and redraws, even when the value
  // itself stays the same.
  Set(_value, true);
}

void Slider::SetMaxValue(float v) {
  _max = v;
  Set(_value, true);
}

void Slider::SetWholeNumbers(bool w) {
  _wholeNumbers = w;
  Set(_value, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  // Equal bounds would divide by zero. Swapped bounds work: min 10, max 0 and value 5 give -5 /
  // -10 = 0.5.
  return _max == _min ? 0.0f : Mathf::Clamp01((_value - _min) / (_max - _min));
}

void Slider::SetNormalizedValue(float n) { SetValue(Mathf::LerpUnclamped(_min, _max, Mathf::Clamp01(n))); }

void Slider::Set(float v, bool notify) {
  float lo = std::min(_min, _max), hi = std::max(_min, _max);
  v = Mathf::Clamp(v, lo, hi);
  if (_wholeNumbers) v = std::round(v);
  const bool changed = v != _value;
  _value = v;
  UpdateVisuals();
  // Comes last, so a listener that reads the slider finds the new value and anchors in place.
  if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const float n = normalizedValue();
  auto axis = [&](Vec2& v) -> float& { return vertical ? v.y : v.x; };
  if (Transform* f = fillRect.get()) {
    Vec2 mn{0, 0}, mx{1, 1};
    // A reversed fill grows from the far end: n = 0.25 spans the anchors 0.75 to 1.
    if (reverse)
      axis(mn) = 1 - n;
    else
      axis(mx) = n;
    f->SetAnchors(mn, mx);
  }
  if (Transform* h = handleRect.get()) {
    Vec2 mn{0, 0}, mx{1, 1};
    axis(mn) = axis(mx) = reverse ? 1 - n : n;
    h->SetAnchors(mn, mx);
  }
}

void Slider::SetFromPointer(const PointerEventData& e) {
  if (!interactable || !CanvasGroup::Interactable(gameObject())) return;
  // The area the fill moves in: the fill's parent, else the slider itself.
  Transform* area = transform();
  if (Transform* f = fillRect.get(); f && f->parent()) area = f->parent();
  Vec2 local;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera.get(), local);
  const Rect r = area->rect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const float span = vertical ? r.height : r.width;
  if (span <= 0) return;
  // The rect's origin is its lower-left corner relative to the pivot. With width 200 and a centred
  // pivot, x is -100, so a local x of 50 gives 150 / 200 = 0.75.
  float n = vertical ? (local.y - r.y) / span : (local.x - r.x) / span;
  if (reverse) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) { SetFromPointer(e); }
void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e); }

}  // namespace gk
