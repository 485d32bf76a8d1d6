#include "attacks/Bullet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <typeindex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "attacks/AttackMath.h"
#include "enemies/EnemyBehaviour.h"
#include "enemies/EnemyTarget.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace gk {

namespace {

constexpr float kRadPerDeg = 0.017453292f;
constexpr float kDegPerRad = 57.29578f;

// The enemies of the scene, in scene order. Every target query of every
// projectile reads it, so the scene is walked again only when enemies have
// joined or left the engine since the last walk.
struct EnemyCache {
  uint64_t changes = ~uint64_t{0};  // of the enemy kind, at the last walk
  uint64_t version = 0;             // grows with every walk
  std::vector<Ref<EnemyBehaviour>> refs;
};
EnemyCache& Cache() {
  static EnemyCache c;
  return c;
}

// Where each enemy stands, for the hundreds of distance tests of a frame.
// Enemy transforms are watched: until one of them changes, the positions are
// read straight from the arrays, and then only the changed ones are read
// again. The raw pointers hold while no object has been freed since the
// spots were made.
// Positions are peeked, not settled: the wind pushes move every enemy
// between most queries, and settling each would only make the next push walk
// the enemy's children again.
struct Spot {
  EnemyBehaviour* enemy;
  Transform* t;
  const Transform* parent;  // as it was: only a hint for fetching ahead
  uint32_t changes;
};
constexpr uint32_t kNoSpot = ~uint32_t{0};
// Past this the rounding margins below stop being small; such a field is
// only ever read exactly.
constexpr float kMaxReach = 65536;

struct EnemySpots {
  uint64_t freed = ~uint64_t{0};
  uint64_t version = ~uint64_t{0};
  uint64_t watched = ~uint64_t{0};  // the watched-change count they were read at
  std::vector<Spot> list;
  std::vector<float> x, y;

