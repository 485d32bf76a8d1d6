/*
 * Runs an enemy from walk to removal on two transforms: the owner, which is the parent if there is
 * one, moves down the field, while this object's own transform bobs, squashes and swings inside
 * it. Touching the fortress swaps the bob for the attack routine, and leaving it swaps back. A
 * lethal hit in ApplyDamage ends either one and starts the death routine, which waits for the
 * coins and then calls DestroySelf. The _dying and _dead flags guard these steps, so they must be
 * set before the work that depends on them.
 */
#include "enemies/EnemyBehaviour.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "battle/TweenRef.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

// An id of -1 means no tween; resetting it here makes repeated kills harmless.
void EnemyBehaviour::KillTween(int& id) {
  if (id != -1) Tweens::Kill(id);
  id = -1;
}

void EnemyBehaviour::Awake() {
  Transform* parent = transform()->parent();
  _owner = parent ? parent->gameObject() : gameObject();
  Vec3 p = _owner->transform()->position();
  // LateUpdate holds the owner to the x and z captured here, so it has to be in its lane before
  // Awake; a later sideways move is undone.
  _lockX = p.x;
  _lockZ = p.z;
  _originalScale = transform()->localScale();
  _originalLocalPos = transform()->localPosition();
  if (auto* rb = _owner->GetComponent<Rigidbody2D>()) {
    _rb2d = rb;
    _savedConstraints = rb->constraints;
    rb->constraints = rb->constraints | RigidbodyConstraints2D::FreezePositionX;
  }
  if (Transform* vfx = transform()->Find("hit_vfx")) {
    _hitVFXObject = vfx->gameObject();
    vfx->gameObject()->SetActive(false);
  }
}

void EnemyBehaviour::Start() {
  if (maxHealth <= 0) maxHealth = health;
  if (!worldCamera) worldCamera = Camera::main();
  StartHitEmisson();
  // The random part gives half times from 0.15 to 0.25 at the default 0.2, so enemies spawned
  // together fall out of step.
  StartContinuousYBob(walkBobOffsetY, walkBobHalfTime + Random::Range(-0.05f, 0.05f));
}

void EnemyBehaviour::Update() {
  if (_dead || _dying || _isAttacking || TetrisWeaponManager::isTetrisScene || !_owner) return;
  _owner->transform()->Translate({0, -moveSpeed * Time::deltaTime, 0});
}

void EnemyBehaviour::LateUpdate() {
  if (_dead || !_owner) return;
  Transform* t = _owner->transform();
  Vec3 p = t->position();
  if (p.x != _lockX || p.z != _lockZ) t->SetPosition({_lockX, p.y, _lockZ});
  if (_rb2d) _rb2d->velocity.x = 0;
}

void EnemyBehaviour::OnDestroy() {
  if (_rb2d) _rb2d->constraints = _savedConstraints;
  KillTween(_hitScaleTweenId_1);
  KillTween(_hitScaleTweenId_2);
  KillTween(_yBobTweenId);
  KillTween(_yBobUpTweenId);
  KillTween(_bobScaleTweenId);
  KillTween(_swingTweenId);
  KillTween(_flashTweenId);
}

// --------------------------------------------------------------- contacts

void EnemyBehaviour::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Fortress") || _dead || _dying) return;
  StartAttack();
}

void EnemyBehaviour::OnTriggerExit2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Fortress") || _dead || _dying) return;
  StopAttack();
}

// ------------------------------------------------------------------- gait

void EnemyBehaviour::StartContinuousYBob(float offsetY, float halfTime) {
  if (_dead || _dying || _isProcessingHit) return;
  KillTween(_yBobTweenId);
  KillTween(_yBobUpTweenId);
  KillTween(_bobScaleTweenId);
  // Starting each cycle from the stored position keeps the bob from drifting. With a rest height
  // of 0 and an offset of 0.2 it rises to 0.2, then sinks to -0.2.
  transform()->SetLocalPosition(_originalLocalPos);
  float amp = std::fabs(offsetY);
  float up = _originalLocalPos.y + amp;
  float down = _originalLocalPos.y - amp;
  TweenRef<EnemyBehaviour> self(this);
  _yBobUpTweenId = Tweens::MoveLocalY(transform(), up, halfTime)
                       .SetEase(Ease::InOutSine)
                       .OnStart([self] {
                         if (self) self->StartBobSquash(self->bubbleUpScale);
                       })
                       .OnComplete([self, down, offsetY, halfTime] {
                         if (!self || self->_dead || self->_dying || self->_isProcessingHit) return;
                         self->_yBobUpTweenId = -1;
                         self->_yBobTweenId = Tweens::MoveLocalY(self->transform(), down, halfTime)
                                                  .SetEase(Ease::InOutSine)
                                                  .OnStart([self] {
                                                    if (self) self->StartBobSquash(self->bubbleDownScale);
                                                  })
                                                  .OnComplete([self, offsetY, halfTime] {
                                                    if (self) self->StartContinuousYBob(offsetY, halfTime);
                                                  })
                                                  .id();
                       })
                       .id();
}

// Each half of the bob squashes the body the way it moves.
void EnemyBehaviour::StartBobSquash(Vec2 factor) {
  // Scaling from the stored size rather than the current one keeps repeated squashes from
  // compounding: 0.95 by 1.05 on a scale of 2 gives 1.9 by 2.1.
  Vec3 s = _originalScale;
  _bobScaleTweenId = Tweens::Scale(transform(), {factor.x * s.x, factor.y * s.y, s.z}, bubbleScaleTime)
                         .SetEase(Ease::InOutSine)
                         .id();
}

