#include "platform/Tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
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

constexpr bool IsEase(Ease ease) { return ease <= Ease::OutBack; }

// kStored: `ease` was checked when it was set, so the switch needs no range test.
template <bool kStored = false>
inline float EaseAt(Ease ease, float t) {
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  if constexpr (kStored) {
    if (!IsEase(ease)) __builtin_unreachable();
  }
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

constexpr bool OnTransform(Kind k) { return k < Kind::Value; }
constexpr int kKindCount = static_cast<int>(Kind::Call) + 1;
constexpr int kEaseCount = static_cast<int>(Ease::OutBack) + 1;

constexpr int kStepsPerUpdate = kKindCount * kEaseCount;

// The steady frame's function (see kSteps): kind, ease and whether an update callback is set.
// It is also where the kind and the ease are kept.
constexpr uint8_t StepOf(Kind kind, Ease ease, bool update) {
  return static_cast<uint8_t>(static_cast<int>(kind) * kEaseCount + static_cast<int>(ease) +
                              (update ? kStepsPerUpdate : 0));
}
constexpr Kind KindOf(uint8_t step) { return static_cast<Kind>(step % kStepsPerUpdate / kEaseCount); }
constexpr Ease EaseOf(uint8_t step) { return static_cast<Ease>(step % kStepsPerUpdate % kEaseCount); }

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
  kTargetGone = 1 << 10,  // seen freed when the targets were last resolved
};

// Finishing a pass this close to its end counts as done: 60 frames of 1/60 s
// must end a one-second tween on the 60th frame whatever the rounding.
constexpr float kSlack = 1e-5f;

// The least elapsed time at which a pass of this duration is over: a sum
// only grows with its operand, so elapsed >= PassEnd(d) exactly when
// elapsed + kSlack >= d, and the walk spares the add.
float PassEnd(float d) {
  if (std::isnan(d)) return d;  // never over, as no comparison with it holds
  float e = d - kSlack;
  while (!(e + kSlack >= d)) e = std::nextafter(e, INFINITY);
  for (float below = std::nextafter(e, -INFINITY); below + kSlack >= d; below = std::nextafter(e, -INFINITY))
    e = below;
  return e;
}

// What the walk reads for every tween and nothing more, so that many
// thousands of them stream through the cache: the rest of the record is in
// its chunk's other arrays, found through `slot`.
struct TweenState {
  float elapsed = 0;      // negative while the delay runs
  float end = 0;          // see PassEnd
  float invDuration = 0;  // spares a division per frame
  uint16_t flags = 0;
  uint8_t step = StepOf(Kind::Value, Ease::Linear, false);
  uint8_t slot = 0;  // index in its chunk
  // What the step writes through: the target's transform as last resolved
  // for the transform kinds (good while no object has been freed since,
  // Pool::resolvedAt, so the walk reads no handle), the update callback for
  // value tweens, the rest of the record for colour tweens.
  void* sink = nullptr;
  float from[3] = {};
  float to[3] = {};
};

static_assert(sizeof(TweenState) <= 48, "three tweens in two cache lines at most");

// What only starts, ends, lookups and colour tweens read.
struct TweenCold {
  Ref<GameObject> target;
  int id = -1;
  int loopsLeft = 1;  // passes left, this one included; -1 endless
  float duration = 0;
  float fromAlpha = 0, toAlpha = 0;
  TweenCallback onStart;
  TweenColorCallback onColor;
  TweenCallback onComplete;
};

// Records sit in fixed chunks so that a callback starting tweens never moves
// the record (or the callable) that is running. A record is the three
// entries of one index; the update callback has its own array because value
// tweens read it every frame.
constexpr uint32_t kChunkSize = 256;
static_assert(kChunkSize - 1 <= UINT8_MAX, "TweenState::slot holds an index in a chunk");

struct alignas(64) Chunk {
  TweenState state[kChunkSize];  // first: a state's chunk is found from its slot
  TweenFloatCallback onUpdate[kChunkSize];
  TweenCold cold[kChunkSize];
};