  // Tens of wind pushes a frame move every enemy between the segment queries.
  // A push knows where it puts each body, so while nothing else has changed
  // since the read, an enemy is its body's new place plus the offset it had
  // from the body, give or take rounding: a query then reads exactly only the
  // enemies that may be near. That holds when each body is the enemy's own
  // transform or its parent, no two share one, and all hang under one parent
  // that neither turns nor scales (so a push's place is the body's, to
  // rounding).
  std::vector<uint32_t> slot;    // index in SceneEnemies
  std::vector<uint32_t> ofSlot;  // SceneEnemies index -> spot, or kNoSpot
  std::vector<Transform*> body;  // what a push lifts for the enemy
  std::vector<float> offX, offY;
  std::vector<float> nowX, nowY;          // where the enemy is, to within the margin
  std::vector<Transform*> sorted;         // the bodies, for telling they are distinct
  std::vector<const Transform*> parents;  // of the bodies, sorted
  std::vector<uint32_t> expect;           // each transform's change count as the read or a lift left it
  std::vector<uint32_t> changed;
  bool distinct = false;
  bool followable = false;   // lifts can be followed from this read
  bool drifted = false;      // lifts moved nowX/nowY on from x/y
  bool lost = false;         // a lift that was not followed
  uint64_t liftWatched = 0;  // LiftWatched at the read
  float reach = 0;           // bounds |x| and |y| of everything the offsets add up
};

// Watched changes made by the lifts of wind pushes, all told.
uint64_t& LiftWatched() {
  static uint64_t n = 0;
  return n;
}

EnemySpots& SpotState() {
  static EnemySpots spots;
  return spots;
}

// The larger of r and |v|; a NaN makes it infinite.
float Wider(float r, float v) {
  v = std::fabs(v);
  return v <= r ? r : v >= 0 ? v : INFINITY;
}

// The body of spot i and the enemy's offset from it, for a spot just read
// exactly; false when a push's lift of the body would not tell where the
// enemy is.
bool KeepOffset(EnemySpots& s, const Bullet::EnemyBodies& table, size_t i, float& reach) {
  Transform* t = s.list[i].t;
  Transform* b = table.list[s.slot[i]].body;
  if (b != t && (!b || b != t->parent() || b->isRect)) return false;
  if (b != s.body[i]) {
    s.body[i] = b;
    s.sorted.clear();
  }
  float ox = 0, oy = 0;
  if (b != t) {
    const Vec3 bp = b->PeekPosition();
    ox = s.x[i] - bp.x;
    oy = s.y[i] - bp.y;
    // The terms of the enemy's place within its body, which may be larger
    // than their sum.
    const Vec3 lp = t->localPosition(), sc = b->localScale();
    reach = Wider(reach, (std::fabs(sc.x) + std::fabs(sc.y)) * (std::fabs(lp.x) + std::fabs(lp.y)));
  }
  s.offX[i] = ox;
  s.offY[i] = oy;
  s.nowX[i] = s.x[i];
  s.nowY[i] = s.y[i];
  s.expect[i] = s.list[i].changes;
  reach = Wider(Wider(Wider(Wider(reach, s.x[i]), s.y[i]), ox), oy);
  return true;
}

// A lift moves only its own enemy when no body is above another's, and a
// body's place is where the push put it when its parent neither turns nor
// scales.
bool ParentFits(const EnemySpots& s, const Transform* p, float& reach) {
  if (!p) return true;
  const Transform::Affine& w = p->localToWorld();
  if (w.a != 1 || w.b != 0 || w.c != 0 || w.d != 1) return false;
  reach = Wider(Wider(reach, w.tx), w.ty);
  for (const Transform* up = p; up; up = up->parent())
    if (std::binary_search(s.sorted.begin(), s.sorted.end(), up)) return false;
  return true;
}

// Readies every spot for following lifts, after an exact read of them all.
void KeepOffsets(EnemySpots& s) {
  const auto& table = Bullet::SceneEnemyBodies();
  const size_t n = s.list.size();
  if (s.body.size() != n) {
    s.body.assign(n, nullptr);
    s.sorted.clear();
  }
  s.offX.resize(n);
  s.offY.resize(n);
  s.nowX.resize(n);
  s.nowY.resize(n);
  s.expect.resize(n);
  s.drifted = s.lost = false;
  s.liftWatched = LiftWatched();
  bool ok = table.list.size() == s.ofSlot.size();
  s.parents.clear();
  float reach = 0;
  for (size_t i = 0; ok && i < n; ++i) {
    ok = KeepOffset(s, table, i, reach);
    if (ok && (s.parents.empty() || s.parents.back() != s.body[i]->parent()))
      s.parents.push_back(s.body[i]->parent());
  }
  if (ok && s.sorted.size() != n) {
    s.sorted = s.body;
    std::sort(s.sorted.begin(), s.sorted.end());
    s.distinct = std::adjacent_find(s.sorted.begin(), s.sorted.end()) == s.sorted.end();
  }
  ok = ok && s.distinct;
  std::sort(s.parents.begin(), s.parents.end());
  s.parents.erase(std::unique(s.parents.begin(), s.parents.end()), s.parents.end());
  for (size_t k = 0; ok && k < s.parents.size(); ++k) ok = ParentFits(s, s.parents[k], reach);
  s.reach = reach;
  s.followable = ok && reach <= kMaxReach;
}

// Reads again exactly the spots whose transforms changed other than by the
// lifts followed since, keeping the rest where the lifts put them. False
// (some spots read, the rest not) when more than `most` changed or a changed
// one can no longer be followed: then all must be read.
bool FollowChanges(EnemySpots& s, size_t most) {
  const size_t n = s.list.size();
  s.changed.clear();
  for (size_t i = 0; i < n; ++i) {
    if (i + 6 < n) s.list[i + 6].t->PrefetchPlacement();
    if (s.list[i].t->peekChangeCount() == s.expect[i]) continue;
    if (s.changed.size() == most) return false;
    s.changed.push_back(static_cast<uint32_t>(i));
  }
  const auto& table = Bullet::SceneEnemyBodies();
  float reach = s.reach;
  for (const uint32_t i : s.changed) {
    Spot& sp = s.list[i];
    sp.t->SetWatched();
    const Vec3 p = sp.t->PeekPosition();
    s.x[i] = p.x;
    s.y[i] = p.y;
    sp.changes = sp.t->peekChangeCount();
    sp.parent = sp.t->parent();
    Transform* const was = s.body[i];
    if (!KeepOffset(s, table, i, reach) || s.body[i] != was) return false;
    const Transform* parent = s.body[i]->parent();
    if (!std::binary_search(s.parents.begin(), s.parents.end(), parent) || !ParentFits(s, parent, reach))
      return false;
  }
  s.reach = reach;
  s.watched = Transform::WatchedChanges();
  s.liftWatched = LiftWatched();
  return reach <= kMaxReach;
}

// Exact positions of every enemy.
const EnemySpots& Spots() {
  EnemySpots& spots = SpotState();
  const auto& refs = Bullet::SceneEnemies();
  const uint64_t freed = ObjectRegistry::FreedCount();
  if (spots.freed != freed || spots.version != Cache().version) {
    spots.freed = freed;
    spots.version = Cache().version;
    spots.list.clear();
    spots.x.clear();
    spots.y.clear();
    spots.slot.clear();
    spots.ofSlot.assign(refs.size(), kNoSpot);
    for (size_t k = 0; k < refs.size(); ++k)
      if (EnemyBehaviour* e = refs[k].get()) {
        Transform* t = e->transform();
        t->SetWatched();
        const Vec3 p = t->PeekPosition();
        spots.ofSlot[k] = static_cast<uint32_t>(spots.list.size());
        spots.slot.push_back(static_cast<uint32_t>(k));
        spots.list.push_back({e, t, t->parent(), t->peekChangeCount()});
        spots.x.push_back(p.x);
        spots.y.push_back(p.y);
      }
    spots.watched = Transform::WatchedChanges();
    KeepOffsets(spots);
  } else if (spots.watched != Transform::WatchedChanges() || spots.drifted) {
    // With nothing lifted, only the changed spots need reading.
    if (!spots.drifted && spots.followable && !spots.lost && FollowChanges(spots, spots.list.size()))
      return spots;
    // After a push every one has moved: fetch a few ahead, each with its parent.
    const size_t n = spots.list.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + 6 < n) {
        spots.list[i + 6].t->PrefetchPlacement();
        if (const Transform* p = spots.list[i + 6].parent) p->PrefetchPlacement();
      }
      Spot& s = spots.list[i];
      if (s.t->peekChangeCount() == s.changes) continue;
      s.t->SetWatched();
      const Vec3 p = s.t->PeekPosition();
      spots.x[i] = p.x;
      spots.y[i] = p.y;
      s.changes = s.t->peekChangeCount();
    }
    spots.watched = Transform::WatchedChanges();
    KeepOffsets(spots);
  }
  return spots;
}

