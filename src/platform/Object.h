#pragma once
// Scene objects, components and transforms. See CONTRIBUTING.md for the
// lifecycle order and the iteration rules.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/Hook.h"
#include "platform/Math.h"
#include "platform/Prefetch.h"
#include "platform/Ref.h"

namespace gk {

class GameObject;
class Component;
class Transform;
class Graphic;
class Scene;
class Collider2D;
struct PointerEventData;
struct Collision2D;

class Object {
 public:
  Object() : _id(ObjectRegistry::Register(this)) {}
  Object(const Object&) : _id(ObjectRegistry::Register(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { ObjectRegistry::Unregister(_id); }
  ObjectId instanceId() const { return _id; }

 private:
  ObjectId _id;
};

template <class T>
Ref<T>::Ref(const T* p) : _id(p ? static_cast<const Object*>(p)->instanceId() : ObjectId{}) {
  Track();
}

// Which pointer events a component wants; the event system only delivers those.
enum PointerEvents : uint32_t {
  kPointerDown = 1,
  kPointerUp = 2,
  kPointerClick = 4,
  kBeginDrag = 8,
  kDrag = 16,
  kEndDrag = 32,
  kDrop = 64,
  kPointerEnter = 128,
  kPointerExit = 256,
  kScroll = 512,
};

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o), pointerEvents(o.pointerEvents), _enabled(o._enabled) {}
  ~Component() override = default;

  GameObject* gameObject() const { return _gameObject; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool e);
  // Enabled and its object active in the hierarchy. The update passes ask
  // thousands of components a frame, so each keeps its object's answer.
  bool isActiveAndEnabled() const { return _enabled && !_destroyed && _objectActive; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  virtual void OnCollisionEnter2D(Collision2D&) {}
  virtual void OnCollisionExit2D(Collision2D&) {}

  uint32_t pointerEvents = 0;  // PointerEvents mask
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
  virtual void OnDrop(PointerEventData&) {}
  virtual void OnPointerEnter(PointerEventData&) {}
  virtual void OnPointerExit(PointerEventData&) {}
  // The wheel turned over this object; PointerEventData::scrollDelta says how far.
  virtual void OnScroll(PointerEventData&) {}

  // Which of the three passes this kind declares (bits: fixed, update, late),
  // so each pass walks only the components that run code in it and the many
  // that only hold data (every transform among them) are never visited.
  enum Phase : uint8_t { kFixedPhase = 1, kUpdatePhase = 2, kLatePhase = 4 };
  virtual uint8_t UpdatePhases() const { return kFixedPhase | kUpdatePhase | kLatePhase; }

  // The UI graphic this component is, if any: the canvas walk asks every
  // component of thousands of nodes a frame, too often for RTTI.
  virtual const Graphic* AsGraphic() const { return nullptr; }

  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  virtual std::type_index Kind() const = 0;
  // One tag per concrete kind: comparing its address is far cheaper than
  // RTTI, whose name comparisons dominated component lookups.
  struct KindTag {
    uint64_t changes = 0;  // grows as components of the kind join or leave the engine
  };
  virtual KindTag* KindId() const = 0;
  template <class T>
  static KindTag* KindIdOf() {
    static KindTag tag;
    return &tag;
  }
  // T* when this component is a T (exact kind first, RTTI only for bases).
  template <class T>
  T* As() {
    if (KindId() == KindIdOf<T>()) return static_cast<T*>(this);
    if constexpr (std::is_final_v<T>) {
      return nullptr;
    } else if constexpr (std::is_base_of_v<T, Component>) {
      return this;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      // Whether a kind is a T depends on the kind alone, so each answer is
      // kept: a hit flash asks every component of an enemy for its renderer
      // on every step, and RTTI walks the class tree each time.
      const std::type_info* kind = &typeid(*this);
      KindAnswer& a = KindAnswersOf<T>()[KindAnswerSlot(kind)];
      if (a.kind != kind) {
        a.kind = kind;
        a.is = dynamic_cast<T*>(this) != nullptr;
      }
      return a.is ? static_cast<T*>(this) : nullptr;
    } else {
      return dynamic_cast<T*>(this);
    }
  }

 private:
  // One answer of As<T> for a base T: whether `kind` is one. A small table
  // per T, indexed by a hash of the kind; a clash only asks RTTI again.
  struct KindAnswer {
    const std::type_info* kind = nullptr;
    bool is = false;
  };
  static constexpr int kKindAnswerBits = 4;
  static size_t KindAnswerSlot(const std::type_info* kind) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(kind) * 0x9E3779B97F4A7C15ull) >>
                               (64 - kKindAnswerBits));
  }
  template <class T>
  static KindAnswer* KindAnswersOf() {
    static KindAnswer answers[size_t{1} << kKindAnswerBits];
    return answers;
  }

  friend class GameObject;
  friend class Scene;
  friend class Engine;
  friend struct EngineAccess;
  GameObject* _gameObject = nullptr;
  Transform* _transform = nullptr;  // its object's, kept here to spare a read of the object
  bool _enabled = true;
  bool _objectActive = false;  // the object's activeInHierarchy
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable delivered and no OnDisable since
  bool _destroyed = false;
  bool _waiting = false;  // found unable to start by a start pass
  // Grows whenever a flag of a waiting component turns on: the start pass
  // passes over the entries it found waiting while it stands.
  static inline uint64_t _unblocks = 0;
  void FlagTurnedOn() {
    if (_waiting) ++_unblocks;
  }
  int32_t _engineSlot = -1;               // index in the frame loop's component list
  int32_t _updateSlot[3] = {-1, -1, -1};  // index in each pass's list of components
};