static_assert(std::is_standard_layout_v<Chunk> && offsetof(Chunk, state) == 0);

inline Chunk& ChunkOf(TweenState& s) { return *reinterpret_cast<Chunk*>(&s - s.slot); }
inline TweenCold& ColdOf(TweenState& s) { return ChunkOf(s).cold[s.slot]; }
inline const TweenCold& ColdOf(const TweenState& s) { return ColdOf(const_cast<TweenState&>(s)); }
inline TweenFloatCallback& UpdateOf(TweenState& s) { return ChunkOf(s).onUpdate[s.slot]; }

// After the ease or the update callback changed.
void Restep(TweenState& s, Ease ease) { s.step = StepOf(KindOf(s.step), ease, s.flags & kHasUpdate); }

struct Pool {
  std::vector<std::unique_ptr<Chunk>> chunks;
  uint32_t usedInChunk = kChunkSize;  // records handed out from the last chunk
  std::vector<TweenState*> free;      // records ready for reuse
  // Live tweens in creation order, so ids ascend along it.
  // Iteration rule: Update walks it by index and takes the count first; a
  // tween started meanwhile is appended and waits for the next frame. Kills
  // only clear kAlive; dead entries are compacted after the walk, and only
  // then are their records reused, so an index never changes meaning mid-walk.
  std::vector<TweenState*> active;
  size_t live = 0;
  // ObjectRegistry::FreedCount() when every target's `sink` and kTargetGone were last brought up to date.
  uint64_t resolvedAt = 0;
  bool walking = false;
  bool dirty = false;  // active holds dead entries
  int nextId = 1;
  bool idsWrapped = false;  // ids no longer ascend along `active`
};

Pool gPool;

TweenState* Find(int id) {
  auto& act = gPool.active;
  if (id < 0 || act.empty()) return nullptr;
  if (ColdOf(*act.back()).id == id) return act.back();  // setters right after a start
  if (gPool.idsWrapped) {
    for (TweenState* s : act)
      if (ColdOf(*s).id == id) return s;
    return nullptr;
  }
  auto it = std::lower_bound(act.begin(), act.end(), id,
                             [](const TweenState* s, int value) { return ColdOf(*s).id < value; });
  return it != act.end() && ColdOf(**it).id == id ? *it : nullptr;
}

void Drop(TweenState& s) {
  s.flags = static_cast<uint16_t>(s.flags & ~kAlive);
  --gPool.live;
  gPool.dirty = true;
}

bool IsLive(const TweenState& s) {
  if (!(s.flags & kAlive)) return false;
  return !(s.flags & kHasTarget) || ColdOf(s).target.get() != nullptr;
}

void* ResolveTarget(const TweenState& s) {
  GameObject* g = ColdOf(s).target.get();
  if (g && OnTransform(KindOf(s.step))) return g->transform();
  return g;
}

std::pair<TweenState*, TweenCold*> NewTween(Kind kind, GameObject* target, float duration) {
  TweenState* p;
  uint8_t slot;
  if (!gPool.free.empty()) {
    p = gPool.free.back();
    gPool.free.pop_back();
    slot = p->slot;
  } else {
    if (gPool.usedInChunk == kChunkSize) {
      gPool.chunks.push_back(std::make_unique<Chunk>());
      gPool.usedInChunk = 0;
    }
    slot = static_cast<uint8_t>(gPool.usedInChunk++);
    p = &gPool.chunks.back()->state[slot];
  }
  TweenState& s = *p;
  s = TweenState{};
  s.slot = slot;
  s.step = StepOf(kind, Ease::Linear, false);
  TweenCold& c = ColdOf(s);
  c.duration = std::max(duration, 0.0f);
  s.end = PassEnd(c.duration);
  s.invDuration = c.duration > 0 ? 1 / c.duration : 0;
  s.flags = kAlive;
  c.fromAlpha = c.toAlpha = 0;
  if (target) {
    c.target = Ref<GameObject>(target);
    s.flags |= kHasTarget;
  }
  if (OnTransform(kind))
    s.sink = ResolveTarget(s);
  else if (kind == Kind::Value)
    s.sink = &UpdateOf(s);
  else if (kind == Kind::Color)
    s.sink = &c;
  c.loopsLeft = 1;
  c.id = gPool.nextId;
  if (gPool.nextId == INT32_MAX) {
    gPool.nextId = 1;
    gPool.idsWrapped = true;
  } else {
    ++gPool.nextId;
  }
  gPool.active.push_back(&s);
  ++gPool.live;
  return {&s, &c};
}