// Exact positions, or where the lifts since the last read put each enemy
// (`drifted`), as long as few enemies changed otherwise.
const EnemySpots& SpotsNearly() {
  EnemySpots& s = SpotState();
  Bullet::SceneEnemies();
  if (!s.drifted || s.lost || s.freed != ObjectRegistry::FreedCount() || s.version != Cache().version)
    return Spots();
  if (Transform::WatchedChanges() - s.watched != LiftWatched() - s.liftWatched && !FollowChanges(s, 16))
    return Spots();
  return s;
}

}  // namespace

const std::vector<Ref<EnemyBehaviour>>& Bullet::SceneEnemies() {
  EnemyCache& c = Cache();
  const uint64_t changes = Component::KindIdOf<EnemyBehaviour>()->changes;
  if (c.changes != changes) {
    c.changes = changes;
    ++c.version;
    c.refs.clear();
    for (EnemyBehaviour* e : FindObjectsOfType<EnemyBehaviour>(true)) c.refs.emplace_back(e);
  }
  return c.refs;
}

namespace {
uint64_t HandleKey(ObjectId id) { return uint64_t{id.index} << 32 | id.gen; }
}  // namespace

// Looked at again when an object was freed (only then can a handle's answer
// change) or the list changed; an entry is worked out again only when its
// enemy or body is not the one it was, so the generation stays while the
// frees are of other objects (the projectiles, mostly).
const Bullet::EnemyBodies& Bullet::SceneEnemyBodies() {
  static EnemyBodies table;
  const auto& refs = SceneEnemies();
  const uint64_t freed = ObjectRegistry::FreedCount(), version = Cache().version;
  if (table._freed == freed && table._version == version) return table;
  const bool remade = table._version != version;
  table._freed = freed;
  table._version = version;
  const size_t n = refs.size();
  table.list.resize(n);
  table.bodyIds.resize(n);
  bool changed = remade;
  for (size_t i = 0; i < n; ++i) {
    EnemyBehaviour* e = refs[i].get();
    GameObject* g = nullptr;
    if (e) {
      GameObject* owner = e->owner();
      g = owner ? owner : e->gameObject();
    }
    // The same enemy (its handle still resolves) and the same body object,
    // whose kept id still resolves to it: the entry stands. Kept pointers are
    // only compared here, never followed.
    const Bullet::EnemyBody now{e ? e->gameObject() : nullptr, g ? g->transform() : nullptr};
    if (!remade && now.object == table.list[i].object && now.body == table.list[i].body &&
        (!g || ObjectRegistry::Resolve(table.bodyIds[i]) == g))
      continue;
    changed = true;
    table.list[i] = now;
    table.bodyIds[i] = g ? g->instanceId() : ObjectId{};
  }
  if (changed) {
    ++table.generation;
    table._byId.clear();
    for (size_t i = 0; i < n; ++i)
      table._byId.emplace_back(HandleKey(refs[i].id()), static_cast<uint32_t>(i));
    std::sort(table._byId.begin(), table._byId.end());
  }
  return table;
}

