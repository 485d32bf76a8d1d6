/*
 * Counts the enemy contacts of a piece of scenery and runs two routines while there are some: one
 * moves the tint and scale back and forth, the other switches the effect children on and off.
 * Triggers and collisions feed the same two handlers, which share the count: the first contact
 * starts the routines and the end of the last one stops them. Awake has to run before any contact,
 * since it records the look that is put back afterwards.
 */
#include "enemies/RockBedManager.h"

#include <algorithm>
#include <cctype>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/render/SpriteRenderer.h"

namespace gk {

namespace {
// Only the name is lowered, so the prefix itself must stay in lower case: Hit_VFX_2 matches. The
// cast is needed because tolower is undefined for negative char values.
bool StartsWithHitVfx(const std::string& name) {
  static constexpr std::string_view kPrefix = "hit_vfx";
  if (name.size() < kPrefix.size()) return false;
  for (size_t i = 0; i < kPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  return true;
}

// Goes on below a match too, so effects nested in other effects are listed as well.
void CollectVfx(Transform* t, std::vector<Ref<GameObject>>& out) {
  for (Transform* child : t->children()) {
    if (StartsWithHitVfx(child->gameObject()->name)) out.emplace_back(child->gameObject());
    CollectVfx(child, out);
  }
}
}  // namespace

void RockBedManager::Awake() {
  if (!spriteRenderer) spriteRenderer = gameObject()->GetComponent<SpriteRenderer>();
  if (!spriteRenderer) spriteRenderer = gameObject()->GetComponentInChildren<SpriteRenderer>(true);
  _origColor = spriteRenderer ? spriteRenderer->color : Color::white();
  _origScale = transform()->localScale();
  scaleAmplitude = std::max(0.0f, scaleAmplitude);
  delayRange.x = std::max(0.0f, delayRange.x);
  // Raised to the lower bound if it is below it: 0.3 and 0.1 become 0.3 and 0.3.
  delayRange.y = std::max(delayRange.x, delayRange.y);
  lerpTime = std::max(0.0f, lerpTime);
  vfxBlinkPeriod = std::max(0.05f, vfxBlinkPeriod);
  // A list filled by hand takes the place of the search.
  if (autoFindVfx && hitVfx.empty()) CollectVfx(transform(), hitVfx);
  ShowVfx(false);
}

void RockBedManager::ShowVfx(bool on) {
  for (const auto& v : hitVfx)
    if (v) v->SetActive(on);
}

float RockBedManager::Delta() const { return useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime; }

void RockBedManager::OnTriggerEnter2D(Collider2D* other) {
  ContactBegan(other ? other->gameObject() : nullptr);
}
void RockBedManager::OnTriggerExit2D(Collider2D* other) {
  ContactEnded(other ? other->gameObject() : nullptr);
}
void RockBedManager::OnCollisionEnter2D(Collision2D& c) {
  ContactBegan(c.collider ? c.collider->gameObject() : nullptr);
}
void RockBedManager::OnCollisionExit2D(Collision2D& c) {
  ContactEnded(c.collider ? c.collider->gameObject() : nullptr);
}

void RockBedManager::ContactBegan(GameObject* other) {
  if (!other || !other->CompareTag(enemyTag)) return;
  // Only the step from 0 to 1 starts the routines; further contacts just add to the count, so two
  // enemies do not run two flickers.
  if (_hits++ != 0) return;
  Routines::Stop(_flickerCo);  // a fade back from the last contact
  if (spriteRenderer) _flickerCo = StartRoutine(this, FlickerLoop());
  _vfxBlinkCo = StartRoutine(this, VfxBlinkLoop());
}

void RockBedManager::ContactEnded(GameObject* other) {
  if (!other || !other->CompareTag(enemyTag)) return;
  if (--_hits > 0) return;
  // An end without a begin would leave -1 here, and the next contact would then not count as the
  // first.
  _hits = 0;
  // The soft tint fades back as it came, rather than snapping to white.
  const bool fade = Screen::reduceFlashes && spriteRenderer && isActiveAndEnabled();
  // When a fade follows, the present tint and scale are left as they are, because FadeBack starts
  // from them.
  StopAllEffects(!fade);
  ShowVfx(false);
  if (fade) _flickerCo = StartRoutine(this, FadeBack());
}

Routine RockBedManager::FadeBack() {
  const Color startTint = spriteRenderer ? spriteRenderer->color : _origColor;
  const Vec3 startScale = transform()->localScale();
  for (float t = 0; t < kSoftFadeSeconds && spriteRenderer;) {
    co_await WaitFrame();
    t += Delta();
    const float k = Mathf::Clamp01(t / kSoftFadeSeconds);
    spriteRenderer->color = Color::Lerp(startTint, _origColor, k);
    transform()->SetLocalScale(Vec3::Lerp(startScale, _origScale, k));
  }
  if (spriteRenderer) {
    spriteRenderer->color = _origColor;
    transform()->SetLocalScale(_origScale);
  }
}

void RockBedManager::StopAllEffects(bool restoreLook) {
  Routines::Stop(_flickerCo);
  Routines::Stop(_vfxBlinkCo);
  _flickerCo = {};
  _vfxBlinkCo = {};
  if (restoreLook && spriteRenderer) {
    spriteRenderer->color = _origColor;
    transform()->SetLocalScale(_origScale);
  }
}

void RockBedManager::OnDisable() {
  StopAllEffects();
  ShowVfx(false);
}

// Asked for no flashes, the bed fades to a steady soft tint and stops
// breathing instead of flickering. The loop keeps its timing (and its random
// draws), so a battle plays the same with the setting on or off.
void RockBedManager::Show(const Color& tint, const Vec3& scale) {
  if (!spriteRenderer) return;
  if (!Screen::reduceFlashes) {
    spriteRenderer->color = tint;
    transform()->SetLocalScale(scale);
    return;
  }
  // This is a share of the gap still left, so the look moves fast at first and then ever slower: a
  // frame of 0.02 s closes 4 percent of it.
  const float k = Mathf::Clamp01(Delta() / kSoftFadeSeconds);
  spriteRenderer->color = Color::Lerp(spriteRenderer->color, Color::Lerp(colorA, colorB, kSoftTint), k);
  transform()->SetLocalScale(Vec3::Lerp(transform()->localScale(), _origScale, k));
}

Routine RockBedManager::FlickerLoop() {
  bool toB = true, big = true;
  for (;;) {
    if (_hits <= 0 || !spriteRenderer) {
      if (spriteRenderer) {
        spriteRenderer->color = _origColor;
        transform()->SetLocalScale(_origScale);
      }
      co_return;
    }
    // toB and big flip together, so colorB goes with the larger scale and colorA with the smaller.
    // An amplitude of 0.08 swings the scale between 1.08 and 0.92 of the original.
    const Color targetTint = toB ? colorB : colorA;
    const Vec3 targetScale = _origScale * (big ? 1 + scaleAmplitude : 1 - scaleAmplitude);
    // Read anew for each step, so the blend starts from whatever is on screen, without a jump.
    const Color startTint = spriteRenderer->color;
    const Vec3 startScale = transform()->localScale();
    float t = 0;
    while (t < lerpTime && _hits > 0) {
      t += Delta();
      const float k = Mathf::Clamp01(t / lerpTime);
      Show(Color::Lerp(startTint, targetTint, k), Vec3::Lerp(startScale, targetScale, k));
      co_await WaitFrame();
    }
    // No blend time: the step lands at once.
    if (lerpTime <= 0 && _hits > 0) Show(targetTint, targetScale);
    const float hold = Random::Range(delayRange.x, delayRange.y);
    float w = 0;
    while (w < hold && _hits > 0) {
      co_await WaitFrame();
      w += Delta();
      // Passing the present look back in changes nothing normally, but with reduced flashes it
      // keeps the fade going through the hold.
      if (spriteRenderer && _hits > 0) Show(spriteRenderer->color, transform()->localScale());
    }
    toB = !toB;
    big = !big;
  }
}

Routine RockBedManager::VfxBlinkLoop() {
  bool on = true;
  for (;;) {
    if (_hits <= 0) {
      ShowVfx(false);
      co_return;
    }
    // Asked for no blinking, the player sees the effects held steady.
    ShowVfx(on || Screen::reduceFlashes);
    // Flips even while the effects are held steady, so the blinking carries on if the setting is
    // turned off during a contact.
    on = !on;
    if (useUnscaledTime)
      co_await WaitRealSeconds(vfxBlinkPeriod);
    else
      co_await WaitSeconds(vfxBlinkPeriod);
  }
}

}  // namespace gk