void SetTo(TweenState& s, float a, float b = 0, float c = 0) {
  s.to[0] = a;
  s.to[1] = b;
  s.to[2] = c;
}

TweenHandle StartTransform(Kind kind, Transform* t, float duration, float a, float b = 0, float c = 0) {
  // A missing transform gives a tween that is already over: callers keep a -1-free id either way.
  auto [s, cold] = NewTween(kind, t ? t->gameObject() : nullptr, duration);
  if (!t) Drop(*s);
  SetTo(*s, a, b, c);
  return TweenHandle(cold->id);
}

void ReadStart(TweenState& s, void* target) {
  const Kind kind = KindOf(s.step);
  if (!OnTransform(kind)) return;
  Transform* t = static_cast<Transform*>(target);
  Vec3 v;
  switch (kind) {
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

// `target` is the tween's sink: see TweenState::sink.
// kUpdate: -1 when the update callback's flag is to be read, else whether it is set.
template <Kind K, int kUpdate = -1>
[[gnu::always_inline]] inline void ApplyAs(TweenState& s, void* target, float e) {
  auto updates = [&] { return kUpdate < 0 ? (s.flags & kHasUpdate) != 0 : kUpdate == 1; };
  auto at = [&](int k) { return Mix(s.from[k], s.to[k], e); };
  Transform* t = static_cast<Transform*>(target);
  if constexpr (K == Kind::Move) {
    t->SetPosition({at(0), at(1), at(2)});
  } else if constexpr (K == Kind::MoveLocal) {
    t->SetLocalPosition({at(0), at(1), at(2)});
  } else if constexpr (K == Kind::MoveX) {
    Vec3 p = t->position();
    p.x = Mix(s.from[0], s.to[0], e);
    t->SetPosition(p);
  } else if constexpr (K == Kind::MoveY) {
    Vec3 p = t->position();
    p.y = Mix(s.from[1], s.to[0], e);
    t->SetPosition(p);
  } else if constexpr (K == Kind::MoveLocalY) {
    Vec3 p = t->localPosition();
    p.y = Mix(s.from[1], s.to[0], e);
    t->SetLocalPosition(p);
  } else if constexpr (K == Kind::Anchored) {
    t->SetAnchoredPosition({at(0), at(1)});
  } else if constexpr (K == Kind::Scale) {
    t->SetLocalScale({at(0), at(1), at(2)});
  } else if constexpr (K == Kind::RotateZ) {
    t->SetLocalRotationZ(at(0));
  } else if constexpr (K == Kind::Value) {
    if (updates()) (*static_cast<TweenFloatCallback*>(target))(at(0));
    return;
  } else if constexpr (K == Kind::Color) {
    if (s.flags & kHasColor) {
      const TweenCold& c = *static_cast<const TweenCold*>(target);
      c.onColor(Color(at(0), at(1), at(2), Mix(c.fromAlpha, c.toAlpha, e)));
    }
    if (!(s.flags & kAlive)) return;
  }
  if (updates()) UpdateOf(s)(e);
}

void Apply(TweenState& s, void* target, float e) {
  switch (KindOf(s.step)) {
    case Kind::Move:
      return ApplyAs<Kind::Move>(s, target, e);
    case Kind::MoveLocal:
      return ApplyAs<Kind::MoveLocal>(s, target, e);
    case Kind::MoveX:
      return ApplyAs<Kind::MoveX>(s, target, e);
    case Kind::MoveY:
      return ApplyAs<Kind::MoveY>(s, target, e);
    case Kind::MoveLocalY:
      return ApplyAs<Kind::MoveLocalY>(s, target, e);
    case Kind::Anchored:
      return ApplyAs<Kind::Anchored>(s, target, e);
    case Kind::Scale:
      return ApplyAs<Kind::Scale>(s, target, e);
    case Kind::RotateZ:
      return ApplyAs<Kind::RotateZ>(s, target, e);
    case Kind::Value:
      return ApplyAs<Kind::Value>(s, target, e);
    case Kind::Color:
      return ApplyAs<Kind::Color>(s, target, e);
    case Kind::Call:
      return ApplyAs<Kind::Call>(s, target, e);
  }
}

// The steady frame's ease and write, one function per kind and ease, so the
// walk dispatches once on TweenState::step instead of switching twice.
using StepFn = void (*)(TweenState&, float pos);

template <int I>
void StepAs(TweenState& s, float pos) {
  constexpr Kind kKind = KindOf(I);
  constexpr Ease kEase = EaseOf(I);
  ApplyAs<kKind, (I >= kStepsPerUpdate)>(s, s.sink, EaseAt(kEase, pos));
}

template <int... I>
constexpr std::array<StepFn, sizeof...(I)> MakeSteps(std::integer_sequence<int, I...>) {
  return {&StepAs<I>...};
}

constexpr auto kSteps = MakeSteps(std::make_integer_sequence<int, 2 * kStepsPerUpdate>());

// Every case: the delay, the start, the end of a pass, loops and completion.
[[gnu::noinline]] void AdvanceFull(TweenState& s, float scaledDt, float realDt, uint64_t resolvedAt) {
  if (!(s.flags & kAlive)) return;
  void* sink = s.sink;
  if (s.flags & kHasTarget) {
    void* target = ObjectRegistry::FreedCount() != resolvedAt ? ResolveTarget(s)
                   : (s.flags & kTargetGone)                  ? nullptr
                                                              : s.sink;
    if (!target) {
      Drop(s);
      return;
    }
    if (OnTransform(KindOf(s.step))) sink = target;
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
      ColdOf(s).onStart();
      if (!(s.flags & kAlive)) return;
    }
    ReadStart(s, sink);
  }

  const float duration = ColdOf(s).duration;
  bool last = duration <= 0;
  while (!last && s.elapsed + kSlack >= duration) {
    int& loopsLeft = ColdOf(s).loopsLeft;
    if (loopsLeft >= 0 && loopsLeft <= 1) {
      last = true;
      break;
    }
    if (loopsLeft > 0) --loopsLeft;
    s.elapsed = std::max(s.elapsed - duration, 0.0f);
    if (s.flags & kYoyo) s.flags ^= kBackward;
  }
  const float ratio = last ? 1.0f : std::min(s.elapsed * s.invDuration, 1.0f);
  const float pos = (s.flags & kBackward) ? 1 - ratio : ratio;
  Apply(s, sink, EaseAt<true>(EaseOf(s.step), pos));
  if (!last || !(s.flags & kAlive)) return;
  Drop(s);
  if (s.flags & kHasComplete) ColdOf(s).onComplete();
}

// The frame of a tween that is running and stays inside its pass: no delay,
// start, loop or end to see to. Anything else goes the full way.
template <bool kMayFreeze>
inline void Advance(TweenState& s, float scaledDt, float realDt, uint64_t resolvedAt) {
  const uint16_t f = s.flags;
  constexpr uint16_t kSteady = kAlive | kStarted;
  if ((f & (kSteady | kTargetGone | kHasTarget)) != kSteady) {
    // A target resolved since the last free needs no handle read.
    if ((f & (kSteady | kTargetGone)) != kSteady || ObjectRegistry::FreedCount() != resolvedAt) {
      AdvanceFull(s, scaledDt, realDt, resolvedAt);
      return;
    }
  }
  const float dt = (f & kUnscaled) ? realDt : scaledDt;
  const float elapsed = s.elapsed + dt;
  // A started tween has a duration: one of none ends where it starts.
  if ((kMayFreeze && dt == 0) || elapsed >= s.end) [[unlikely]] {
    AdvanceFull(s, scaledDt, realDt, resolvedAt);
    return;
  }
  s.elapsed = elapsed;
  const float ratio = std::min(elapsed * s.invDuration, 1.0f);
  const float pos = (f & kBackward) ? 1 - ratio : ratio;
  kSteps[s.step](s, pos);
}

// After objects were freed: every target read again before the walk. A
// tween whose target is gone is dropped at its turn, as it would have been.
void Reresolve() {
  if (ObjectRegistry::FreedCount() == gPool.resolvedAt) return;
  for (TweenState* p : gPool.active) {
    TweenState& s = *p;
    if ((s.flags & (kAlive | kHasTarget)) != (kAlive | kHasTarget)) continue;
    void* target = ResolveTarget(s);
    if (OnTransform(KindOf(s.step))) s.sink = target;
    if (!target) s.flags |= kTargetGone;
  }
  gPool.resolvedAt = ObjectRegistry::FreedCount();
}

void Compact() {
  if (!gPool.dirty) return;
  gPool.dirty = false;
  auto& act = gPool.active;
  size_t w = 0;
  for (size_t i = 0; i < act.size(); ++i) {
    TweenState* s = act[i];
    if (s->flags & kAlive) {
      act[w++] = s;
      continue;
    }
    // Release captures now rather than when the record is next reused.
    TweenCold& c = ColdOf(*s);
    c.onStart.Reset();
    UpdateOf(*s).Reset();
    c.onColor.Reset();
    c.onComplete.Reset();
    c.target.reset();
    s->sink = nullptr;
    gPool.free.push_back(s);
  }
  act.resize(w);
}

template <class Fn>
TweenHandle Modify(int id, Fn&& fn) {
  TweenState* s = Find(id);
  if (s && (s->flags & kAlive)) fn(*s);
  return TweenHandle(id);
}

}  // namespace