size_t Bullet::EnemyBodies::IndexOf(ObjectId enemy) const {
  const uint64_t key = HandleKey(enemy);
  auto it = std::lower_bound(_byId.begin(), _byId.end(), std::pair<uint64_t, uint32_t>{key, 0});
  return it != _byId.end() && it->first == key ? it->second : list.size();
}

// Enemies may die or be switched off between queries of one frame, so
// liveness is tested on every call.
std::vector<EnemyBehaviour*> Bullet::LiveEnemies() {
  std::vector<EnemyBehaviour*> out;
  for (auto& r : SceneEnemies())
    if (EnemyBehaviour* e = r.get(); e && IsLive(e->gameObject())) out.push_back(e);
  return out;
}

void DamageEnemyAt(Transform* target, float amount) {
  if (!target) return;
  if (auto* eb = target->gameObject()->GetComponent<EnemyBehaviour>()) eb->ApplyDamage(amount);
}

Bullet::Bullet(const Bullet& o)
    : Behaviour<Bullet>(o),
      maxSteerAngle(o.maxSteerAngle),
      steerSpeed(o.steerSpeed),
      attackType(o.attackType),
      chainCount(o.chainCount),
      areaRadius(o.areaRadius) {}

void Bullet::Fire(const CardSO* card, Vec3 origin, float damage, int count) {
  if (!card) return;
  GameObject* tmpl = card->fireObject.get();
  if (!tmpl) {
    Log::Error("[Bullet] Card " + card->name + " has no fire template.");
    return;
  }
  Vec3 dir = FindDirectionToClosestEnemy(origin);
  GameObject* g = Instantiate(tmpl, origin, 0);
  Bullet* b = g ? g->GetComponent<Bullet>() : nullptr;
  if (!b) {
    Log::Error("[Bullet] Fire template " + tmpl->name + " carries no Bullet.");
    if (g) Destroy(g);
    return;
  }
  b->attackType = card->attackType;
  b->Initialize(dir, damage, 3.0f, count);
}

