#pragma once
// A clickable control. A click fires only when the pointer is released over
// the same button it was pressed on (the event system's press/release model),
// and only while the button is interactable (itself and every CanvasGroup
// above). The target image is tinted by state: normal, highlighted (pointer
// over), pressed, disabled.
#include "platform/ui/Image.h"
#include "platform/ui/UiEvent.h"

namespace gk {

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor = Color::Rgb255(245, 245, 245);
  Color pressedColor = Color::Rgb255(200, 200, 200);
  Color disabledColor = Color::Rgb255(200, 200, 200, 128);
};

class Button final : public Behaviour<Button> {
 public:
  enum class State : uint8_t { Normal, Highlighted, Pressed, Disabled };

  Button() { pointerEvents = kPointerDown | kPointerUp | kPointerClick | kPointerEnter | kPointerExit; }

  UiEvent<> onClick;
  bool interactable = true;
  Ref<Image> targetGraphic;  // the Image on the same object when unset
  ColorBlock colors;

  bool IsInteractable() const;
  State state() const;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override { ApplyTint(); }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  // Sets the target's tint for the current state (also done every LateUpdate).
  void ApplyTint();

 private:
  bool _pressed = false;
  bool _hovered = false;
};

}  // namespace gk
