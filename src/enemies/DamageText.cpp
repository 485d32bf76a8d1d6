#include "enemies/DamageText.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Random.h"

namespace gk {

void DamageText::Awake() {
  if (worldLayer && !transform()->parent()) {
    transform()->SetParent(worldLayer.get(), true);
    // The template is sized in canvas pixels; keeping its world scale of 1
    // would blow a number up to the canvas's pixels-per-unit times its size.
    transform()->SetLocalScale(Vec3::one());
  }
  _tmp = gameObject()->GetComponent<Text>();
  if (_tmp) _originalColor = _tmp->color;
  float d = Random::Range(-horizontalDrift, horizontalDrift);
  _floatDirection = Vec3(d, 1, 0).normalized();
}

void DamageText::Initialize(const std::string& message, Color) {
  if (!_tmp) return;
  _tmp->SetText(message);
  _originalColor = _tmp->color;  // the colour argument is not applied
}

void DamageText::Update() {
  float dt = Time::deltaTime;
  transform()->Translate(_floatDirection * floatSpeed * dt);
  if (!_fadingOut) {
    _timer += dt;
    if (_timer >= lifetime) _fadingOut = true;
    return;
  }
  _fadeTimer += dt;
  if (Text* text = _tmp.get()) {
    Color c = _originalColor;
    c.a = std::clamp(1 - _fadeTimer / fadeOutDuration, 0.0f, 1.0f);
    text->color = c;
  }
  if (_fadeTimer >= fadeOutDuration) Destroy(gameObject());
}

}  // namespace gk
