// Inventor attacks: fire bombs (the stone's arc with a fiery burst), piercing
// cogs, the drone swarm of bees, and the stand-alone bee projectile. The
// Inventor dagger is the Wizard dagger without the drift.
#include <algorithm>

#include "attacks/AttackLayout.h"
#include "attacks/AttackMath.h"
#include "attacks/BeeBullet.h"
#include "attacks/Bullet.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"

namespace gk {

using namespace AttackMath;

// -------------------------------------------------------------- fire bombs

Routine Bullet::FireBombRoutine() { co_await LaunchArcing(AttackType::Inventor_FireBomb); }

Routine Bullet::DelayStartFireBomb(float delay, bool isMainBomb) {
  co_await WaitSeconds(delay);
  co_await FireBombSingleRoutine(isMainBomb);
}

Routine Bullet::FireBombSingleRoutine(bool isMainBomb) { co_await ArcAndBurst(isMainBomb); }

// ------------------------------------------------------------------- cogs

Routine Bullet::PiercingCogsRoutine() {
  Transform* nearest = FindClosestEnemyTransform();
  const Vec3 here = transform()->position();
  const float planeZ = nearest ? nearest->position().z : here.z;
  // Aim falls back in steps: the nearest enemy, then this bullet's own heading, then +x. The fan
  // below is built by rotating f, so it must not stay zero.
  Vec3 f = nearest ? Dir(here, nearest->position()) : Vec3{};
  if (f.sqrMagnitude() == 0) f = Flat(_direction).normalized();
  if (f.sqrMagnitude() == 0) f = {1, 0, 0};
  const Vec3 s = Side(f);
  const int c = AttackLayout::CogCount(chainCount);
  const Vec3 base{here.x, here.y, planeZ};
  for (int i = 0; i < c; ++i) {
    float k = AttackLayout::FanStep(i, c);
    Vec3 h = AttackLayout::RotateZ(f, k * 18).normalized();
    // Later cogs start further out along their own heading: cog 2 begins 0.7 ahead, plus 0.12
    // sideways per fan step.
    Vec3 spawn = base + h * (0.35f * static_cast<float>(i)) + s * (0.12f * k);
    spawn.z = planeZ;
    if (Bullet* cog = SpawnCopy(spawn)) {
      cog->attackType = AttackType::Inventor_Piercing_Cogs;
      cog->_direction = h;
      cog->_damage = _damage;
      // The routine belongs to the cog, since this launcher destroys itself once the volley is
      // out.
      StartRoutine(cog, cog->CogFlyRoutine(planeZ));
    }
    co_await WaitRealSeconds(0.4f);  // the volley keeps coming while the game is paused
  }
  Destroy(gameObject());
}

// Flies straight at 6 units a second for 3 seconds, about 18 units in all. A hit does not stop the
// cog, so it can damage several enemies on its way.
Routine Bullet::CogFlyRoutine(float planeZ) {
  constexpr float kSpeed = 6, kSpin = -720, kLifetime = 3, kHit = 0.35f;
  std::vector<Ref<EnemyBehaviour>> hitSet, near;
  Transform* body = transform()->Find("Bullet");
  // Spins only the "Bullet" child when there is one, otherwise the whole object. It is held as a
  // Ref because it is used again after each wait.
  Ref<Transform> visual = body ? body : transform();
  Vec3 p = transform()->position();
  transform()->SetPosition({p.x, p.y, planeZ});
  Vec3 prev = transform()->position();
  float t = 0;
  while (true) {
    if (t >= kLifetime) break;
    float dt = Time::deltaTime;
    Vec3 heading = Flat(_direction).normalized();
    Vec3 next = prev + heading * (kSpeed * dt);
    next.z = planeZ;
    // Tests the path of the step and not just its end: at a dt of 0.1 the cog moves 0.6, further
    // than the 0.35 hit radius. The radius is passed squared.
    EnemiesNearSegment(prev, next, kHit * kHit, near);
    for (const Ref<EnemyBehaviour>& ref : near) {
      EnemyBehaviour* e = ref.get();
      // An earlier hit of this step may have ended it.
      if (!e || !IsLive(e->transform())) continue;
      // Without this an enemy would be damaged again on each frame the cog spends passing through
      // it.
      if (std::find(hitSet.begin(), hitSet.end(), ref) != hitSet.end()) continue;
      e->ApplyDamage(_damage);
      hitSet.push_back(ref);
    }
    transform()->SetPosition(next);  // overrides the drift's own move
    if (Transform* v = visual.get()) v->Rotate(kSpin * dt);
    prev = next;
    t += dt;
    co_await WaitFrame();
  }
  Destroy(gameObject());
}

// ------------------------------------------------------------------ drone

Routine Bullet::DroneRoutine() {
  // With no enemy at the cast there is no swarm at all. Otherwise the bees share this first target
  // and later look for new ones on their own.
  Ref<Transform> target = FindClosestEnemyTransform();
  if (!target) {
    Destroy(gameObject());
    co_return;
  }
  const int bees = AttackLayout::BeeCount(chainCount);
  const int stings = AttackLayout::StingCount(chainCount);
  for (int i = 0; i < bees; ++i) {
    if (Bullet* bee = SpawnCopy(transform()->position(), transform()->rotationZ())) {
      bee->attackType = AttackType::Inventor_Drone;
      bee->chainCount = chainCount;
      bee->areaRadius = areaRadius;
      bee->_damage = _damage;
      bee->_speed = _speed;
      bee->_direction = _direction;
      bee->FaceDirection();
      StartRoutine(bee, bee->BeeFlyRoutine(target, stings));
    }
    co_await WaitRealSeconds(0.12f);  // the swarm keeps leaving while the game is paused
  }
  Destroy(gameObject());
}

namespace {
// A scale blend that eases from one size to another over a bee's phase.
struct ScalePhase {
  Vec3 from, to;
  float rate;
  float v = 0;
  void Step(Transform* t) {
    // The blend is linear and holds at 1: rate 4 takes 0.25 seconds, rate 1.2 about 0.83. A phase
    // whose movement ends sooner leaves the scale partway.
    v = std::min(1.0f, v + rate * Time::deltaTime);
    t->SetLocalScale(from + (to - from) * v);
  }
};
}  // namespace

// The bee first flies to a point above its target, then repeats dive, sting, retreat and hover up
// to stingCount times, and finally shows its effect and is destroyed. There is no lifetime limit;
// the rounds end early only when no enemy is left to dive at.
Routine Bullet::BeeFlyRoutine(Ref<Transform> target, int stingCount) {
  if (!target) {
    Destroy(gameObject());
    co_return;
  }
  constexpr float kFreq = 1.2f, kReach = 0.12f;
  const float cruise = _speed, dive = 3 * _speed;
  const Vec3 baseScale = transform()->localScale();
  const Vec3 cruiseScale = baseScale * 1.15f, diveScale = baseScale * 0.88f;
  float clock = 0;
  // Captures target by reference, so after a retarget the point forms around the new enemy. If the
  // target is gone, the point is picked around the bee itself.
  auto hoverPoint = [this, &target] {
    Transform* t = target.get();
    Vec3 c = t ? t->position() : transform()->position();
    return c + Vec3{Random::Range(-areaRadius, areaRadius), Random::Range(0.6f, 1.2f), 0};
  };
  auto reached = [this](Vec3 p) { return Dist(transform()->position(), p) <= kReach; };

  Vec3 waypoint = hoverPoint();
  ScalePhase approach{baseScale, cruiseScale, 1.2f};
  while (!reached(waypoint)) {
    MoveWithWiggle(waypoint, 5, kFreq, clock, cruise);
    approach.Step(transform());
    co_await WaitFrame();
  }

  for (int s = 0; s < stingCount; ++s) {
    ScalePhase diving{cruiseScale, diveScale, 4};
    // The target may have died during the retreat or hover, so it is checked before the dive, and
    // again after each wait inside it.
    if (!IsLive(target.get())) target = FindClosestEnemyTransform();
    while (target && !reached(target->position())) {
      MoveWithWiggle(target->position(), 0.45f, kFreq, clock, dive);
      diving.Step(transform());
      co_await WaitFrame();
      if (!IsLive(target.get())) target = FindClosestEnemyTransform();
    }
    // No enemies remain: skip the other stings but still run the closing effect and the cleanup
    // below.
    if (!target) break;
    DamageEnemyAt(target.get(), _damage);

    Vec3 u = Dir(transform()->position(), target->position());
    float r1 = Random::Range(0.8f, 1.2f), r2 = Random::Range(-0.6f, 0.6f);
    // Backs off 0.8 to 1.2 against the line to the target and up to 0.6 to either side, so
    // repeated dives come in from different angles.
    Vec3 retreat = transform()->position() - u * r1 + Side(u) * r2;
    ScalePhase back{diveScale, cruiseScale, 2};
    while (!reached(retreat)) {
      MoveWithWiggle(retreat, 5, kFreq, clock, cruise);
      back.Step(transform());
      co_await WaitFrame();
    }

    waypoint = hoverPoint();
    ScalePhase hover{diveScale, cruiseScale, 1.5f};
    while (!reached(waypoint)) {
      MoveWithWiggle(waypoint, 5, kFreq, clock, cruise);
      hover.Step(transform());
      co_await WaitFrame();
    }
  }

  if (Transform* fx = transform()->Find("inv_bee_fx")) {
    fx->gameObject()->SetActive(true);
    co_await WaitSeconds(0.1f);
    fx->gameObject()->SetActive(false);
  }
  Destroy(gameObject());
}

// ------------------------------------------------------ stand-alone bee

void BeeBullet::Initialize(Vec3 dir, int damage, float speed, Transform* target) {
  _direction = dir.normalized();
  _damage = damage;
  _speed = speed;
  _target = target;
  _startOffset = transform()->position();
}

void BeeBullet::Update() {
  float dt = Time::deltaTime;
  _timer += dt;
  Transform* target = _target.get();
  // This bee keeps to one target: when the target is gone it ends, where BeeFlyRoutine would look
  // for another.
  if (_timer > _lifeTime || !target) {
    Destroy(gameObject());
    return;
  }
  Vec3 toTarget = Dir(transform()->position(), target->position());
  // Turns gradually: at a dt of 0.02 the heading blends 8% of the way to the target. The clamp
  // keeps frames longer than 0.25 seconds from overshooting.
  _direction = Vec3::Lerp(_direction, toTarget, Mathf::Clamp01(4 * dt)).normalized();
  Vec3 w = Vec3{_direction.y, -_direction.x, 0}.normalized();  // direction x forward-out-of-screen
  // The sway is added to a copy and normalized again, so it bends the path without changing the
  // speed, and _direction keeps only the steering.
  Vec3 weave =
      (_direction + w * (_zigzagAmplitude * std::sin(static_cast<float>(Time::time) * _zigzagFrequency)))
          .normalized();
  transform()->Translate(weave * (_speed * dt));
  transform()->SetRotationZ(FaceAngle(weave));
}

void BeeBullet::OnTriggerEnter2D(Collider2D* other) {
  // One bee stings once, even when it touches two enemies in the same step.
  if (!other || gameObject()->isDestroyed() || !other->gameObject()->CompareTag("Enemy")) return;
  if (auto* eb = other->gameObject()->GetComponent<EnemyBehaviour>())
    eb->ApplyDamage(static_cast<float>(_damage));
  // The bee is spent on any object tagged "Enemy", even one without an EnemyBehaviour to damage.
  Destroy(gameObject());
}

}  // namespace gk