void Bullet::Initialize(Vec3 dir, float damage, float bulletSpeed, int count) {
  _direction = dir.normalized();
  _damage = damage;
  _speed = bulletSpeed;
  FaceDirection();
  chainCount = count;
  StartAttackRoutine();
}

void Bullet::StartAttackRoutine() {
  switch (attackType) {
    case AttackType::Wizard_MagicBall:
      StartRoutine(this, MagicBallRoutine());
      break;
    case AttackType::Wizard_WizStone:
      StartRoutine(this, WizardStoneRoutine());
      break;
    case AttackType::Wizard_Dagger:
    case AttackType::Inventor_Dagger:
      StartRoutine(this, DaggerRoutine());
      break;
    case AttackType::Wizard_WindPush:
      StartRoutine(this, WindPushRoutine());
      break;
    case AttackType::Inventor_FireBomb:
      StartRoutine(this, FireBombRoutine());
      break;
    case AttackType::Inventor_Piercing_Cogs:
      StartRoutine(this, PiercingCogsRoutine());
      break;
    case AttackType::Inventor_Drone:
      StartRoutine(this, DroneRoutine());
      break;
    case AttackType::Samurai_Hammer:
      StartRoutine(this, HammerRoutine());
      break;
    case AttackType::Samurai_Blades:
      StartRoutine(this, BladesRoutine());
      break;
    case AttackType::Samurai_ArrowRain:
      StartRoutine(this, ArrowRainRoutine());
      break;
    case AttackType::Samurai_Shiruken_Spinning:
      StartRoutine(this, ShirukenRoutine());
      break;
    default:
      break;  // an unknown kind only drifts
  }
}

void Bullet::Update() {
  int k = static_cast<int>(attackType);
  if (k < 6 || k > 11) MoveTowardClosestEnemy();
}

Vec3 Bullet::FindDirectionToClosestEnemy(Vec3 origin) {
  // From the tag's own list, not a walk of the scene (thousands of damage
  // numbers); equal distances go to the first in the scene's order, as a walk
  // would find them.
  Vec3 dir{0, 1, 0};
  float best = 1.0f;
  const GameObject* nearest = nullptr;
  const Scene* scene = &Engine::scene();
  for (GameObject* g : GameObject::Tagged("Enemy")) {
    if (g->scene() != scene || !IsLive(g)) continue;
    const float d = AttackMath::Dist(origin, g->transform()->position());
    if (d > 1.0f) continue;
    if (!nearest || d < best || (d == best && g->ComesBefore(*nearest))) {
      nearest = g;
      best = d;
      dir = AttackMath::Dir(origin, g->transform()->position());
    }
  }
  return dir;
}

namespace {

// Squared distances from (px, py), four at a time where the machine can: the
// same products and sums as the scalar tail, so both give equal floats.
struct Dist2From {
  const float* xs;
  const float* ys;
  float px, py;
  float operator()(size_t i) const {
    const float dx = xs[i] - px, dy = ys[i] - py;
    return dx * dx + dy * dy;
  }
#if defined(__SSE2__)
  __m128 Four(size_t i) const {
    const __m128 dx = _mm_sub_ps(_mm_loadu_ps(xs + i), _mm_set1_ps(px));
    const __m128 dy = _mm_sub_ps(_mm_loadu_ps(ys + i), _mm_set1_ps(py));
    return _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
  }
#endif
};

// The smallest of the n distances, or `cap` when none is smaller; each is
// kept in `kept` for the second pass.
float Nearest(const Dist2From& d, size_t n, float cap, float* kept) {
  size_t i = 0;
  float m = cap;
#if defined(__SSE2__)
  __m128 v = _mm_set1_ps(cap);
  for (; i + 4 <= n; i += 4) {
    const __m128 four = d.Four(i);
    _mm_storeu_ps(kept + i, four);
    v = _mm_min_ps(four, v);
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, v);
  m = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
#endif
  for (; i < n; ++i) {
    kept[i] = d(i);
    m = std::min(m, kept[i]);  // a NaN distance never wins
  }
  return m;
}

// The first index whose kept distance is exactly `value`, or n.
size_t FirstAt(const float* kept, size_t n, float value) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4)
    if (int mask = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(kept + i), _mm_set1_ps(value))))
      return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
