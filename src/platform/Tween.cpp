#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Ref.h"

namespace gk {

namespace {

inline float EaseOutBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

inline float EaseAt(Ease ease, float t) {
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return (1 - std::cos(kPi * t)) / 2;
    case Ease::OutExpo:
      return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::OutBounce:
      return EaseOutBounce(t);
    case Ease::InBack:
      return t * t * (c3 * t - c1);
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + u * u * (c3 * u + c1);
    }
  }
  return t;
}

enum class Kind : uint8_t {
  Move,
  MoveLocal,
  MoveX,
  MoveY,
  MoveLocalY,
  Anchored,
  Scale,
  RotateZ,
  Value,
  Color,
  Call
};

enum Flag : uint16_t {
  kAlive = 1 << 0,
  kStarted = 1 << 1,
  kUnscaled = 1 << 2,
  kYoyo = 1 << 3,
  kBackward = 1 << 4,  // current yoyo pass runs from the end to the start
  kHasTarget = 1 << 5,
  kHasStart = 1 << 6,
  kHasUpdate = 1 << 7,
  kHasComplete = 1 << 8,
  kHasColor = 1 << 9,
};

// Finishing a pass this close to its end counts as done: 60 frames of 1/60 s
// must end a one-second tween on the 60th frame whatever the rounding.
constexpr float kSlack = 1e-5f;

// What the per-frame walk reads; callbacks live apart so the walk stays in
// one cache line per tween.
struct alignas(64) TweenState {
  Ref<GameObject> target;
  float from[4] = {};
  float to[4] = {};
  float duration = 0;
  float invDuration = 0;  // spares a division per frame
  float elapsed = 0;      // negative while the delay runs
  int id = -1;
  int loopsLeft = 1;  // passes left, this one included; -1 endless
  Kind kind = Kind::Value;
  Ease ease = Ease::Linear;
  uint16_t flags = 0;
};

static_assert(sizeof(TweenState) == 64, "one cache line per tween in the walk");

struct TweenCallbacks {
  TweenCallback onStart;
  TweenFloatCallback onUpdate;
  TweenColorCallback onColor;
  TweenCallback onComplete;
};

// Records sit in fixed chunks so that a callback starting tweens never moves
// the record (or the callable) that is running.
constexpr uint32_t kChunkBits = 8;
constexpr uint32_t kChunkSize = 1u << kChunkBits;

struct Pool {
  std::vector<std::unique_ptr<TweenState[]>> hot;
  std::vector<std::unique_ptr<TweenCallbacks[]>> cold;
  uint32_t used = 0;           // slots ever handed out
  std::vector<uint32_t> free;  // slots ready for reuse
  // Live tweens by slot, in creation order, so ids ascend along it.
  // Iteration rule: Update walks it by index and takes the count first; a
  // tween started meanwhile is appended and waits for the next frame. Kills
  // only clear kAlive; dead entries are compacted after the walk, and only
  // then are their slots reused, so an index never changes meaning mid-walk.
  std::vector<uint32_t> active;
  size_t live = 0;
  bool walking = false;
  bool dirty = false;  // active holds dead entries
  int nextId = 1;
  bool idsWrapped = false;  // ids no longer ascend along `active`

  TweenState& Hot(uint32_t s) { return hot[s >> kChunkBits][s & (kChunkSize - 1)]; }
  TweenCallbacks& Cold(uint32_t s) { return cold[s >> kChunkBits][s & (kChunkSize - 1)]; }
};

Pool gPool;

constexpr uint32_t kNoSlot = UINT32_MAX;

uint32_t FindSlot(int id) {
  auto& act = gPool.active;
  if (id < 0 || act.empty()) return kNoSlot;
  if (gPool.Hot(act.back()).id == id) return act.back();  // setters right after a start
  if (gPool.idsWrapped) {
    for (uint32_t s : act)
      if (gPool.Hot(s).id == id) return s;
    return kNoSlot;
  }
  auto it = std::lower_bound(act.begin(), act.end(), id,
                             [](uint32_t s, int value) { return gPool.Hot(s).id < value; });
  return it != act.end() && gPool.Hot(*it).id == id ? *it : kNoSlot;
}

