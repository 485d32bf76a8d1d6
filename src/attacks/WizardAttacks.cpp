// Wizard attacks: magic balls, stones, daggers (shared with the Inventor) and
// the wind push. Stones share their arc and burst with the fire bombs.
#include <algorithm>
#include <cmath>

#include "attacks/AttackLayout.h"
#include "attacks/AttackMath.h"
#include "attacks/Bullet.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace gk {

using namespace AttackMath;

namespace {
// Pi / 180, needed because RotateTowards is given its turn limit in radians.
constexpr float kRadPerDeg = 0.017453292f;
}

// ------------------------------------------------------------ magic balls

Routine Bullet::MagicBallRoutine() {
  int n = chainCount;
  std::vector<Ref<Transform>> targets = GetEnemyTargets(n, transform()->position());
  if (targets.empty()) {
    Destroy(gameObject());
    co_return;
  }
  Ref<Transform> primary = targets[0];
  Vec3 f = ForwardToward(primary.get());
  for (int i = 0; i < n; ++i) {
    Vec3 spawn = transform()->position() + AttackLayout::MagicBallRingOffset(i, n, f);
    Bullet* ball = SpawnCopy(spawn);
    if (ball) {
      ball->attackType = AttackType::Wizard_MagicBall;
      ball->_damage = _damage;
      ball->_speed = _speed * 0.9f;
      // The loop waits between balls, so the primary target may be gone by now; the direction
      // found at the cast is then used instead.
      ball->_direction = primary ? Dir(spawn, primary->position()) : f;
      ball->FaceDirection();
      ball->SetActiveChild("trail_vfx", true);
      if (Transform* body = ball->transform()->Find("Bullet"))
        Tweens::RotateZ(body, body->localRotationZ() + 360, 0.8f).SetEase(Ease::Linear).SetLoops(-1);
      Ref<Transform> target = targets[std::min<size_t>(static_cast<size_t>(i), targets.size() - 1)];
      StartRoutine(ball, ball->MagicBallFlyRoutine(target));
    }
    co_await WaitSeconds(0.08f);
  }
  Destroy(gameObject());
}

// Steers with a limited turn rate while gaining speed. A lost target is replaced by the nearest
// enemy, and with none left the ball flies straight on until its time runs out.
Routine Bullet::MagicBallFlyRoutine(Ref<Transform> target) {
  constexpr float kLifetime = 3.5f, kAccel = 2.5f, kTurnDeg = 240, kHit = 0.22f;
  // With a _speed of 4.5 the ball starts at 2.7 and reaches its top of 6.3 after about 1.4
  // seconds. The minimums of 1.5 and 4 keep a slow ball moving.
  const float topSpeed = std::max(4.0f, _speed * 1.4f);
  Vec3 v = _direction * std::max(1.5f, _speed * 0.6f);
  float t = 0;
  while (true) {
    float dt = Time::deltaTime;
    if (!IsLive(target.get())) target = FindClosestEnemyTransform();
    Transform* tg = target.get();
    Vec3 heading = Flat(v).normalized();
    Vec3 desired = tg ? Dir(transform()->position(), tg->position()) : heading;
    // At a dt of 0.02 the heading turns by at most 4.8 degrees, so the ball curves towards its
    // target instead of snapping to it.
    Vec3 newHeading = RotateTowards(heading, desired, kTurnDeg * kRadPerDeg * dt).normalized();
    float speed = std::min(topSpeed, Flat(v).magnitude() + kAccel * dt);
    v = newHeading * speed;
    transform()->Translate(v * dt);
    if (v.sqrMagnitude() > 0.0001f) transform()->SetRotationZ(FaceAngle(v));
    if (tg && Dist2(transform()->position(), tg->position()) <= kHit * kHit) {
      DamageEnemyAt(tg, _damage);
      SetActiveChild("hit", true);
      // Keeps the ball in place while its "hit" child shows, then leaves through the shared
      // cleanup below.
      co_await WaitSeconds(0.1f);
      break;
    }
    t += dt;
    co_await WaitFrame();
    if (t >= kLifetime) break;
  }
  // The spin started by MagicBallRoutine loops without end, so it is stopped before its transform
  // goes away.
  if (Transform* body = transform()->Find("Bullet")) Tweens::KillTarget(body);
  Destroy(gameObject());
}

// ---------------------------------------------------------- stones, bombs