#endif
  for (; i < n; ++i)
    if (kept[i] == value) return i;
  return n;
}

}  // namespace

Transform* Bullet::FindClosestEnemyTransform() const {
  const Vec3 p = transform()->position();
  const EnemySpots& spots = Spots();
  const size_t n = spots.list.size();
  const Dist2From dist2{spots.x.data(), spots.y.data(), p.x, p.y};
  // The nearest overall, first of equals, is usually live: one pass keeps the
  // distances and their least, a second finds the first at it, and only when
  // that one is not live does the walk test liveness as it goes.
  static std::vector<float> kept;
  if (kept.size() < n) kept.resize(n);
  const float nearest = Nearest(dist2, n, 25.0f, kept.data());  // nothing farther than 5 units
  const size_t first = FirstAt(kept.data(), n, nearest);
  if (first == n) return nullptr;
  if (IsLive(spots.list[first].enemy->gameObject())) return spots.list[first].enemy->transform();
  size_t best = n;
  float bestD2 = 25.0f;
  for (size_t i = 0; i < n; ++i) {
    const float d2 = kept[i];
    if (best == n ? d2 > bestD2 : d2 >= bestD2) continue;
    if (!IsLive(spots.list[i].enemy->gameObject())) continue;
    best = i;
    bestD2 = d2;
  }
  return best < n ? spots.list[best].enemy->transform() : nullptr;
}

void Bullet::EnemiesNearSegment(Vec3 a, Vec3 b, float radius2, std::vector<Ref<EnemyBehaviour>>& out) {
  out.clear();
  const Vec3 fa = AttackMath::Flat(a), fb = AttackMath::Flat(b);
  // The segment's box grown by the radius: enemies outside it cannot be near.
  const float r = std::sqrt(radius2) * 1.001f;
  const float minX = std::min(a.x, b.x) - r, maxX = std::max(a.x, b.x) + r;
  const float minY = std::min(a.y, b.y) - r, maxY = std::max(a.y, b.y) + r;
  // A box too far out for the margins below is tested on exact places only.
  constexpr float kFar = 0x1p60f;
  const bool near =
      std::fabs(minX) < kFar && std::fabs(maxX) < kFar && std::fabs(minY) < kFar && std::fabs(maxY) < kFar;
  const EnemySpots& spots = near ? SpotsNearly() : Spots();
  const size_t n = spots.list.size();
  auto test = [&](size_t i, float x, float y) {
    if (x < minX || x > maxX || y < minY || y > maxY) return;
    const Vec3 c = ClosestPointOnSegment(fa, fb, {x, y, 0});
    const float dx = x - c.x, dy = y - c.y;
    EnemyBehaviour* e = spots.list[i].enemy;
    if (dx * dx + dy * dy > radius2 || !IsLive(e->gameObject())) return;
    out.emplace_back(e);
  };
  const bool drifted = spots.drifted;
  // While drifted the kept places are off by rounding, far less than this
  // margin: the box grows by it, rounded outward, and only enemies inside are
  // read exactly. Those the box leaves out are outside the exact box too.
  const float margin = (1 + 4 * spots.reach) * 0x1p-12f;
  auto grow = [&](float v, float sign) {
    const double d = static_cast<double>(v) + sign * static_cast<double>(margin);
    return static_cast<float>(d + sign * (std::fabs(d) * 0x1p-20));
  };
  const float bx0 = drifted ? grow(minX, -1) : minX, bx1 = drifted ? grow(maxX, 1) : maxX;
  const float by0 = drifted ? grow(minY, -1) : minY, by1 = drifted ? grow(maxY, 1) : maxY;
  const float* xs = drifted ? spots.nowX.data() : spots.x.data();
  const float* ys = drifted ? spots.nowY.data() : spots.y.data();
  auto candidate = [&](size_t i) {
    if (!drifted) return test(i, xs[i], ys[i]);
    const float x = xs[i], y = ys[i];
    if (x < bx0 || x > bx1 || y < by0 || y > by1) return;
    const Vec3 p = spots.list[i].t->PeekPosition();
    test(i, p.x, p.y);
  };
  size_t i = 0;
#if defined(__SSE2__)
  // Most enemies are far from a short step: four box tests at once.
  const __m128 x0 = _mm_set1_ps(bx0), x1 = _mm_set1_ps(bx1), y0 = _mm_set1_ps(by0), y1 = _mm_set1_ps(by1);
  for (; i + 4 <= n; i += 4) {
    const __m128 x = _mm_loadu_ps(xs + i), y = _mm_loadu_ps(ys + i);
    const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, x0), _mm_cmple_ps(x, x1)),
                                 _mm_and_ps(_mm_cmpge_ps(y, y0), _mm_cmple_ps(y, y1)));
    for (int mask = _mm_movemask_ps(in); mask; mask &= mask - 1)
      candidate(i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask))));
  }