TweenState* Find(int id) {
  uint32_t slot = FindSlot(id);
  return slot == kNoSlot ? nullptr : &gPool.Hot(slot);
}

void Drop(TweenState& s) {
  s.flags = static_cast<uint16_t>(s.flags & ~kAlive);
  --gPool.live;
  gPool.dirty = true;
}

bool IsLive(const TweenState& s) {
  if (!(s.flags & kAlive)) return false;
  return !(s.flags & kHasTarget) || s.target.get() != nullptr;
}

std::pair<TweenState*, uint32_t> NewTween(Kind kind, GameObject* target, float duration) {
  uint32_t slot;
  if (!gPool.free.empty()) {
    slot = gPool.free.back();
    gPool.free.pop_back();
  } else {
    slot = gPool.used++;
    if ((slot & (kChunkSize - 1)) == 0) {
      gPool.hot.push_back(std::make_unique<TweenState[]>(kChunkSize));
      gPool.cold.push_back(std::make_unique<TweenCallbacks[]>(kChunkSize));
    }
  }
  TweenState& s = gPool.Hot(slot);
  s = TweenState{};
  s.kind = kind;
  s.duration = std::max(duration, 0.0f);
  s.invDuration = s.duration > 0 ? 1 / s.duration : 0;
  s.flags = kAlive;
  if (target) {
    s.target = Ref<GameObject>(target);
    s.flags |= kHasTarget;
  }
  s.id = gPool.nextId;
  if (gPool.nextId == INT32_MAX) {
    gPool.nextId = 1;
    gPool.idsWrapped = true;
  } else {
    ++gPool.nextId;
  }
  gPool.active.push_back(slot);
  ++gPool.live;
  return {&s, slot};
}

void SetTo(TweenState& s, float a, float b = 0, float c = 0, float d = 0) {
  s.to[0] = a;
  s.to[1] = b;
  s.to[2] = c;
  s.to[3] = d;
}

TweenHandle StartTransform(Kind kind, Transform* t, float duration, float a, float b = 0, float c = 0) {
  // A missing transform gives a tween that is already over: callers keep a -1-free id either way.
  TweenState* s = NewTween(kind, t ? t->gameObject() : nullptr, duration).first;
  if (!t) Drop(*s);
  SetTo(*s, a, b, c);
  return TweenHandle(s->id);
}

void ReadStart(TweenState& s, GameObject* g) {
  if (s.kind == Kind::Value || s.kind == Kind::Color || s.kind == Kind::Call) return;
  Transform* t = g->transform();
  Vec3 v;
  switch (s.kind) {
    case Kind::Move:
    case Kind::MoveX:
    case Kind::MoveY:
      v = t->position();
      break;
    case Kind::MoveLocal:
    case Kind::MoveLocalY:
      v = t->localPosition();
      break;
    case Kind::Anchored:
      v = t->anchoredPosition();
      break;
    case Kind::Scale:
      v = t->localScale();
      break;
    case Kind::RotateZ:
      v = {t->localRotationZ(), 0, 0};
      break;
    default:
      break;
  }
  s.from[0] = v.x;
  s.from[1] = v.y;
  s.from[2] = v.z;
}

// Exact at both ends, unlike from + (to - from) * e.
inline float Mix(float a, float b, float e) { return a * (1 - e) + b * e; }