// Base for every concrete component: cloning and kind come from the copy
// constructor, so components need no per-class copy code.
template <class D, class Base = Component>
class Behaviour : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> CloneComponent() const override {
    return std::make_unique<D>(static_cast<const D&>(*this));
  }
  std::type_index Kind() const override { return typeid(D); }
  Component::KindTag* KindId() const override { return Component::KindIdOf<D>(); }
  // A pass counts when D or a base between declares its hook.
  uint8_t UpdatePhases() const override {
    using Hook = void (Component::*)();
    return (std::is_same_v<decltype(&D::FixedUpdate), Hook> ? 0 : Component::kFixedPhase) |
           (std::is_same_v<decltype(&D::Update), Hook> ? 0 : Component::kUpdatePhase) |
           (std::is_same_v<decltype(&D::LateUpdate), Hook> ? 0 : Component::kLatePhase);
  }
};

class Transform final : public Behaviour<Transform> {
 public:
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
    float z = 0;
    Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + z}; }
    Affine operator*(const Affine& o) const {  // inline: every dirty world placement runs it
      return {a * o.a + c * o.b,
              b * o.a + d * o.b,
              a * o.c + c * o.d,
              b * o.c + d * o.d,
              a * o.tx + c * o.ty + tx,
              b * o.tx + d * o.ty + ty,
              z + o.z};
    }
    Affine Inverse() const;
  };

 private:
  // What every move and every placement reads, together at the front:
  // thousands of transforms move each frame, and each should cost as few
  // cache lines as can be.
  Transform* _parent = nullptr;
  Vec3 _localPos{};
  Vec2 _anchoredPos{};
  uint32_t _changes = 0;
  mutable bool _localValid = false;
  mutable bool _dirty = true;
  // The turn and scale parts of _local and of _world, which most changes (a
  // move) leave as they are: a moved subtree recomputes only translations.
  // A transform whose world part is stale has stale ones all below it.
  mutable bool _linearValid = false;
  mutable bool _worldLinearValid = false;
  bool _watched = false;

 public:
  // Rect transform data (UI), with the rest below; read by every move.
  bool isRect = false;

 private:
  // The rest of what a tween's write touches, in the same lines as the above.
  float _localRotZ = 0;
  Vec3 _localScale{1, 1, 1};
  std::vector<Transform*> _children;  // owned through GameObject
  mutable Affine _world;
  // The local placement of a plain (non-rect) transform: a parent that moves
  // makes its children recompute only the product.
  mutable Affine _local;
  // The turn's cosine and sine, kept for the angle they were made for.
  mutable float _trigDeg = 0, _cos = 1, _sin = 0;

 public:
  Transform() = default;
  Transform(const Transform& o);

  // Hierarchy
  Transform* parent() const { return _parent; }
  void SetParent(Transform* p, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int i) const { return _children[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return _children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // "name" or "a/b/c" relative to this transform; direct children only per step.
  Transform* Find(std::string_view path) const;
  // Depth-first search by name through all descendants.
  Transform* FindDeep(std::string_view name) const;
  Transform* root() const;
  bool IsChildOf(const Transform* t) const;

  // Local space
  Vec3 localPosition() const {
    if (!isRect) return _localPos;
    return RectLocalPosition();
  }
  // Inline for plain transforms: the wind pushes set hundreds a frame.
  [[gnu::always_inline]] void SetLocalPosition(Vec3 p) {
    if (isRect) return SetRectLocalPosition(p);
    _localPos = p;
    _localValid = false;
    MarkMoved();
  }
  float localRotationZ() const { return _localRotZ; }
  [[gnu::always_inline]] void SetLocalRotationZ(float deg) {
    _localRotZ = deg;
    _localValid = _linearValid = false;
    MarkDirty();
  }
  Vec3 localScale() const { return _localScale; }
  [[gnu::always_inline]] void SetLocalScale(Vec3 s) {
    _localScale = s;
    _localValid = _linearValid = false;
    MarkDirty();
  }

  // World space (2D affine in XY, Z carried through for depth sorting)
  Vec3 position() const {
    const Affine& w = localToWorld();
    return {w.tx, w.ty, w.z};
  }
  void SetPosition(Vec3 p) { SetLocalPosition(_parent ? _parent->worldToLocal().Apply(p) : p); }
  float rotationZ() const;  // degrees
  void SetRotationZ(float deg);
  Vec3 lossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 up() const;
  Vec3 right() const;
  // A world step is a local step through the parent's inverse, without
  // working out this transform's own world placement first. Inline: every
  // damage number and many projectiles take one each frame.
  [[gnu::always_inline]] void Translate(Vec3 d) {
    if (!_parent) {
      SetLocalPosition(localPosition() + d);
      return;
    }
    const Affine& inv = _parent->worldToLocal();
    const Vec2 step{inv.a * d.x + inv.c * d.y, inv.b * d.x + inv.d * d.y};
    if (isRect)
      _anchoredPos += step;  // the anchors do not move
    else
      _localPos += Vec3{step.x, step.y, 0};
    _localPos.z += d.z;
    _localValid = false;
    if (isRect)
      MarkDirty();
    else
      MarkMoved();
  }
  void Rotate(float degZ) { SetLocalRotationZ(_localRotZ + degZ); }

  // Rect transform data (UI). isRect (at the top) makes the local position
  // follow the anchors and pivot within the parent's rect.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition() const { return _anchoredPos; }
  void SetAnchoredPosition(Vec2 p) {
    _anchoredPos = p;
    MarkDirty();
  }
  Vec2 sizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(Vec2 s) {
    _sizeDelta = s;
    MarkDirty();
  }
  void SetAnchors(Vec2 mn, Vec2 mx) {
    anchorMin = mn;
    anchorMax = mx;
    MarkDirty();
  }
  void SetPivot(Vec2 p) {
    pivot = p;
    MarkDirty();
  }
  // The rect in local space (min corner relative to the pivot).
  Rect rect() const;
  // Size of the rect (sizeDelta plus the anchored stretch).
  Vec2 size() const { return rect().size(); }
  void SetSizeWithCurrentAnchors(Vec2 s);
  // World corners: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  [[gnu::always_inline]] void MarkDirty() {
    // A dirty one has dirty children, already counted; one that only moved
    // still has to tell them their turn or scale is stale too.
    if (!_dirty || _worldLinearValid)
      MarkTreeDirty(true);
    else
      CountStaleChange();
  }
  // Grows whenever the world placement may have changed since it was last
  // peeked, so a cache of positions knows which entries to read again. Each
  // transform counts its changes, stale or not (one read by PeekPosition
  // stays stale); a peek leaves the parent stale too, and a stale parent
  // counts its own changes instead of telling its children, so the parent's
  // count is part of it.
  uint32_t peekChangeCount() const { return _changes + (_parent ? _parent->_changes : 0u); }
  // A watched transform (and its parent, as it is now) also counts its
  // changes in one shared counter, so a cache over a few hundred of them
  // learns in one read that none moved. Call again after a peek: the parent
  // may have changed.
  void SetWatched() {
    _watched = true;
    if (_parent) _parent->_watched = true;
  }
  // Whether the world placement is stale (not worked out since a change).
  bool isStale() const { return _dirty; }
  // The world position as position() gives it, but leaving this transform's
  // own placement and its parent's stale (those above are settled as usual):
  // for caches over transforms that keep moving, where settling each read
  // would only be undone, child by child, by the next move. Compare
  // peekChangeCount to know when to peek again.
  // The translation of Recompute, by the same sums, so the floats agree. A
  // stale parent stays stale too: an enemy's moving root, pushed again before
  // the next peek, then only counts the move instead of telling its children.
  // Inline: the enemy caches peek hundreds between one wind push and the next.
  Vec3 PeekPosition() const {
    if (!_dirty) return {_world.tx, _world.ty, _world.z};
    const Vec3 lp = localPosition();
    if (!_parent) return lp;
    const Affine p = _parent->_dirty ? _parent->WorldAsRecomputed() : _parent->_world;
    return {p.a * lp.x + p.c * lp.y + p.tx, p.b * lp.x + p.d * lp.y + p.ty, p.z + lp.z};
  }
  static uint64_t WatchedChanges() { return _watchedChanges; }
  // Asks for what a move or a position read touches, for walks over many.
  void PrefetchPlacement() const { Prefetch(&_parent, 2); }

  const Affine& localToWorld() const { return _dirty ? Recompute() : _world; }
  const Affine& worldToLocal() const {
    const Affine& w = localToWorld();
    if (!_inverseValid) {
      _inverse = w.Inverse();
      _inverseValid = true;
    }
    return _inverse;
  }

  friend struct EngineAccess;

 private:
  friend class GameObject;
  friend class Engine;
  Vec2 AnchorReference() const;
  Vec3 RectLocalPosition() const;
  void SetRectLocalPosition(Vec3 p);
  // Only the translation changed: the subtree keeps its turn and scale.
  [[gnu::always_inline]] void MarkMoved() {
    if (!_dirty)
      MarkTreeDirty(isRect);
    else
      CountStaleChange();
  }
  // A leaf (most moving bodies) is marked inline; a subtree out of line.
  [[gnu::always_inline]] void MarkTreeDirty(bool linear) {
    if (!_children.empty()) return MarkSubtreeDirty(linear);
    _dirty = true;
    CountStaleChange();
    if (linear || isRect) _worldLinearValid = false;
  }
  void MarkSubtreeDirty(bool linear);
  void CountStaleChange() {
    ++_changes;
    if (_watched) ++_watchedChanges;
  }
  const Affine& Recompute() const;
  // The local placement, made afresh where it is stale (a pure function of
  // the local fields, so it is kept), and the world one Recompute would store.
  const Affine& LocalAffine() const;
  // Inline for the common case: a transform that only moved (every pushed
  // enemy's root, peeked hundreds of times a frame).
  Affine WorldAsRecomputed() const {
    if (!_parent || !_worldLinearValid || isRect) return WorldFromProduct();
    // The turn and scale stand, and the translation comes from the local
    // position by the same sums as the full product, so the floats come out
    // the same. The local placement need not be rebuilt for it.
    const Affine& p = _parent->localToWorld();
    Affine w = _world;
    w.tx = p.a * _localPos.x + p.c * _localPos.y + p.tx;
    w.ty = p.b * _localPos.x + p.d * _localPos.y + p.ty;
    w.z = p.z + _localPos.z;
    return w;
  }
  Affine WorldFromProduct() const;
  Vec2 _sizeDelta{100, 100};
  mutable Affine _inverse;  // of _world, made on demand
  mutable bool _inverseValid = false;
  static inline uint64_t _watchedChanges = 0;
};