#endif
  for (; i < n; ++i) candidate(i);
}

void Bullet::LiftEnemyBodies(const EnemyBodies& table, const uint32_t* slots, const Vec3* starts, size_t n,
                             float e, float reach, Transform* (*byHandle)(const void* context, size_t i),
                             const void* context) {
  EnemySpots& s = SpotState();
  const uint64_t before = Transform::WatchedChanges();
  // A body is followed only by the table the spots were read with, and only
  // while the place it is given stays within the reach.
  const float liftReach = reach + 3;  // the rise is at most two, e at most one
  bool follow = s.followable && !s.lost && s.freed == ObjectRegistry::FreedCount() &&
                s.version == Cache().version && e >= 0 && e <= 1.001f && liftReach <= kMaxReach;
  const EnemyBody* bodies = table.list.data();
  const uint32_t* ofSlot = s.ofSlot.data();
  const size_t slotCount = s.ofSlot.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = slots[i];
    Transform* body;
    if (slot != ~uint32_t{0}) {
      const EnemyBody& b = bodies[slot];
      if (!IsLive(b.object)) continue;
      body = b.body;
    } else {
      body = byHandle(context, i);
      if (!body) continue;
      follow = false;
    }
    const Vec3 start = starts[i];
    const float rise = (start.y + 2.0f) - start.y;
    const Vec3 p{start.x, start.y + e * rise, start.z};
    const uint32_t k = follow && slot < slotCount ? ofSlot[slot] : kNoSpot;
    if (k == kNoSpot || s.body[k] != body) {
      follow = false;
      body->SetPosition(p);
      continue;
    }
    // Only an enemy nothing else has changed since it was read or last
    // lifted is followed; the others keep a count that tells they changed.
    Transform* t = s.list[k].t;
    const bool same = t->peekChangeCount() == s.expect[k];
    body->SetPosition(p);
    if (same) {
      s.nowX[k] = p.x + s.offX[k];
      s.nowY[k] = p.y + s.offY[k];
      s.expect[k] = t->peekChangeCount();
    }
  }
  LiftWatched() += Transform::WatchedChanges() - before;
  if (follow) {
    s.drifted = true;
    s.reach = std::max(s.reach, liftReach);
  } else {
    s.lost = true;
  }
}

