#pragma once
// The projectile of every card: launch, per-frame steering drift, the shared
// target queries and the attack routines (one source file per hero).
#include <cstdint>
#include <utility>
#include <vector>

#include "attacks/CardSO.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace gk {

class EnemyBehaviour;

class Bullet final : public Behaviour<Bullet> {
 public:
  float maxSteerAngle = 45;  // degrees either side of straight up
  float steerSpeed = 90;     // degrees per second
  AttackType attackType = AttackType::Wizard_MagicBall;
  int chainCount = 0;
  float areaRadius = 0;

  Bullet() = default;
  // A copy keeps the authored tuning but starts its flight state afresh.
  Bullet(const Bullet& o);

  static void Fire(const CardSO* card, Vec3 origin, float damage, int count);
  void Initialize(Vec3 dir, float damage, float bulletSpeed, int count);

  static Vec3 FindDirectionToClosestEnemy(Vec3 origin);
  Transform* FindClosestEnemyTransform() const;
  std::vector<Ref<Transform>> GetEnemyTargets(int count, Vec3 origin) const;
  void MoveTowardClosestEnemy();
  Vec3 ClampToSteerRange(Vec3 rawDir) const;
  void FaceDirection();
  static Vec3 ClosestPointOnSegment(Vec3 a, Vec3 b, Vec3 p);
  void MoveWithWiggle(Vec3 targetPos, float amp, float freq, float& time, float moveSpeed);
  void OnHitEnemy(Transform* target);

  void Update() override;

  Vec3 direction() const { return _direction; }
  float damage() const { return _damage; }
  float speed() const { return _speed; }

  // Live enemies of the scene, in scene order. The scan behind it is redone
  // only when enemies joined or left since the last one, so the
  // per-projectile queries stay cheap.
  static std::vector<EnemyBehaviour*> LiveEnemies();
  // Every enemy of the scene in scene order, live or not: for per-frame hit
  // tests that test liveness only for the enemies they reach. Walk it by
  // index: damage dealt during the walk may rebuild it.
  static const std::vector<Ref<EnemyBehaviour>>& SceneEnemies();
  // What the handles of SceneEnemies() give now, index for index, for
  // routines that reach every enemy every frame: each handle is resolved
  // about once a frame, not once per routine. `generation` grows whenever the list
  // or an entry changes, so indices into it stay good while it holds.
  struct EnemyBody {
    const GameObject* object;  // the enemy's; null once the enemy is freed
    Transform* body;           // of the owner, else of the enemy's object
  };
  class EnemyBodies {
   public:
    uint64_t generation = 0;
    std::vector<EnemyBody> list;
    std::vector<ObjectId> bodyIds;  // of each body's object, for matching a kept handle
    // The index of the enemy with this handle, or list.size().
    size_t IndexOf(ObjectId enemy) const;

   private:
    friend class Bullet;
    uint64_t _freed = ~uint64_t{0}, _version = ~uint64_t{0};
    std::vector<std::pair<uint64_t, uint32_t>> _byId;  // (handle, index), sorted
  };
  static const EnemyBodies& SceneEnemyBodies();
  // Lifts each body as a wind push does, to start + e * 2 up: slots[i] is its
  // index in `table`, or ~0u where byHandle(context, i) gives the body (null:
  // skip it). `reach` bounds |x| and |y| of every start. The enemy position
  // cache learns where each lifted enemy now is to within a rounding margin,
  // so the next segment query after a push reads only the enemies near it.
  static void LiftEnemyBodies(const EnemyBodies& table, const uint32_t* slots, const Vec3* starts, size_t n,
                              float e, float reach, Transform* (*byHandle)(const void* context, size_t i),
                              const void* context);
  // Live enemies whose centre lies within sqrt(radius2) of the segment a-b in
  // the plane, in scene order. Reuses `out`.
  static void EnemiesNearSegment(Vec3 a, Vec3 b, float radius2, std::vector<Ref<EnemyBehaviour>>& out);
  static bool IsLive(const GameObject* g) { return g && !g->isDestroyed() && g->activeInHierarchy(); }
  static bool IsLive(const Transform* t) { return t && IsLive(t->gameObject()); }

 private:
  // Wizard
  Routine MagicBallRoutine();
  Routine MagicBallFlyRoutine(Ref<Transform> target);
  Routine WizardStoneRoutine();
  Routine DelayStartWizardStone(float delay, bool isMainStone);
  Routine WizardStoneSingleRoutine(bool isMainStone);
  Routine DaggerRoutine();
  Routine DelayStartDaggerFly(Ref<Transform> target, float delay);
  Routine DaggerFlyRoutine(Ref<Transform> target);
  Routine WindPushRoutine();
  // Inventor
  Routine FireBombRoutine();
  Routine DelayStartFireBomb(float delay, bool isMainBomb);
  Routine FireBombSingleRoutine(bool isMainBomb);
  Routine PiercingCogsRoutine();
  Routine CogFlyRoutine(float planeZ);
  Routine DroneRoutine();
  Routine BeeFlyRoutine(Ref<Transform> target, int stingCount);
  // Samurai
  Routine BladesRoutine();
  Routine HammerRoutine();
  Routine BladeLauncher(bool spin);
  Routine DelayStartBladeZigZag(Ref<Transform> target, float phaseOffset, float delay);
  Routine BladeZigZag(Ref<Transform> target, float phaseOffset);
  Routine ArrowRainRoutine();
  Routine ArrowRainArrowDelayed(Ref<Transform> target, float lateralOffset, float delay);
  Routine ArrowRainArrow(Ref<Transform> target, float angleOffset);
  Routine ShirukenRoutine();
  Routine SingleShurikenRoutine(Ref<Transform> target);

  // Shared by stones and bombs: the arc, the landing and the burst.
  Routine ArcAndBurst(bool isMain);
  Routine LaunchArcing(AttackType copyType);
  void StartAttackRoutine();
  Bullet* SpawnCopy(Vec3 position, float rotationZ = 0);
  void SetActiveChild(const char* childName, bool active);
  Vec3 ForwardToward(const Transform* target) const;

  Vec3 _direction{0, 1, 0};
  float _damage = 0;
  float _speed = 5;
};

// Applies damage through the enemy component of `target`, if it has one.
void DamageEnemyAt(Transform* target, float amount);

}  // namespace gk