void Apply(TweenState& s, uint32_t slot, GameObject* g, float e) {
  auto at = [&](int k) { return Mix(s.from[k], s.to[k], e); };
  switch (s.kind) {
    case Kind::Move:
      g->transform()->SetPosition({at(0), at(1), at(2)});
      break;
    case Kind::MoveLocal:
      g->transform()->SetLocalPosition({at(0), at(1), at(2)});
      break;
    case Kind::MoveX: {
      Transform* t = g->transform();
      Vec3 p = t->position();
      p.x = Mix(s.from[0], s.to[0], e);
      t->SetPosition(p);
      break;
    }
    case Kind::MoveY: {
      Transform* t = g->transform();
      Vec3 p = t->position();
      p.y = Mix(s.from[1], s.to[0], e);
      t->SetPosition(p);
      break;
    }
    case Kind::MoveLocalY: {
      Transform* t = g->transform();
      Vec3 p = t->localPosition();
      p.y = Mix(s.from[1], s.to[0], e);
      t->SetLocalPosition(p);
      break;
    }
    case Kind::Anchored:
      g->transform()->SetAnchoredPosition({at(0), at(1)});
      break;
    case Kind::Scale:
      g->transform()->SetLocalScale({at(0), at(1), at(2)});
      break;
    case Kind::RotateZ:
      g->transform()->SetLocalRotationZ(at(0));
      break;
    case Kind::Value:
      if (s.flags & kHasUpdate) gPool.Cold(slot).onUpdate(at(0));
      return;
    case Kind::Color:
      if (s.flags & kHasColor) gPool.Cold(slot).onColor(Color(at(0), at(1), at(2), at(3)));
      if (!(s.flags & kAlive)) return;
      break;
    case Kind::Call:
      break;
  }
  if (s.flags & kHasUpdate) gPool.Cold(slot).onUpdate(e);
}

void Advance(uint32_t slot, float scaledDt, float realDt) {
  TweenState& s = gPool.Hot(slot);
  if (!(s.flags & kAlive)) return;
  GameObject* g = nullptr;
  if (s.flags & kHasTarget) {
    g = s.target.get();
    if (!g) {
      Drop(s);
      return;
    }
  }
  const float dt = (s.flags & kUnscaled) ? realDt : scaledDt;
  if (s.flags & kStarted) {
    if (dt == 0) return;  // frozen: leave the object to whoever else moves it
    s.elapsed += dt;
  } else {
    s.elapsed += dt;
    if (s.elapsed + kSlack < 0) return;  // still in its delay
    s.elapsed = std::max(s.elapsed, 0.0f);
    s.flags |= kStarted;
    if (s.flags & kHasStart) {
      gPool.Cold(slot).onStart();
      if (!(s.flags & kAlive)) return;
    }
    ReadStart(s, g);
  }

  bool last = s.duration <= 0;
  while (!last && s.elapsed + kSlack >= s.duration) {
    if (s.loopsLeft >= 0 && s.loopsLeft <= 1) {
      last = true;
      break;
    }
    if (s.loopsLeft > 0) --s.loopsLeft;
    s.elapsed = std::max(s.elapsed - s.duration, 0.0f);
    if (s.flags & kYoyo) s.flags ^= kBackward;
  }
  const float r = last ? 1.0f : std::min(s.elapsed * s.invDuration, 1.0f);
  const float pos = (s.flags & kBackward) ? 1 - r : r;
  Apply(s, slot, g, EaseAt(s.ease, pos));
  if (!last || !(s.flags & kAlive)) return;
  Drop(s);
  if (s.flags & kHasComplete) gPool.Cold(slot).onComplete();
}

void Compact() {
  if (!gPool.dirty) return;
  gPool.dirty = false;
  auto& act = gPool.active;
  size_t w = 0;
  for (size_t r = 0; r < act.size(); ++r) {
    uint32_t slot = act[r];
    TweenState& s = gPool.Hot(slot);
    if (s.flags & kAlive) {
      act[w++] = slot;
      continue;
    }
    // Release captures now rather than when the slot is next reused.
    TweenCallbacks& c = gPool.Cold(slot);
    c.onStart.Reset();
    c.onUpdate.Reset();
    c.onColor.Reset();
    c.onComplete.Reset();
    s.target.reset();
    gPool.free.push_back(slot);
  }
  act.resize(w);
}