Routine Bullet::LaunchArcing(AttackType copyType) {
  // Shared launcher for stones and bombs; copyType picks the routine that the copies run. Only the
  // first copy is the main one, and only that one bursts and deals damage, so extra copies add to
  // the show and not to the damage.
  Vec3 f = ForwardToward(FindClosestEnemyTransform());
  std::vector<AttackLayout::Spawn> layout = AttackLayout::StoneLayout(chainCount, transform()->position(), f);
  for (size_t i = 0; i < layout.size(); ++i) {
    Bullet* stone = SpawnCopy(layout[i].position);
    if (!stone) continue;
    stone->_damage = _damage;
    stone->_speed = _speed;
    stone->attackType = copyType;
    stone->chainCount = 1;
    bool isMain = i == 0;
    float delay = layout[i].delay;
    bool bomb = copyType == AttackType::Inventor_FireBomb;
    if (delay > 0)
      StartRoutine(stone, bomb ? stone->DelayStartFireBomb(delay, isMain)
                               : stone->DelayStartWizardStone(delay, isMain));
    else
      StartRoutine(stone,
                   bomb ? stone->FireBombSingleRoutine(isMain) : stone->WizardStoneSingleRoutine(isMain));
  }
  Destroy(gameObject());
  // The body has no co_await, so this statement is what makes the function a coroutine.
  co_return;
}

Routine Bullet::WizardStoneRoutine() { co_await LaunchArcing(AttackType::Wizard_WizStone); }

Routine Bullet::DelayStartWizardStone(float delay, bool isMainStone) {
  co_await WaitSeconds(delay);
  co_await WizardStoneSingleRoutine(isMainStone);
}

Routine Bullet::WizardStoneSingleRoutine(bool isMainStone) { co_await ArcAndBurst(isMainStone); }

// Flies a curve of about 1.4 seconds to a landing point fixed at launch, so enemies that move on
// can escape it. After landing, side copies vanish, while the main one shows its effect, waits
// briefly, damages the enemies around it and stays a little longer before it is destroyed.
Routine Bullet::ArcAndBurst(bool isMain) {
  Transform* vfx = transform()->Find("hit_vfx");
  Ref<GameObject> vfxObject = vfx ? vfx->gameObject() : nullptr;
  if (vfx) vfx->gameObject()->SetActive(false);

  Vec3 start = transform()->position();
  Vec3 landing = start + Vec3{0, 2, 0};
  std::vector<EnemyBehaviour*> enemies = LiveEnemies();
  // One enemy is aimed at directly; with more, the landing is halfway between the two nearest, so
  // (2, 4) and (4, 4) give (3, 4). With none it stays 2 above the start. The small random shift
  // below applies in all three cases.
  if (enemies.size() == 1) {
    landing = enemies[0]->transform()->position();
  } else if (enemies.size() >= 2) {
    std::stable_sort(enemies.begin(), enemies.end(), [&](EnemyBehaviour* a, EnemyBehaviour* b) {
      return Dist2(a->transform()->position(), start) < Dist2(b->transform()->position(), start);
    });
    landing = (enemies[0]->transform()->position() + enemies[1]->transform()->position()) * 0.5f;
  }
  landing += Vec3{Random::Range(-0.25f, 0.25f), Random::Range(-0.15f, 0.15f), 0};

  // Control point of a quadratic Bezier curve. Raising it by 2.2 lifts the middle of the path by
  // half of that, 1.1 above the straight line.
  const Vec3 control = (start + landing) * 0.5f + Vec3{0, 2.2f, 0};
  const Vec3 startScale = transform()->localScale();
  const Vec3 peakScale = startScale * 1.1f;
  float t = 0;
  // The last pass clamps to 1 and so puts the object exactly on the landing point, even when one
  // frame is longer than the whole flight.
  do {
    t += Time::deltaTime / 1.4f;
    float c = Mathf::Clamp01(t);
    // Smoothstep: slow at both ends, so a quarter of the time covers only about 0.16 of the curve
    // parameter.
    float e = c * c * (3 - 2 * c);
    float u = 1 - e;
    transform()->SetPosition(start * (u * u) + control * (2 * e * u) + landing * (e * e));
    // Zero at both ends and 1 in the middle, so the scale peaks halfway and returns to its start.
    // The clamp drops the tiny negative value that rounding can give at the end.
    float bump = Mathf::Clamp01(std::sin(kPi * e));
    transform()->SetLocalScale(startScale + (peakScale - startScale) * bump);
    // Derivative of the curve, used to point the object along its path.
    Vec3 tangent = (control - start) * (2 * u) + (landing - control) * (2 * e);
    if (Flat(tangent).sqrMagnitude() > 0.0001f) transform()->SetRotationZ(FaceAngle(tangent));
    co_await WaitFrame();
  } while (t < 1);

  _speed = 0;  // the drift stops with the landing
  // Stops the physics body too, since the burst below is measured from where the object rests.
  if (auto* rb = gameObject()->GetComponent<Rigidbody2D>()) {
    rb->velocity = {};
    rb->angularVelocity = 0;
    rb->SetKinematic(true);
  }
  if (!isMain) {
    Destroy(gameObject());
    co_return;
  }

  float wait = 0.25f;
  if (GameObject* fx = vfxObject.get()) {
    fx->SetActive(true);
    // Hides the stone itself but not the effect below it. The object cannot be deactivated
    // instead, because the effect is its child.
    for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>(true))
      if (!r->transform()->IsChildOf(fx->transform())) r->SetEnabled(false);
    // A particle duration of 1 gives a wait of 0.3 seconds, and 2 gives the cap of 0.5. Without a
    // particle system the wait stays at 0.25.
    if (auto* ps = fx->GetComponent<ParticleSystem>()) wait = std::min(0.3f * ps->main.duration, 0.5f);
  }
  co_await WaitSeconds(wait);

  Vec3 at = transform()->position();
  // Enemies are looked up again after the flight and the wait, so the damage goes to those now
  // within 1.5 units (2.25 squared), whoever was aimed at.
  for (EnemyBehaviour* e : LiveEnemies())
    if (Dist2(e->transform()->position(), at) <= 2.25f) e->ApplyDamage(_damage);
  // Leaves the effect child 2 more seconds before it is destroyed along with this object.
  co_await WaitSeconds(2.0f);
  Destroy(gameObject());
}

