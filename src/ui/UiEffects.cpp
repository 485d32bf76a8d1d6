/*
 * Runs endless back-and-forth scale tweens on interface controls. ScaleLoop and UIShake keep their
 * tween's id, with -1 for none, so that a restart or stop can end it.
 */
#include "ui/UiEffects.h"

namespace gk {

void ButtonPulse::Start() {
  // The pulse is relative to the control's own size: at 0.5 with a scaleUp of 1.2 it swings
  // between 0.5 and 0.6.
  originalScale = transform()->localScale();
  Tweens::Scale(transform(), originalScale * scaleUp, pulseSpeed)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo);
}

void ScaleLoop::Start() {
  if (!target) target = transform();
  StartScaleLoop();
}

void ScaleLoop::StartScaleLoop() {
  if (scaleTween != -1) Tweens::Kill(scaleTween);
  Transform* t = target ? target.get() : transform();
  scaleTween = Tweens::Scale(t, Vec3::one() * scaleUp, duration)
                   .SetEase(Ease::InOutSine)
                   .SetLoops(-1, LoopType::Yoyo)
                   .SetUnscaled()
                   .id();
}

void ScaleLoop::OnDisable() {
  if (scaleTween != -1) Tweens::Kill(scaleTween);
  scaleTween = -1;
}

void UIShake::StartBreathing(float scaleAmount, float duration) {
  Tweens::KillTarget(transform());
  _breathTween = Tweens::Scale(transform(), Vec3::one() * scaleAmount, duration)
                     .SetEase(Ease::InOutSine)
                     .SetLoops(-1, LoopType::Yoyo)
                     .SetUnscaled()
                     .id();
}

void UIShake::StopBreathing() {
  if (_breathTween != -1 && Tweens::IsActive(_breathTween)) Tweens::Kill(_breathTween);
  _breathTween = -1;
  // Killing the tween leaves the scale wherever the cycle stood, so it is put back to one here.
  transform()->SetLocalScale(Vec3::one());
}

}  // namespace gk
