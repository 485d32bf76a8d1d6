/*
 * Turns pointer events into a tint on the target image and a click callback. Handlers update the
 * press and hover flags, then ApplyTint works out the state afresh from them and from
 * interactability.
 */
#include "platform/ui/Button.h"

#include "platform/ui/CanvasGroup.h"

namespace gk {

void Button::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Image>();
  ApplyTint();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::Interactable(gameObject()); }

Button::State Button::state() const {
  // The order ranks the states: a held button stays Pressed after the pointer leaves, since exit
  // clears only the hover.
  if (!IsInteractable()) return State::Disabled;
  if (_pressed) return State::Pressed;
  if (_hovered) return State::Highlighted;
  return State::Normal;
}

void Button::ApplyTint() {
  Image* img = targetGraphic.get();
  if (!img) return;
  switch (state()) {
    case State::Normal:
      img->tintColor = colors.normalColor;
      break;
    case State::Highlighted:
      img->tintColor = colors.highlightedColor;
      break;
    case State::Pressed:
      img->tintColor = colors.pressedColor;
      break;
    case State::Disabled:
      img->tintColor = colors.disabledColor;
      break;
  }
}

void Button::OnDisable() {
  // Cleared so that enabling the button again does not bring back an old press or hover.
  _pressed = _hovered = false;
  ApplyTint();
}

void Button::OnPointerDown(PointerEventData&) {
  _pressed = IsInteractable();
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  _pressed = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
  // Checked again here because interactability may have changed since the press.
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData&) {
  _hovered = true;
  ApplyTint();
}

void Button::OnPointerExit(PointerEventData&) {
  _hovered = false;
  ApplyTint();
}

}  // namespace gk
