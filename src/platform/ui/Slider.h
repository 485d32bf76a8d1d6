#pragma once
// A value between minValue and maxValue shown by a fill rect (a child whose
// anchors the slider sets) and an optional handle. Pressing or dragging on
// the slider sets the value from the pointer while it is interactable.
#include "platform/Object.h"
#include "platform/ui/UiEvent.h"

namespace gk {

class Slider final : public Behaviour<Slider> {
 public:
  enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Slider() { pointerEvents = kPointerDown | kDrag; }

  Ref<Transform> fillRect;
  Ref<Transform> handleRect;
  Direction direction = Direction::LeftToRight;
  bool interactable = true;
  UiEvent<float> onValueChanged;

  float minValue() const { return _min; }
  float maxValue() const { return _max; }
  bool wholeNumbers() const { return _wholeNumbers; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool w);

  float value() const { return _value; }
  // Clamped to [min, max] (rounded when wholeNumbers); listeners hear a change.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void Awake() override { UpdateVisuals(); }
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void UpdateVisuals();

 private:
  void Set(float v, bool notify);
  void SetFromPointer(const PointerEventData& e);
  float _min = 0, _max = 1, _value = 0;
  bool _wholeNumbers = false;
};

}  // namespace gk