float Evaluate(Ease ease, float t) { return EaseAt(ease, t); }

// ---------------------------------------------------------------- handle

TweenHandle TweenHandle::SetEase(Ease ease) const {
  // An ease out of range eases linearly, as Evaluate does.
  return Modify(_id, [&](TweenState& s) { Restep(s, IsEase(ease) ? ease : Ease::Linear); });
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  return Modify(_id, [&](TweenState& s) {
    if (!(s.flags & kStarted)) s.elapsed = -std::max(seconds, 0.0f);
  });
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  return Modify(_id, [&](TweenState& s) {
    ColdOf(s).loopsLeft = count < 0 ? -1 : std::max(count, 1);
    s.flags = static_cast<uint16_t>(type == LoopType::Yoyo ? (s.flags | kYoyo) : (s.flags & ~kYoyo));
  });
}

TweenHandle TweenHandle::SetUnscaled(bool realTime) const {
  return Modify(_id, [&](TweenState& s) {
    s.flags = static_cast<uint16_t>(realTime ? (s.flags | kUnscaled) : (s.flags & ~kUnscaled));
  });
}

TweenHandle TweenHandle::OnStart(TweenCallback fn) const {
  return Modify(_id, [&](TweenState& s) {
    s.flags = static_cast<uint16_t>(fn ? (s.flags | kHasStart) : (s.flags & ~kHasStart));
    ColdOf(s).onStart = std::move(fn);
  });
}