// ----------------------------------------------------------------- daggers

Routine Bullet::DaggerRoutine() {
  int d = AttackLayout::DaggerCount(chainCount);
  std::vector<Ref<Transform>> targets = GetEnemyTargets(d, transform()->position());
  if (targets.empty()) {
    Destroy(gameObject());
    co_return;
  }
  Vec3 f = ForwardToward(targets[0].get());
  std::vector<AttackLayout::Spawn> layout = AttackLayout::DaggerLayout(d, transform()->position(), f);
  for (size_t i = 0; i < layout.size(); ++i) {
    // When there are more daggers than targets, the last target takes the rest.
    Ref<Transform> target = targets[std::min(i, targets.size() - 1)];
    Bullet* dagger = SpawnCopy(layout[i].position);
    if (!dagger) continue;
    // Copied from this bullet and not fixed, because Wizard and Inventor daggers both come through
    // here.
    dagger->attackType = attackType;
    dagger->chainCount = 1;
    dagger->_damage = _damage;
    dagger->_speed = _speed;
    dagger->_direction = target ? Dir(layout[i].position, target->position()) : f;
    dagger->FaceDirection();
    if (layout[i].delay > 0)
      StartRoutine(dagger, dagger->DelayStartDaggerFly(target, layout[i].delay));
    else
      StartRoutine(dagger, dagger->DaggerFlyRoutine(target));
  }
  Destroy(gameObject());
}

Routine Bullet::DelayStartDaggerFly(Ref<Transform> target, float delay) {
  co_await WaitSeconds(delay);
  co_await DaggerFlyRoutine(target);
}

// Chases one target and ends when it is hit or no longer live. The speed depends on flight time
// alone, 1 at the start and 6 after one second, and does not use _speed. Time spent in
// DelayStartDaggerFly does not count towards it.
Routine Bullet::DaggerFlyRoutine(Ref<Transform> target) {
  float a = 0;
  while (true) {
    Transform* tg = target.get();
    if (!IsLive(tg)) break;
    _direction = Dir(transform()->position(), tg->position());
    FaceDirection();
    transform()->Translate(_direction * ((1 + 5 * a) * Time::deltaTime));
    if (Dist(transform()->position(), tg->position()) <= 0.2f) {
      OnHitEnemy(tg);
      break;
    }
    a += Time::deltaTime;
    co_await WaitFrame();
  }
  Destroy(gameObject());
}

// -------------------------------------------------------------- wind push

namespace {

// The enemies one push lifts. They are read from the shared enemy table by
// index while its generation holds, and through their own handles where the
// table cannot answer for them. Only the starts and slots are read every
// frame: tens of pushes run at once, each over every enemy.
class Lifts {
 public:
  void Add(const Bullet::EnemyBodies& table, size_t slot, EnemyBehaviour* enemy, GameObject* body,
           Vec3 start) {
    // The slot is trusted only if the table names the same body there; otherwise this enemy is
    // reached through its handles.
    _slots.push_back(table.bodyIds[slot] == body->instanceId() ? static_cast<uint32_t>(slot) : kByHandle);
    _starts.push_back(start);
    _handles.push_back({enemy, body});
    _generation = table.generation;
    // NaN fails both tests and leaves the reach infinite.
    const float r = std::max(std::fabs(start.x), std::fabs(start.y));
    // Keeps the largest value so far: a start of (-3, 2) raises a reach of 1 to 3. Once infinite,
    // it stays infinite.
    _reach = r <= _reach ? _reach : r >= 0 ? r : INFINITY;
  }

