// Hit flash, scale punch, damage numbers and the death coins of an enemy.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/SoundManager.h"
#include "battle/StoredKeys.h"
#include "battle/TweenRef.h"
#include "enemies/DamageText.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/Tween.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformUtility.h"
#include "ui/UIManager.h"

namespace gk {

namespace {
const char* kEmission = "_EmissionColor";
// Interned once: a flash sets it on every step of every hit.
int EmissionId() {
  static const int id = Shader::PropertyToID(kEmission);
  return id;
}

Color Blend(Color a, Color b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }
// How far toward its flash colour a hit goes when the player reduces flashes.
constexpr float kSoftFlash = 0.3f;
}  // namespace

// Fills _hitMaterial, which PlayHitFeedback tests before it flashes. A material without the
// emission property is still kept, but its keyword and colours are left alone, and hits on this
// enemy then run without a flash.
void EnemyBehaviour::StartHitEmisson() {
  if (!targetRenderer) return;
  targetRenderer->material();  // the renderer's own instance, so the flash stays on this enemy
  _hitMaterial = targetRenderer->sharedMaterial();
  if (!_hitMaterial || !_hitMaterial->HasProperty(kEmission)) return;
  _hitMaterial->EnableKeyword("_EMISSION");
  _hitMaterial->SetColor(kEmission, _targetEmission);
  _hitMaterial->globalIlluminationFlags = GlobalIlluminationFlags::None;
  targetRenderer->emissiveGI = _targetEmission;
}

// Writes the colour to two places, the hit material and the emissiveGI of the renderer found from
// this object down, so that both follow the flash step by step.
void EnemyBehaviour::SetEmission(Color c) {
  if (_hitMaterial) _hitMaterial->SetColor(EmissionId(), c);
  if (auto* r = gameObject()->GetComponentInChildren<Renderer>()) r->emissiveGI = c;
}

// Restarts the reaction on each hit, so quick hits do not pile up. _isProcessingHit stays true
// until the second scale tween has ended. A hit on a dying or dead enemy changes nothing.
void EnemyBehaviour::PlayHitFeedback() {
  if (_dying || _dead) return;
  _isProcessingHit = true;
  StopYBob();
  if (SoundManager::Instance) SoundManager::Instance->PlayEnemyDamage();
  // Both halves are killed because a hit can land while the enemy is growing (1) or shrinking (2);
  // a leftover tween would pull the scale against the new punch.
  KillTween(_hitScaleTweenId_1);
  KillTween(_hitScaleTweenId_2);

  // The callbacks run later, when the enemy may be gone, so they hold this reference and test it
  // before each use.
  TweenRef<EnemyBehaviour> self(this);
  if (_hitMaterial && _hitMaterial->HasProperty(EmissionId())) {
    KillTween(_flashTweenId);
    // Asked for no hard flashes, the player gets a soft glow of the same shape.
    const float reach = Screen::reduceFlashes ? kSoftFlash : 1.0f;
    // The glow rises over flashPeakTime and falls over the rest of hitFlashTime: with 0.05 and
    // 0.2, that is 0.05 up and 0.15 down. The fall is created when the rise completes and takes
    // over _flashTweenId, so a new hit can kill whichever half is running.
    _flashTweenId =
        Tweens::Value(gameObject(), 0, 1, flashPeakTime,
                      [self, reach](float v) {
                        if (self)
                          self->SetEmission(Blend(self->_targetEmission, self->_flashColor, v * reach));
                      })
            .SetEase(Ease::OutQuad)
            .OnComplete([self, reach] {
              if (!self) return;
              self->_flashTweenId =
                  Tweens::Value(
                      self->gameObject(), 0, 1, self->hitFlashTime - self->flashPeakTime,
                      [self, reach](float v) {
                        // Counts from 0 to 1 like the rise but blends by 1 - v, so it starts at
                        // the peak and ends on _targetEmission.
                        if (self)
                          self->SetEmission(Blend(self->_targetEmission, self->_flashColor, (1 - v) * reach));
                      })
                      .SetEase(Ease::InQuad)
                      .id();
            })
            .id();
  }

  // Both halves aim at multiples of _originalScale, not of the current scale, so hits that
  // interrupt one another cannot make the enemy grow for good. The floor keeps the peak just above
  // the resting scale, even for a factor of 1 or less.
  float f = std::max(hitScaleUpFactor, 1.0001f);
  _hitScaleTweenId_1 =
      Tweens::Scale(transform(), _originalScale * f, hitScaleTime)
          .SetEase(Ease::OutQuad)
          .OnComplete([self] {
            if (!self) return;
            self->_hitScaleTweenId_1 = -1;
            self->_hitScaleTweenId_2 =
                Tweens::Scale(self->transform(), self->_originalScale, self->hitScaleTime)
                    .SetEase(Ease::InQuad)
                    .OnComplete([self] {
                      if (!self) return;
                      self->_hitScaleTweenId_2 = -1;
                      self->_isProcessingHit = false;
                      // The bob stopped at the start of the hit comes back only here, and stays
                      // off if an attack or a death has begun meanwhile.
                      if (!self->_isAttacking && !self->_dying && !self->_dead)
                        self->StartContinuousYBob(self->walkBobOffsetY, self->walkBobHalfTime);
                    })
                    .id();
          })
          .id();
}

void EnemyBehaviour::ShowDamage(float amount) {
  if (!damageTextPrefab) return;
  Vec3 at = (_owner ? _owner->transform()->position() : transform()->position()) + damageTextOffset;
  GameObject* g = Instantiate(damageTextPrefab.get(), at, 0, nullptr);
  if (!g) return;
  if (auto* dt = g->GetComponent<DamageText>()) dt->Initialize(DamageLabel(amount), Color::white());
}

std::string EnemyBehaviour::DamageLabel(float amount) {
  // Every hit makes one, thousands a second: whole amounts that print the
  // same in seven digits skip the general formatter.
  const float mag = std::fabs(amount);
  // Zero must not pass, as the digit loop would print nothing for it. From 1e7 on, seven digits
  // switch to an exponent (1e+07), so those go to the formatter, and so does NaN, which fails the
  // comparisons.
  if (mag >= 1 && mag < 1e7f && mag == std::floor(mag)) {
    // Seven digits and two signs make nine characters at most, so ten are enough. The digits are
    // written from the end backwards because division yields the last one first: 305 gives 5, 0,
    // 3.
    char buf[10];
    char* end = buf + sizeof buf;
    char* p = end;
    for (uint32_t v = static_cast<uint32_t>(mag); v; v /= 10) *--p = static_cast<char>('0' + v % 10);
    // The label has a minus of its own, so a negative amount shows two, as the formatter would
    // print it: 25 gives -25 and -25 gives --25.
    if (amount < 0) *--p = '-';
    *--p = '-';
    return std::string(p, end);
  }
  return fmt::format("-{:.7g}", amount);
}

Vec2 EnemyBehaviour::ScreenToAnchored(const Transform* container, Vec2 screenPos, const Canvas* canvas) {
  // An overlay canvas, or none at all, is converted with a null camera; the other modes use the
  // canvas's own.
  const Camera* cam =
      canvas && canvas->renderMode != RenderMode::Overlay ? canvas->worldCamera.get() : nullptr;
  Vec2 local;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(container, screenPos, cam, local);
  return local;
}

// Returns how many coins were created, or 0 when a needed reference is missing or none are drawn.
// No gold is paid here: each coin adds 1 when it lands.
int EnemyBehaviour::SpawnUICoins() {
  if (coinSprite.empty() || !coinCanvas || !coinFlyContainer || !coinBarRect || !uiManager) return 0;
  if (!worldCamera) worldCamera = Camera::main();
  Transform* container = coinFlyContainer.get();
  const Canvas* canvas = coinCanvas.get();
  Vec3 ownerPos = _owner ? _owner->transform()->position() : transform()->position();
  // The enemy is in the world and the coins are on a canvas, so the position goes through screen
  // space. With no camera the coins start from the middle of the screen.
  Vec2 startScreen = worldCamera ? Vec2(worldCamera->WorldToScreenPoint(ownerPos))
                                 : Vec2(Screen::width * 0.5f, Screen::height * 0.5f);
  Vec2 start = ScreenToAnchored(container, startScreen, canvas);
  const Camera* canvasCam = canvas->renderMode != RenderMode::Overlay ? canvas->worldCamera.get() : nullptr;
  Vec2 targetScreen = RectTransformUtility::WorldToScreenPoint(canvasCam, coinBarRect->position());
  Vec2 target = ScreenToAnchored(container, targetScreen, canvas);

  // The integer range leaves out its upper end, hence the + 1: a range of 3 to 5 gives 3, 4 or 5
  // coins. However wide the range, 40 is the most.
  int count = std::min(40, Random::Range(coinDropCountRange.x, coinDropCountRange.y + 1));
  if (count <= 0) return 0;
  _trackedRemainingCoins = count;

  TweenRef<EnemyBehaviour> self(this);
  TweenRef<UIManager> ui(uiManager.get());
  for (int i = 0; i < count; ++i) {
    GameObject* coin = CreateGameObject("CoinFlyUI", container);
    Transform* ct = coin->transform();
    ct->isRect = true;
    auto* img = coin->AddComponent<Image>();
    img->sprite = coinSprite;
    img->raycastTarget = false;
    ct->SetSizeDelta({coinUISize, coinUISize});
    ct->SetLocalScale(Vec3::one());
    ct->SetAnchoredPosition(start);

    Vec2 pop = start + Random::insideUnitCircle() * uiScatterRadius + Vec2(0, coinPopHeightPx);
    Tweens::AnchoredPosition(ct, pop, coinPopTime).SetEase(Ease::OutQuad);

    TweenRef<GameObject> coinRef(coin);
    // Copied here so that the delayed call does not need the enemy to read them.
    float flyTime = coinFlyTime, scaleUp = coinFlyScaleUp;
    // Unbound on purpose: the enemy may be removed before its coins set off.
    Tweens::DelayedCall(nullptr, Random::Range(coinFlyDelayRange.x, coinFlyDelayRange.y),
                        [self, ui, coinRef, target, flyTime, scaleUp] {
                          // A coin destroyed before it sets off pays nothing, but still leaves the
                          // count.
                          if (!coinRef) {
                            if (self) self->_trackedRemainingCoins -= 1;
                            return;
                          }
                          Transform* t = coinRef->transform();
                          Tweens::Scale(t, t->localScale() * scaleUp, flyTime * 0.5f).SetEase(Ease::OutQuad);
                          Tweens::AnchoredPosition(t, target, flyTime)
                              .SetEase(Ease::InOutQuad)
                              .OnComplete([self, ui, coinRef] {
                                // The total is read at landing, not at spawning, so coins that
                                // land one after another each add to the latest value. Saving does
                                // not depend on the enemy or the UI manager; only the count and
                                // the display do.
                                int gold = SaturatingAdd(keys::Gold.Get(), 1);
                                keys::Gold.Set(gold);
                                Settings::Flush();
                                if (ui) ui->SetCoins(gold);
                                if (self) self->_trackedRemainingCoins -= 1;
                                if (GameObject* c = coinRef.get()) Destroy(c);
                              });
                        });
  }
  return count;
}

}  // namespace gk