TweenHandle TweenHandle::OnUpdate(TweenFloatCallback fn) const {
  return Modify(_id, [&](TweenState& s) {
    s.flags = static_cast<uint16_t>(fn ? (s.flags | kHasUpdate) : (s.flags & ~kHasUpdate));
    Restep(s, EaseOf(s.step));
    UpdateOf(s) = std::move(fn);
  });
}

TweenHandle TweenHandle::OnComplete(TweenCallback fn) const {
  return Modify(_id, [&](TweenState& s) {
    s.flags = static_cast<uint16_t>(fn ? (s.flags | kHasComplete) : (s.flags & ~kHasComplete));
    ColdOf(s).onComplete = std::move(fn);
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
  auto [s, c] = NewTween(Kind::Value, target, duration);
  s->from[0] = from;
  s->to[0] = to;
  if (onUpdate) {
    s->flags |= kHasUpdate;
    Restep(*s, Ease::Linear);
    UpdateOf(*s) = std::move(onUpdate);
  }
  return TweenHandle(c->id);
}

TweenHandle Tweens::ColorValue(GameObject* target, Color from, Color to, float duration,
                               TweenColorCallback onUpdate) {
  auto [s, c] = NewTween(Kind::Color, target, duration);
  s->from[0] = from.r;
  s->from[1] = from.g;
  s->from[2] = from.b;
  c->fromAlpha = from.a;
  SetTo(*s, to.r, to.g, to.b);
  c->toAlpha = to.a;
  if (onUpdate) {
    s->flags |= kHasColor;
    c->onColor = std::move(onUpdate);
  }
  return TweenHandle(c->id);
}

TweenHandle Tweens::DelayedCall(GameObject* target, float delay, TweenCallback fn) {
  // A call is a tween of no duration whose completion is the call.
  auto [s, c] = NewTween(Kind::Call, target, 0);
  s->elapsed = -std::max(delay, 0.0f);
  if (fn) {
    s->flags |= kHasComplete;
    c->onComplete = std::move(fn);
  }
  return TweenHandle(c->id);
}

// ---------------------------------------------------------------- queries and kills

void Tweens::Kill(int id) {
  if (TweenState* s = Find(id); s && (s->flags & kAlive)) Drop(*s);
}

void Tweens::KillTarget(const GameObject* target) {
  if (!target) return;
  const ObjectId want = target->instanceId();
  for (TweenState* p : gPool.active) {
    TweenState& s = *p;
    if ((s.flags & kAlive) && (s.flags & kHasTarget) && ColdOf(s).target.id() == want) Drop(s);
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
  for (const TweenState* p : gPool.active) {
    const TweenState& s = *p;
    if ((s.flags & kAlive) && (s.flags & kHasTarget) && ColdOf(s).target.id() == want) return true;
  }
  return false;
}

size_t Tweens::activeCount() { return gPool.live; }

// ---------------------------------------------------------------- frame

void Tweens::Update(float scaledDt, float realDt) {
  if (gPool.walking) return;  // a callback stepping the frame would walk the list twice
  gPool.walking = true;
  Reresolve();
  const uint64_t resolvedAt = gPool.resolvedAt;
  const size_t n = gPool.active.size();
  if (scaledDt != 0 && realDt != 0) {
    for (size_t i = 0; i < n; ++i) Advance<false>(*gPool.active[i], scaledDt, realDt, resolvedAt);
  } else {
    for (size_t i = 0; i < n; ++i) Advance<true>(*gPool.active[i], scaledDt, realDt, resolvedAt);
  }
  gPool.walking = false;
  Compact();
}

void Tweens::UpdateWhilePaused(float realDt, bool (*runs)(const GameObject*)) {
  if (gPool.walking) return;
  gPool.walking = true;
  Reresolve();
  const uint64_t resolvedAt = gPool.resolvedAt;
  const size_t n = gPool.active.size();
  for (size_t i = 0; i < n; ++i) {
    TweenState& s = *gPool.active[i];
    // A tween without a target belongs to nobody that runs while paused.
    if (!(s.flags & kAlive) || !(s.flags & kHasTarget) || !runs(ColdOf(s).target.get())) continue;
    Advance<true>(s, 0, realDt, resolvedAt);
  }
  gPool.walking = false;
  Compact();
}

void Tweens::Clear() {
  if (gPool.walking) {
    for (TweenState* s : gPool.active)
      if (s->flags & kAlive) Drop(*s);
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
