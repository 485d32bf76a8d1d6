/*
 * Declares the enemy's tuning values, its links to the scene and the state its routines share.
 * Whoever spawns it fills the public fields, with health set before Start so that maxHealth can
 * copy it. From then on the engine callbacks drive it, while outside code acts through ApplyDamage
 * and listens through onFortressDamage and OnEnemyDestroyed. A killed enemy passes from walking or
 * attacking to dying, and from there to dead.
 */
#pragma once
// One enemy on the battlefield: walks down with a bobbing gait, swings at the
// fortress while touching it, takes damage, throws its coins to the HUD on
// death and then removes itself.
#include <functional>
#include <memory>
#include <string>

#include "battle/GameEvent.h"
#include "platform/Object.h"
#include "platform/Physics2D.h"
#include "platform/Routine.h"
#include "platform/render/Renderer.h"

namespace gk {

class UIManager;
class Canvas;
class Camera;

struct CoinCountRange {
  int x = 0, y = 0;
};

class EnemyBehaviour final : public Behaviour<EnemyBehaviour> {
 public:
  // Shared by all enemies and raised once for each from DestroySelf, just before the object is
  // destroyed, so a listener must not keep the pointer.
  static inline GameEvent<EnemyBehaviour*> OnEnemyDestroyed;

  Ref<GameObject> EnemyParent;
  float health = 0;
  float maxHealth = 0;  // the health it started with (at Start when not set at spawn)
  int attack = 0;
  int rewardGold = 0;
  Vec2 bubbleUpScale{0.95f, 1.05f};
  Vec2 bubbleDownScale{1.05f, 0.95f};
  float bubbleScaleTime = 0.2f;
  float moveSpeed = 1;
  float walkBobOffsetY = 0.2f;
  float walkBobHalfTime = 0.2f;
  // Windup and recoil are turned negative and the hit positive, so only their size matters; an
  // overshoot of 0 or less skips that step.
  float attackWindupAngleZ = 28, attackHitAngleZ = 62, attackOvershootZ = 6, attackRecoilBackZ = 7;
  float windupTime = 0.12f, hitTime = 0.06f, overshootTime = 0.04f, recoilTime = 0.08f, settleTime = 0.1f;
  // Wait after each swing; 0 starts the next one straight away.
  float fortressHitDelay = 0.5f;

  Ref<GameObject> damageTextPrefab;
  Vec3 damageTextOffset{0, 1, 0};
  float hitScaleUpFactor = 1.12f;
  float hitScaleTime = 0.08f;
  std::string coinSprite;
  CoinCountRange coinDropCountRange{2, 4};
  float uiScatterRadius = 56;
  float coinPopHeightPx = 32;
  float coinPopTime = 0.22f;
  Vec2 coinFlyDelayRange{0.05f, 0.25f};
  float coinFlyTime = 0.65f;
  float coinFlyScaleUp = 1.15f;
  float coinUISize = 36;
  // Longest wait for the coins, in unscaled seconds, before the enemy is removed anyway.
  float coinDeathTimeout = 1.75f;

  Ref<UIManager> uiManager;
  Ref<Canvas> coinCanvas;
  Ref<Transform> coinFlyContainer;
  Ref<Transform> coinBarRect;
  Ref<Camera> worldCamera;

  // Receives attack after each completed swing; may be left empty.
  std::function<void(int)> onFortressDamage;
  Ref<Renderer> targetRenderer;
  float hitFlashTime = 0.4f;
  float flashPeakTime = 0.15f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

  void ApplyDamage(float amount);
  void StartAttack();
  void StopAttack();
  void StartContinuousYBob(float offsetY, float halfTime);
  void StopYBob();
  // Expects _dying to be set already, or StopAttack would restart the walk bob.
  void PrepareForDeath();
  void DestroySelf();

  // Feedback and coins
  void StartHitEmisson();
  void PlayHitFeedback();
  void ShowDamage(float amount);
  // The text of a damage number: "-" then the amount in up to seven digits.
  static std::string DamageLabel(float amount);
  int SpawnUICoins();
  void HideHitVFX();
  static Vec2 ScreenToAnchored(const Transform* container, Vec2 screenPos, const Canvas* canvas);

  bool isAttacking() const { return _isAttacking; }
  bool isDying() const { return _dying; }
  bool isDead() const { return _dead; }
  bool isProcessingHit() const { return _isProcessingHit; }
  int trackedRemainingCoins() const { return _trackedRemainingCoins; }
  GameObject* owner() const { return _owner.get(); }

 private:
  void StartBobSquash(Vec2 factor);
  Routine AttackLoop();
  Routine SwordSwingCycle();
  Routine DieWithCoinsUI();
  void SetEmission(Color c);
  void KillTween(int& id);

  bool _isAttacking = false;
  int _hitScaleTweenId_1 = -1, _hitScaleTweenId_2 = -1;
  int _yBobTweenId = -1;
  int _yBobUpTweenId = -1, _bobScaleTweenId = -1;  // so a stopped bob really stops
  int _swingTweenId = -1;
  int _flashTweenId = -1;
  RoutineHandle _attackLoopCo;
  bool _isProcessingHit = false;
  // _dying is set by the lethal hit and _dead only when removal begins, so an enemy waiting for
  // its coins is dying but not yet dead.
  bool _dead = false, _dying = false;
  Ref<GameObject> _owner;
  float _lockX = 0, _lockZ = 0;
  Ref<Rigidbody2D> _rb2d;
  // The body's constraints from before Awake froze its x, put back in OnDestroy.
  RigidbodyConstraints2D _savedConstraints = RigidbodyConstraints2D::None;
  Vec3 _originalScale{1, 1, 1}, _originalLocalPos{};
  Ref<GameObject> _hitVFXObject;
  std::shared_ptr<Material> _hitMaterial;
  Color _targetEmission{0, 0, 0, 1};
  Color _flashColor{100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1};
  int _trackedRemainingCoins = 0;
};

}  // namespace gk