template <class Fn>
TweenHandle Modify(int id, Fn&& fn) {
  uint32_t slot = FindSlot(id);
  if (slot != kNoSlot && (gPool.Hot(slot).flags & kAlive)) fn(gPool.Hot(slot), gPool.Cold(slot));
  return TweenHandle(id);
}

}  // namespace

float Evaluate(Ease ease, float t) { return EaseAt(ease, t); }

// ---------------------------------------------------------------- handle

TweenHandle TweenHandle::SetEase(Ease ease) const {
  return Modify(_id, [&](TweenState& s, TweenCallbacks&) { s.ease = ease; });
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  return Modify(_id, [&](TweenState& s, TweenCallbacks&) {
    if (!(s.flags & kStarted)) s.elapsed = -std::max(seconds, 0.0f);
  });
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  return Modify(_id, [&](TweenState& s, TweenCallbacks&) {
    s.loopsLeft = count < 0 ? -1 : std::max(count, 1);
    s.flags = static_cast<uint16_t>(type == LoopType::Yoyo ? (s.flags | kYoyo) : (s.flags & ~kYoyo));
  });
}

TweenHandle TweenHandle::SetUnscaled(bool realTime) const {
  return Modify(_id, [&](TweenState& s, TweenCallbacks&) {
    s.flags = static_cast<uint16_t>(realTime ? (s.flags | kUnscaled) : (s.flags & ~kUnscaled));
  });
}

TweenHandle TweenHandle::OnStart(TweenCallback fn) const {
  return Modify(_id, [&](TweenState& s, TweenCallbacks& c) {
    s.flags = static_cast<uint16_t>(fn ? (s.flags | kHasStart) : (s.flags & ~kHasStart));
    c.onStart = std::move(fn);
  });
}

TweenHandle TweenHandle::OnUpdate(TweenFloatCallback fn) const {
  return Modify(_id, [&](TweenState& s, TweenCallbacks& c) {
    s.flags = static_cast<uint16_t>(fn ? (s.flags | kHasUpdate) : (s.flags & ~kHasUpdate));
    c.onUpdate = std::move(fn);
  });
}

TweenHandle TweenHandle::OnComplete(TweenCallback fn) const {
  return Modify(_id, [&](TweenState& s, TweenCallbacks& c) {
    s.flags = static_cast<uint16_t>(fn ? (s.flags | kHasComplete) : (s.flags & ~kHasComplete));
    c.onComplete = std::move(fn);
  });
}

// ---------------------------------------------------------------- starters

TweenHandle Tweens::Move(Transform* t, Vec3 to, float duration) {
  return StartTransform(Kind::Move, t, duration, to.x, to.y, to.z);
}
TweenHandle Tweens::MoveLocal(Transform* t, Vec3 to, float duration) {
  return StartTransform(Kind::MoveLocal, t, duration, to.x, to.y, to.z);
}
TweenHandle Tweens::MoveX(Transform* t, float to, float duration) {
  return StartTransform(Kind::MoveX, t, duration, to);
}
TweenHandle Tweens::MoveY(Transform* t, float to, float duration) {
  return StartTransform(Kind::MoveY, t, duration, to);
}
TweenHandle Tweens::MoveLocalY(Transform* t, float to, float duration) {
  return StartTransform(Kind::MoveLocalY, t, duration, to);
}
TweenHandle Tweens::AnchoredPosition(Transform* t, Vec2 to, float duration) {
  return StartTransform(Kind::Anchored, t, duration, to.x, to.y);
}
TweenHandle Tweens::Scale(Transform* t, Vec3 to, float duration) {
  return StartTransform(Kind::Scale, t, duration, to.x, to.y, to.z);
}
TweenHandle Tweens::RotateZ(Transform* t, float toDegrees, float duration) {
  return StartTransform(Kind::RotateZ, t, duration, toDegrees);
}

