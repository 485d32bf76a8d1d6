#pragma once
// Small looping interface effects: a control that breathes by itself, and one
// that other code starts and stops.
#include "platform/Object.h"
#include "platform/Tween.h"

namespace gk {

// Pulses in scaled time, so it rests while the battle is paused.
class ButtonPulse final : public Behaviour<ButtonPulse> {
 public:
  float scaleUp = 1.2f;
  float pulseSpeed = 0.5f;  // seconds per half cycle
  Vec3 originalScale{1, 1, 1};
  void Start() override;
};

// Breathes in real time, so it keeps going while the battle is paused.
class ScaleLoop final : public Behaviour<ScaleLoop> {
 public:
  Ref<Transform> target;
  float scaleUp = 1.2f;
  float duration = 0.6f;
  int scaleTween = -1;
  void Start() override;
  void OnDisable() override;
  void StartScaleLoop();
};

class UIShake final : public Behaviour<UIShake> {
 public:
  void StartBreathing(float scaleAmount, float duration);
  void StopBreathing();

 private:
  int _breathTween = -1;
};

class UIGameButtons final : public Behaviour<UIGameButtons> {
 public:
};

}  // namespace gk