  // Slots are looked up again only when the generation has changed, so a frame without changes
  // costs no search. The new height follows from the stored start and e, not from the last frame's
  // height.
  void Apply(const Bullet::EnemyBodies& table, float e) {
    if (table.generation != _generation) Follow(table);
    Bullet::LiftEnemyBodies(table, _slots.data(), _starts.data(), _starts.size(), e, _reach, &ByHandle, this);
  }

 private:
  // The largest uint32_t, reserved as a mark and so not usable as a real slot.
  static constexpr uint32_t kByHandle = ~uint32_t{0};

  // Finds the body of entry i without the table, or gives null when the enemy or body is gone or
  // the enemy is no longer live. It is static and gets the Lifts as context because it is passed
  // as a plain function pointer.
  static Transform* ByHandle(const void* context, size_t i) {
    const Lifts& lifts = *static_cast<const Lifts*>(context);
    EnemyBehaviour* enemy = lifts._handles[i].enemy.get();
    GameObject* g = lifts._handles[i].body.get();
    if (!enemy || !g || !Bullet::IsLive(enemy->transform())) return nullptr;
    return g->transform();
  }

  // The table changed: find each enemy in it again, by its handle.
  void Follow(const Bullet::EnemyBodies& table) {
    for (size_t i = 0; i < _starts.size(); ++i) {
      const size_t slot = table.IndexOf(_handles[i].enemy.id());
      // The range test must come first, since an enemy that is no longer in the table has no slot
      // to read. Comparing the body id as well catches an enemy whose body differs from the one
      // recorded.
      const bool same = slot < table.list.size() && table.bodyIds[slot] == _handles[i].body.id();
      _slots[i] = same ? static_cast<uint32_t>(slot) : kByHandle;
    }
    _generation = table.generation;
  }

  struct Handles {
    Ref<EnemyBehaviour> enemy;
    Ref<GameObject> body;
  };
  // The three vectors run in parallel: index i means the same enemy in all of them, so they must
  // grow together, as they do in Add.
  std::vector<Vec3> _starts;
  std::vector<uint32_t> _slots;  // in the table, or kByHandle
  std::vector<Handles> _handles;
  // The table generation that the slots belong to; they mean nothing against another one.
  uint64_t _generation = 0;
  float _reach = 0;  // the largest |x| or |y| of a start
};

}  // namespace

// Collects the enemies once at the cast and then raises them together over 4 seconds. An enemy
// that appears during the push is not lifted by it.
Routine Bullet::WindPushRoutine() {
  // The kept list of the scene's enemies, not a walk of the whole scene.
  const EnemyBodies& table = SceneEnemyBodies();
  // An index into this list also serves as the slot in the table; Add checks that the two agree.
  const std::vector<Ref<EnemyBehaviour>>& all = SceneEnemies();
  // The enemy's body is what walks; lifting it keeps the gait on top and lets
  // the enemy walk on from the new height once the push ends.
  Lifts lifts;
  // Set for enemies that are not live as well, so the push ends at once only when the list holds
  // no existing enemy.
  bool any = false;
  for (size_t i = 0; i < all.size(); ++i) {
    EnemyBehaviour* e = all[i].get();
    if (!e) continue;
    any = true;
    if (!IsLive(e->transform())) continue;
    GameObject* body = e->owner() ? e->owner() : e->gameObject();
    lifts.Add(table, i, e, body, body->transform()->position());
  }
  if (!any) {
    Destroy(gameObject());
    co_return;
  }
  float t = 0;
  while (true) {
    t += Time::deltaTime / 4.0f;
    float c = Mathf::Clamp01(t);
    // Smoothstep again: 0.5 at half time and about 0.84 at three quarters, so the lift starts and
    // stops gently.
    float e = 3 * c * c - 2 * c * c * c;
    // The table is fetched anew after each wait, because the scene's enemies may have changed in
    // between.
    lifts.Apply(SceneEnemyBodies(), e);
    co_await WaitFrame();
    // Tested after Apply, so the full lift at e = 1 is applied before the push ends.
    if (t >= 1) break;
  }
  Destroy(gameObject());
}

}  // namespace gk