TweenHandle Tweens::Value(GameObject* target, float from, float to, float duration,
                          TweenFloatCallback onUpdate) {
  auto [s, slot] = NewTween(Kind::Value, target, duration);
  s->from[0] = from;
  s->to[0] = to;
  if (onUpdate) {
    s->flags |= kHasUpdate;
    gPool.Cold(slot).onUpdate = std::move(onUpdate);
  }
  return TweenHandle(s->id);
}

TweenHandle Tweens::ColorValue(GameObject* target, Color from, Color to, float duration,
                               TweenColorCallback onUpdate) {
  auto [s, slot] = NewTween(Kind::Color, target, duration);
  s->from[0] = from.r;
  s->from[1] = from.g;
  s->from[2] = from.b;
  s->from[3] = from.a;
  SetTo(*s, to.r, to.g, to.b, to.a);
  if (onUpdate) {
    s->flags |= kHasColor;
    gPool.Cold(slot).onColor = std::move(onUpdate);
  }
  return TweenHandle(s->id);
}

TweenHandle Tweens::DelayedCall(GameObject* target, float delay, TweenCallback fn) {
  // A call is a tween of no duration whose completion is the call.
  auto [s, slot] = NewTween(Kind::Call, target, 0);
  s->elapsed = -std::max(delay, 0.0f);
  if (fn) {
    s->flags |= kHasComplete;
    gPool.Cold(slot).onComplete = std::move(fn);
  }
  return TweenHandle(s->id);
}

// ---------------------------------------------------------------- queries and kills

void Tweens::Kill(int id) {
  if (TweenState* s = Find(id); s && (s->flags & kAlive)) Drop(*s);
}

void Tweens::KillTarget(const GameObject* target) {
  if (!target) return;
  const ObjectId want = target->instanceId();
  for (uint32_t slot : gPool.active) {
    TweenState& s = gPool.Hot(slot);
    if ((s.flags & kAlive) && (s.flags & kHasTarget) && s.target.id() == want) Drop(s);
  }
}

void Tweens::KillTarget(const Transform* target) {
  if (target) KillTarget(target->gameObject());
}

bool Tweens::IsActive(int id) {
  const TweenState* s = Find(id);
  return s && IsLive(*s);
}

bool Tweens::IsTweening(const GameObject* target) {
  if (!target) return false;
  const ObjectId want = target->instanceId();
  for (uint32_t slot : gPool.active) {
    const TweenState& s = gPool.Hot(slot);
    if ((s.flags & kAlive) && (s.flags & kHasTarget) && s.target.id() == want) return true;
  }
  return false;
}

size_t Tweens::activeCount() { return gPool.live; }

// ---------------------------------------------------------------- frame

void Tweens::Update(float scaledDt, float realDt) {
  if (gPool.walking) return;  // a callback stepping the frame would walk the list twice
  gPool.walking = true;
  const size_t n = gPool.active.size();
  for (size_t i = 0; i < n; ++i) Advance(gPool.active[i], scaledDt, realDt);
  gPool.walking = false;
  Compact();
}

void Tweens::UpdateWhilePaused(float realDt, bool (*runs)(const GameObject*)) {
  if (gPool.walking) return;
  gPool.walking = true;
  const size_t n = gPool.active.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = gPool.active[i];
    const TweenState& s = gPool.Hot(slot);
    // A tween without a target belongs to nobody that runs while paused.
    if (!(s.flags & kAlive) || !(s.flags & kHasTarget) || !runs(s.target.get())) continue;
    Advance(slot, 0, realDt);
  }
  gPool.walking = false;
  Compact();
}

void Tweens::Clear() {
  if (gPool.walking) {
    for (uint32_t slot : gPool.active)
      if (gPool.Hot(slot).flags & kAlive) Drop(gPool.Hot(slot));
    return;
  }
  // Captures are destroyed last, from a pool already empty, in case their
  // destructors reach back in here.
  Pool old = std::move(gPool);
  gPool = Pool{};
  gPool.nextId = old.nextId;
  gPool.idsWrapped = old.idsWrapped;
}

}  // namespace gk