void EnemyBehaviour::StopYBob() {
  KillTween(_yBobTweenId);
  KillTween(_yBobUpTweenId);
  KillTween(_bobScaleTweenId);
  Vec3 p = transform()->localPosition();
  transform()->SetLocalPosition({p.x, _originalLocalPos.y, p.z});
  transform()->SetLocalScale(_originalScale);
}

// ------------------------------------------------------------------ attack

void EnemyBehaviour::StartAttack() {
  if (_dead || _dying || _isAttacking) return;
  // Set before the routine starts, because AttackLoop runs only while it is true.
  _isAttacking = true;
  StopYBob();
  _attackLoopCo = StartRoutine(this, AttackLoop());
}

void EnemyBehaviour::StopAttack() {
  if (!_isAttacking) return;
  _isAttacking = false;
  StopRoutine(_attackLoopCo);
  // The swing's own tween would otherwise leave the sword arm tilted.
  KillTween(_swingTweenId);
  transform()->SetLocalRotationZ(0);
  // A dying enemy must not start bobbing again; ApplyDamage sets _dying before this runs.
  if (!_dead && !_dying) StartContinuousYBob(walkBobOffsetY, walkBobHalfTime);
}

Routine EnemyBehaviour::AttackLoop() {
  while (_isAttacking && !_dead && !_dying) {
    co_await SwordSwingCycle();
    // Damage lands after the whole swing has settled. With the defaults that is about 0.4 seconds
    // in, then about every 0.9 seconds once the hit delay is added.
    if (onFortressDamage) onFortressDamage(attack);
    if (fortressHitDelay > 0) co_await WaitSeconds(fortressHitDelay);
  }
}

Routine EnemyBehaviour::SwordSwingCycle() {
  // The signs of windup, hit and recoil are fixed here whatever the fields hold: by default the
  // rotation goes to -28, 62, 68, -7 and back to 0.
  float hit = std::fabs(attackHitAngleZ);
  float over = hit + attackOvershootZ > 0 ? hit + attackOvershootZ : hit;
  float recoil = -std::fabs(attackRecoilBackZ);
  auto rotate = [this](float to, float time, Ease ease) {
    KillTween(_swingTweenId);
    _swingTweenId = Tweens::RotateZ(transform(), to, time).SetEase(ease).id();
  };
  rotate(-std::fabs(attackWindupAngleZ), windupTime, Ease::InSine);
  co_await WaitSeconds(windupTime);
  rotate(hit, hitTime, Ease::OutExpo);
  co_await WaitSeconds(hitTime);
  if (attackOvershootZ > 0 && overshootTime > 0) {
    rotate(over, overshootTime, Ease::OutQuad);
    co_await WaitSeconds(overshootTime);
  }
  rotate(recoil, recoilTime, Ease::OutQuad);
  co_await WaitSeconds(recoilTime);
  rotate(0, settleTime, Ease::OutSine);
  co_await WaitSeconds(settleTime);
}

// ------------------------------------------------------------ damage, death

void EnemyBehaviour::ApplyDamage(float amount) {
  if (_dead || _dying) return;
  // A hit equal to the remaining health kills: 10 off 10 is lethal, 4 off 10 leaves 6. Setting
  // _dying first makes later hits return at once.
  if (health - amount <= 0) {
    _dying = true;
    health = 0;
    ShowDamage(amount);
    PrepareForDeath();
    StartRoutine(this, DieWithCoinsUI());
    return;
  }
  PlayHitFeedback();
  health -= amount;
  ShowDamage(amount);
}

void EnemyBehaviour::PrepareForDeath() {
  StopAttack();
  // StopAttack returns early for an enemy that was only walking, so the bob is stopped here as
  // well.
  StopYBob();
  if (auto* col = gameObject()->GetComponent<Collider2D>()) col->SetEnabled(false);
  if (_rb2d) _rb2d->simulated = false;
  int layer = LayerMask::NameToLayer("Ignore Raycast");
  gameObject()->layer = layer;
  if (_owner) _owner->layer = layer;
}

Routine EnemyBehaviour::DieWithCoinsUI() {
  if (GameObject* vfx = _hitVFXObject.get()) {
    vfx->SetActive(true);
    // Real time, like the coin wait below, so a kill during a pause completes.
    co_await WaitRealSeconds(0.08f);
    // Checked again because the effect may have been destroyed during the wait.
    if (_hitVFXObject) _hitVFXObject->SetActive(false);
  }
  int coins = SpawnUICoins();
  float t = 0;
  // The timeout removes the enemy even if the coin count never reaches zero; with no coins spawned
  // the loop is skipped.
  while (coins > 0 && t < coinDeathTimeout) {
    co_await WaitFrame();
    t += Time::unscaledDeltaTime;
    coins = _trackedRemainingCoins;
  }
  DestroySelf();
}

void EnemyBehaviour::DestroySelf() {
  if (_dead) return;
  // Set before the event, so a listener that calls back in cannot raise it twice. Destroy comes
  // last, so listeners are still handed a live enemy.
  _dead = true;
  if (SoundManager::Instance) SoundManager::Instance->PlayEnemyKill();
  OnEnemyDestroyed.Raise(this);
  GameObject* target = _owner && _owner.get() != gameObject() ? _owner.get() : gameObject();
  Destroy(target);
}

void EnemyBehaviour::HideHitVFX() {
  if (_hitVFXObject) _hitVFXObject->SetActive(false);
}

}  // namespace gk