std::vector<Ref<Transform>> Bullet::GetEnemyTargets(int count, Vec3 origin) const {
  std::vector<Ref<Transform>> result;
  EnemyTarget* zone = EnemyTarget::instance.get();
  if (!zone || zone->enemyList.empty()) return result;
  auto& list = zone->enemyList;
  // Entries whose enemy is gone sort last so they are picked only when nothing else is left.
  auto key = [&](const Ref<Transform>& r) {
    Transform* t = r.get();
    return t ? AttackMath::Dist2(t->position(), origin) : INFINITY;
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](const Ref<Transform>& a, const Ref<Transform>& b) { return key(a) < key(b); });
  size_t size = list.size();
  size_t want = count > 0 ? static_cast<size_t>(count) : 0;
  for (size_t i = 0; i < std::min(size, want); ++i) result.push_back(list[i]);
  for (size_t i = size; i < want; ++i) result.push_back(list[i % size]);
  return result;
}

void Bullet::MoveTowardClosestEnemy() {
  float dt = Time::deltaTime;
  if (Transform* target = FindClosestEnemyTransform()) {
    Vec3 toEnemy = AttackMath::Dir(transform()->position(), target->position());
    Vec3 desired = ClampToSteerRange(toEnemy);
    _direction = AttackMath::RotateTowards(_direction, desired, steerSpeed * kRadPerDeg * dt).normalized();
    FaceDirection();
  }
  transform()->Translate(_direction * (_speed * dt));
}

Vec3 Bullet::ClampToSteerRange(Vec3 rawDir) const {
  float a = std::atan2(rawDir.y, rawDir.x) * kDegPerRad - 90;
  a = std::clamp(a, -maxSteerAngle, maxSteerAngle);
  float r = (a + 90) * kRadPerDeg;
  return {std::cos(r), std::sin(r), 0};
}

void Bullet::FaceDirection() { transform()->SetRotationZ(AttackMath::FaceAngle(_direction)); }

Vec3 Bullet::ClosestPointOnSegment(Vec3 a, Vec3 b, Vec3 p) {
  Vec3 ab = b - a;
  float len2 = ab.sqrMagnitude();
  if (len2 <= 0.000001f) return a;
  Vec3 ap = p - a;
  float t = std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

void Bullet::MoveWithWiggle(Vec3 targetPos, float amp, float freq, float& time, float moveSpeed) {
  float dt = Time::deltaTime;
  Vec3 d = AttackMath::Dir(transform()->position(), targetPos);
  Vec3 n{-d.y, d.x, 0};
  float w = std::sin(time * freq * 2 * kPi) * amp;
  transform()->Translate((d * moveSpeed + n * w) * dt);
  FaceDirection();
  time += dt;
}

void Bullet::OnHitEnemy(Transform* target) {
  if (Transform* fx = transform()->Find("inv_bee_fx")) fx->gameObject()->SetActive(true);
  if (Transform* body = transform()->Find("Bullet")) Destroy(body->gameObject());
  DamageEnemyAt(target, _damage);
}

Bullet* Bullet::SpawnCopy(Vec3 position, float rotationZ) {
  GameObject* g = Instantiate(gameObject(), position, rotationZ);
  return g ? g->GetComponent<Bullet>() : nullptr;
}

void Bullet::SetActiveChild(const char* childName, bool active) {
  if (Transform* t = transform()->Find(childName)) t->gameObject()->SetActive(active);
}

// Forward axis of a launcher: toward the target, else the heading, else up.
Vec3 Bullet::ForwardToward(const Transform* target) const {
  if (target) {
    Vec3 f = AttackMath::Dir(transform()->position(), target->position());
    if (f.sqrMagnitude() > 0) return f;
  }
  Vec3 f = _direction.normalized();
  return f.sqrMagnitude() > 0 ? f : Vec3{0, 1, 0};
}

}  // namespace gk
