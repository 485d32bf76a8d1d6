// Samurai attacks: weaving blades and hammers, the arrow rain and the
// shuriken fan. None of them drift.
#include <algorithm>

#include "attacks/AttackLayout.h"
#include "attacks/AttackMath.h"
#include "attacks/Bullet.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Engine.h"
#include "platform/Tween.h"

namespace gk {

using namespace AttackMath;

// ------------------------------------------------------- blades, hammers

Routine Bullet::BladesRoutine() { co_await BladeLauncher(false); }
Routine Bullet::HammerRoutine() { co_await BladeLauncher(true); }

// Hammers are blades whose visual spins; both kinds fly through BladeZigZag. This bullet only
// launches the copies and is then destroyed.
Routine Bullet::BladeLauncher(bool spin) {
  int n = chainCount;
  std::vector<Ref<Transform>> targets = GetEnemyTargets(n, transform()->position());
  if (targets.empty()) {
    Destroy(gameObject());
    co_return;
  }
  Vec3 f = ForwardToward(targets[0].get());
  std::vector<AttackLayout::Spawn> layout = AttackLayout::BladeLayout(n, transform()->position(), f);
  for (size_t i = 0; i < layout.size(); ++i) {
    // Blades beyond the number of targets share the last one: three blades and two targets give 0,
    // 1, 1.
    Ref<Transform> target = targets[std::min(i, targets.size() - 1)];
    Bullet* blade = SpawnCopy(layout[i].position);
    if (!blade) continue;
    blade->attackType = AttackType::Samurai_Blades;
    blade->_damage = _damage;
    if (spin) {
      // BladeZigZag sets the root's rotation on every frame, so the spin goes on the child where
      // it can add to that. The root is used only when the child is missing.
      Transform* body = blade->transform()->Find("Bullet");
      if (!body) body = blade->transform();
      // One full turn every 0.45 seconds; linear easing keeps the speed even where one loop meets
      // the next.
      Tweens::RotateZ(body, body->localRotationZ() - 360, 0.45f).SetEase(Ease::Linear).SetLoops(-1);
    }
    const AttackLayout::Spawn& sp = layout[i];
    if (sp.delay > 0)
      StartRoutine(blade, blade->DelayStartBladeZigZag(target, sp.phase, sp.delay));
    else
      StartRoutine(blade, blade->BladeZigZag(target, sp.phase));
  }
  Destroy(gameObject());
}

Routine Bullet::DelayStartBladeZigZag(Ref<Transform> target, float phaseOffset, float delay) {
  co_await WaitSeconds(delay);
  co_await BladeZigZag(target, phaseOffset);
}

// Follows one target until it is hit or no longer live. There is no retargeting and no time limit.
Routine Bullet::BladeZigZag(Ref<Transform> target, float phaseOffset) {
  constexpr float kSpeed = 4, kStartAmp = 2, kEndAmp = 0.2f, kFreq = 4;
  float tau = 0;
  while (true) {
    Transform* tg = target.get();
    if (!IsLive(tg)) break;
    float dt = Time::deltaTime;
    Vec3 u = Dir(transform()->position(), tg->position());
    float w = std::sin(tau * kFreq + phaseOffset);
    // The sideways speed shrinks from 2 to 0.2 over 2.5 seconds, being 1.1 at tau 1.25, so the
    // weave is wide at first and narrows in a long chase. The phase offset sets blades out of step
    // with each other.
    float amp = kStartAmp + (kEndAmp - kStartAmp) * Mathf::Clamp01(0.4f * tau);
    transform()->Translate((u * kSpeed + Side(u) * (w * amp)) * dt);
    transform()->SetRotationZ(FaceAngle(u));
    if (Dist(transform()->position(), tg->position()) <= 0.25f) {
      OnHitEnemy(tg);
      break;
    }
    tau += dt;
    co_await WaitFrame();
  }
  Destroy(gameObject());
}

// ------------------------------------------------------------- arrow rain

Routine Bullet::ArrowRainRoutine() {
  std::vector<EnemyBehaviour*> enemies = LiveEnemies();
  if (enemies.empty()) {
    Destroy(gameObject());
    co_return;
  }
  const Vec3 here = transform()->position();
  // Nearest first, so the closest enemies get the first arrows. The stable sort keeps list order
  // for equal distances.
  std::stable_sort(enemies.begin(), enemies.end(), [&](EnemyBehaviour* a, EnemyBehaviour* b) {
    return Dist2(a->transform()->position(), here) < Dist2(b->transform()->position(), here);
  });
  Vec3 f = Dir(here, enemies[0]->transform()->position());
  Vec3 s = Side(f);
  int n = chainCount;
  for (int i = 0; i < n; ++i) {
    // Arrows go round the enemies in turn: five arrows and two enemies give 0, 1, 0, 1, 0.
    Ref<Transform> target = enemies[static_cast<size_t>(i) % enemies.size()]->transform();
    float lateral = AttackLayout::ArrowLateralOffset(i, n);
    Bullet* arrow = SpawnCopy(here + s * lateral);
    if (!arrow) continue;
    arrow->attackType = AttackType::Samurai_ArrowRain;
    arrow->_damage = _damage;
    arrow->SetActiveChild("trail_vfx", true);
    // Arrows leave 0.05 seconds apart, so the fourth waits 0.15 seconds.
    StartRoutine(arrow, arrow->ArrowRainArrowDelayed(target, lateral, static_cast<float>(i) * 0.05f));
  }
  Destroy(gameObject());
}

Routine Bullet::ArrowRainArrowDelayed(Ref<Transform> target, float lateralOffset, float delay) {
  // The first arrow leaves with the cast, not a frame later.
  if (delay > 0) co_await WaitSeconds(delay);
  co_await ArrowRainArrow(target, lateralOffset);
}

Routine Bullet::ArrowRainArrow(Ref<Transform> target, float /*angleOffset*/) {
  transform()->SetLocalScale(transform()->localScale() * 0.85f);
  // The chosen enemy may have died during the delay; the nearest one takes its place, and with
  // none left the arrow is removed.
  if (!IsLive(target.get())) target = FindClosestEnemyTransform();
  if (!target) {
    Destroy(gameObject());
    co_return;
  }
  Vec3 h = Flat(target->position() - transform()->position());
  // An arrow almost on top of its target has no usable direction, so it starts pointing up instead
  // of normalizing a vector near zero.
  h = h.sqrMagnitude() < 0.000001f ? Vec3{0, 1, 0} : h.normalized();
  _direction = h;
  FaceDirection();
  float v = 5, t = 0;
  Vec3 prev = transform()->position();
  std::vector<Ref<EnemyBehaviour>> near;
  while (true) {
    if (t >= 2) break;
    if (!IsLive(target.get())) {
      target = FindClosestEnemyTransform();
      if (!target) break;
    }
    float dt = Time::deltaTime;
    Vec3 here = transform()->position();
    // The turn limit is 3 pi radians, or 540 degrees, a second: at a dt of 0.02 the arrow bends by
    // at most about 10.8 degrees.
    h = RotateTowards(h, Dir(here, target->position()), 9.424778f * dt).normalized();
    // Starts at 5 and reaches the cap of 8 after about 0.17 seconds.
    v = std::min(v + 18 * dt, 8.0f);
    float w = std::sin(7 * t) * 0.1f;
    Vec3 next = here + (h * v + Side(h) * w) * dt;
    transform()->SetPosition(next);
    // A step this short gives no reliable angle, so the last rotation is kept.
    if (Dist(next, here) > 0.0001f) transform()->SetRotationZ(FaceAngle(next - here));
    // Sweeps the path since the last frame with a radius of 0.28, squared here. Whichever enemy
    // comes first in the result takes the hit, so it need not be the arrow's target.
    EnemiesNearSegment(prev, next, 0.0784f, near);
    if (EnemyBehaviour* e = near.empty() ? nullptr : near.front().get()) {
      e->ApplyDamage(_damage);
      SetActiveChild("hit", true);
      // The arrow stays alive for this moment so that its "hit" child can be seen; destroying it
      // at once would take the child along.
      co_await WaitSeconds(0.08f);
      SetActiveChild("hit", false);
      Destroy(gameObject());
      co_return;
    }
    prev = next;
    t += dt;
    co_await WaitFrame();
  }
  Destroy(gameObject());
}

// ---------------------------------------------------------------- shuriken

Routine Bullet::ShirukenRoutine() {
  const int c = AttackLayout::ShurikenCount(chainCount);
  Transform* nearest = FindClosestEnemyTransform();
  if (!nearest) {
    Destroy(gameObject());
    co_return;
  }
  Vec3 f = Dir(transform()->position(), nearest->position());
  Vec3 s = Side(f);
  std::vector<Ref<Transform>> targets = GetEnemyTargets(c, transform()->position());
  if (targets.empty()) {
    Destroy(gameObject());
    co_return;
  }
  for (int i = 0; i < c; ++i) {
    float k = AttackLayout::FanStep(i, c);
    Vec3 h = AttackLayout::RotateZ(f, k * 18).normalized();
    // Stars start further out one after another, star 2 at 0.5 along its own heading, with a
    // sideways shift of 0.12 per fan step.
    Vec3 spawn = transform()->position() + h * (0.25f * static_cast<float>(i)) + s * (0.12f * k);
    if (Bullet* star = SpawnCopy(spawn)) {
      star->attackType = AttackType::Samurai_Shiruken_Spinning;
      star->_direction = h;
      star->_damage = _damage;
      star->_speed = _speed;
      // With fewer targets than stars, the last target takes the remaining stars.
      Ref<Transform> target = targets[std::min(static_cast<size_t>(i), targets.size() - 1)];
      StartRoutine(star, star->SingleShurikenRoutine(target));
    }
    co_await WaitRealSeconds(0.08f);  // the fan keeps opening while the game is paused
  }
  Destroy(gameObject());
}

// Homes straight in on its target and does not use the _direction set by the launcher; the fan
// shows only in where the stars start. A lost target is replaced by the nearest enemy.
Routine Bullet::SingleShurikenRoutine(Ref<Transform> target) {
  constexpr float kSpin = 1080, kSpeed = 8, kLifetime = 3, kHit = 0.25f;
  Ref<Transform> spin = transform()->Find("Bullet");
  float t = 0;
  while (true) {
    if (!IsLive(target.get())) {
      target = FindClosestEnemyTransform();
      if (!target) break;
    }
    float dt = Time::deltaTime;
    Vec3 here = transform()->position();
    Vec3 to = target->position();
    // MoveTowards stops at the target instead of passing it, so a long frame cannot carry the star
    // beyond the hit test. Only x and y move; the star keeps its own z.
    Vec3 step = Vec3::MoveTowards(Flat(here), Flat(to), kSpeed * dt);
    transform()->SetPosition({step.x, step.y, here.z});
    if (Transform* body = spin.get()) body->Rotate(kSpin * dt);
    if (Dist(transform()->position(), to) <= kHit) {
      OnHitEnemy(target.get());
      break;
    }
    t += dt;
    co_await WaitFrame();
    // Checked after the wait, so even a very long first frame leaves the star at least one step of
    // flight.
    if (t >= kLifetime) break;
  }
  Destroy(gameObject());
}

}  // namespace gk