class GameObject final : public Object {
  // What liveness tests and transform lookups read, many times a frame for
  // each enemy and projectile: in the object's first cache line.
  Transform* _transform = nullptr;
  Scene* _scene = nullptr;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;  // activeSelf here and in every parent
  bool _destroyPending = false;
  bool _freeing = false;  // detached at the end of this destroy pass
  bool _awakeDone = false;
  bool _startedRoutines = false;  // lets routine shutdown skip objects that never ran one

 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  std::string name;
  int layer = 0;
  // Keeps this subtree running while the player holds the game (GameClock).
  bool runsWhilePaused = false;
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view t) const { return _tag == t; }
  // Every object carrying `tag`, in no set order, templates and other scenes
  // included; "Untagged" is not kept. A search by tag need not walk the scene.
  static const std::vector<GameObject*>& Tagged(std::string_view tag);
  // Whether this comes before `other` in a depth-first walk of their scene's
  // roots (an object before its children); false for objects of different trees.
  bool ComesBefore(const GameObject& other) const;

  Transform* transform() const { return _transform; }
  Scene* scene() const { return _scene; }

  bool activeSelf() const { return _activeSelf; }
  // Asked for every object many times a frame: kept up to date by every
  // change of activity or parent instead of walking up the parents.
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool a);
  // Fired after SetActive changed activeSelf, once the subtree got its
  // OnEnable/OnDisable (traces watch boards and panels open and close).
  static inline Hook<GameObject&, bool /*active*/> onActiveChanged;
  bool isDestroyed() const { return _destroyPending; }
  bool isTemplate() const;

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = c->template As<T>(); t && !c->_destroyed) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
      if (auto* t = c->template As<T>(); t && !c->_destroyed) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitDepthFirst(
        [&](const GameObject* g) {
          if (!includeInactive && !g->activeInHierarchy()) return false;
          found = g->GetComponent<T>();
          return found != nullptr;
        },
        includeInactive);
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitDepthFirst(
        [&](const GameObject* g) {
          if (!includeInactive && !g->activeInHierarchy()) return false;
          for (T* t : g->GetComponents<T>()) out.push_back(t);
          return false;
        },
        includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* g = this; g; g = g->parentObject()) {
      if (!includeInactive && !g->activeInHierarchy()) continue;
      if (T* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
  GameObject* parentObject() const;

  // Visits this object and its descendants; stops when fn returns true.
  // Inactive subtrees are skipped unless includeInactive. A template, as
  // lookups and destroys walk hundreds of objects a frame.
  template <class F>
  bool VisitDepthFirst(F&& fn, bool includeInactive) const {
    return Visit(fn, includeInactive);
  }

 private:
  template <class F>
  bool Visit(F& fn, bool includeInactive) const {
    if (!includeInactive && !_activeSelf) return false;
    if (fn(static_cast<const GameObject*>(this))) return true;
    for (auto& c : _ownedChildren)
      if (c->Visit(fn, includeInactive)) return true;
    return false;
  }
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class Engine;
  friend struct EngineAccess;
  friend class Routines;
  void AttachComponent(std::unique_ptr<Component> c);
  // Works the answer out again from the parent's and, where it changed,
  // for the subtree below.
  void RefreshActiveInHierarchy();
  void SetActiveInHierarchy(bool active);  // here and in each component
  void PropagateActive(bool becameActive);
  std::vector<std::unique_ptr<Component>> _components;
  std::vector<std::unique_ptr<GameObject>> _ownedChildren;  // same order as transform children
  std::string _tag = "Untagged";
  size_t _tagSlot = 0;  // in the list of its tag
};

inline Transform* Component::transform() const { return _transform; }
inline const std::string& Component::name() const { return _gameObject->name; }

// Layers by name, as the engine's project settings would hold them.
namespace LayerMask {
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
}  // namespace LayerMask

}  // namespace gk
