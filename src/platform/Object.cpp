/*
 * Runs the object tree: generation-checked handles, transforms with lazily rebuilt matrices,
 * ownership of children and components, and the Awake, OnEnable and OnDisable callbacks. Each
 * parent keeps two lists in the same order, transforms in _children and owning pointers in
 * _ownedChildren, and code that moves a child must change both. A change of active state goes in
 * two steps: RefreshActiveInHierarchy settles the flags of the whole subtree, then PropagateActive
 * delivers callbacks in a live scene. Those callbacks may change the tree, so the walks test the
 * state again after each one.
 */
#include "platform/Object.h"

#include <algorithm>
#include <cassert>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace gk {

CloneContext* CloneContext::current = nullptr;

// Reuses the slot freed last before growing the table. The returned id pairs the index with the
// slot's current generation, so an id from the slot's earlier use does not match.
ObjectId ObjectRegistry::Register(Object* obj) {
  uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<uint32_t>(_slots.size());
    _slots.push_back({});
  }
  _slots[index].obj = obj;
  ++_live;
  return {index, _slots[index].gen};
}

void ObjectRegistry::Unregister(ObjectId id) {
  if (id.index == 0 || id.index >= _slots.size()) return;
  ObjectSlot& s = _slots[id.index];
  // A stale id is ignored. Without this, releasing twice would put the slot on the free list twice
  // and two objects would share it.
  if (s.gen != id.gen) return;
  s.obj = nullptr;
  ++s.gen;  // every handle to the old generation now reads as missing
  _free.push_back(id.index);
  --_live;
  ++_freed;
}

// ---------------------------------------------------------------- Component

void Component::SetEnabled(bool e) {
  if (_enabled == e) return;
  _enabled = e;
  // Runs even when the object is inactive or not yet awake, unlike the callbacks below.
  if (e) FlagTurnedOn();
  // Only the flag changes in this case; PropagateActive delivers OnEnable later, when the object
  // becomes active.
  if (!_gameObject || !_gameObject->activeInHierarchy() || !_awoken) return;
  if (e && !_enabledCalled) {
    // _enabledCalled keeps OnEnable and OnDisable strictly paired. It is set before the call, so a
    // callback that toggles the component again finds the right state.
    _enabledCalled = true;
    OnEnable();
  } else if (!e && _enabledCalled) {
    _enabledCalled = false;
    OnDisable();
  }
}

// ---------------------------------------------------------------- Transform

Transform::Transform(const Transform& o)
    : Behaviour<Transform>(o),
      _localPos(o._localPos),
      _anchoredPos(o._anchoredPos),
      isRect(o.isRect),
      _localRotZ(o._localRotZ),
      _localScale(o._localScale),
      anchorMin(o.anchorMin),
      anchorMax(o.anchorMax),
      pivot(o.pivot),
      _sizeDelta(o._sizeDelta) {}

// Inverts x' = a*x + c*y + tx and y' = b*x + d*y + ty; z is only an offset. With a = 2, d = 4, tx
// = 6 and the rest 0, the inverse has a = 0.5, d = 0.25 and tx = -3.
Transform::Affine Transform::Affine::Inverse() const {
  Affine r;
  float det = a * d - b * c;
  // A scale of zero makes the determinant zero; the floor keeps the division finite.
  if (std::fabs(det) < 1e-12f) det = 1e-12f;
  float id = 1.0f / det;
  r.a = d * id;
  r.b = -b * id;
  r.c = -c * id;
  r.d = a * id;
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  r.z = -z;
  return r;
}

void Transform::MarkSubtreeDirty(bool linear) {
  _dirty = true;
  CountStaleChange();
  // A plain move leaves the rotation and scale part of the world matrix valid, so children are
  // only told they moved. A rect always takes the full route.
  if (linear || isRect) {
    _worldLinearValid = false;
    for (Transform* c : _children) c->MarkDirty();
  } else {
    for (Transform* c : _children) c->MarkMoved();
  }
}

// The size is _sizeDelta plus the share of the parent's size between the anchors, and the origin
// is the pivot. Under a parent 200 wide, anchors 0.25 to 0.75 and a delta of 10 give 110, and a
// pivot of 0.5 puts x at -55. A transform that is no rect gets an empty one.
Rect Transform::rect() const {
  Vec2 parentSize{0, 0};
  if (_parent && _parent->isRect) parentSize = _parent->size();
  Vec2 sz = isRect ? _sizeDelta + parentSize * (anchorMax - anchorMin) : Vec2{0, 0};
  return {-pivot.x * sz.x, -pivot.y * sz.y, sz.x, sz.y};
}

// Solves the size formula of rect() for _sizeDelta: 110 wide under that same parent needs a delta
// of 10.
void Transform::SetSizeWithCurrentAnchors(Vec2 s) {
  Vec2 parentSize{0, 0};
  if (_parent && _parent->isRect) parentSize = _parent->size();
  SetSizeDelta(s - parentSize * (anchorMax - anchorMin));
}

// The point in the parent's rect from which _anchoredPos is measured: the pivot's place between
// the two anchors. With anchors 0.25 to 0.75 and pivot 0.5 it is the middle of the parent. Without
// a rect parent it is the origin.
Vec2 Transform::AnchorReference() const {
  if (!_parent || !_parent->isRect) return {0, 0};
  Rect pr = _parent->rect();
  Vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
  return pr.min() + pr.size() * a;
}

Vec3 Transform::RectLocalPosition() const {
  Vec2 p = AnchorReference() + _anchoredPos;
  return {p.x, p.y, _localPos.z};
}

void Transform::SetRectLocalPosition(Vec3 p) {
  // The reverse of RectLocalPosition. Only x and y are relative to the anchors; z is stored as it
  // is.
  _anchoredPos = Vec2{p.x, p.y} - AnchorReference();
  _localPos.z = p.z;
  _localValid = false;
  MarkDirty();
}

const Transform::Affine& Transform::LocalAffine() const {
  // A rect's local position follows its parent's size, so it is made afresh.
  if (isRect || !_localValid) {
    if (isRect || !_linearValid) {
      // Sine and cosine are kept by angle, which saves the calls even for rects, whose matrix is
      // made each time.
      if (_localRotZ != _trigDeg) {  // most transforms never turn, or turn rarely
        const float r = _localRotZ * kDeg2Rad;
        _cos = std::cos(r);
        _sin = std::sin(r);
        _trigDeg = _localRotZ;
      }
      const float cs = _cos, sn = _sin;
      _local.a = cs * _localScale.x;
      _local.b = sn * _localScale.x;
      _local.c = -sn * _localScale.y;
      _local.d = cs * _localScale.y;
      _linearValid = !isRect;
    }
    const Vec3 lp = localPosition();
    _local.tx = lp.x;
    _local.ty = lp.y;
    _local.z = lp.z;
    _localValid = !isRect;
  }
  return _local;
}

Transform::Affine Transform::WorldFromProduct() const {
  const Affine& local = LocalAffine();
  if (!_parent) return local;
  // The order matters: the local matrix applies first, then the parent's, which in turn covers all
  // its ancestors.
  return _parent->localToWorld() * local;
}

const Transform::Affine& Transform::Recompute() const {
  _world = WorldAsRecomputed();
  _worldLinearValid = !isRect;
  _dirty = false;
  // The cached inverse belongs to the old world matrix, so it has to go with it.
  _inverseValid = false;
  return _world;
}

// Adds up the angles to the root without wrapping, so 350 under 20 gives 370. Scale plays no part,
// not even a mirroring one.
float Transform::rotationZ() const {
  float r = _localRotZ;
  for (Transform* p = _parent; p; p = p->_parent) r += p->_localRotZ;
  return r;
}

void Transform::SetRotationZ(float deg) {
  float parentRot = _parent ? _parent->rotationZ() : 0;
  SetLocalRotationZ(deg - parentRot);
}

// Multiplies the scales axis by axis up to the root and leaves rotation out, so it is only an
// approximation under a turned parent with uneven scale.
Vec3 Transform::lossyScale() const {
  Vec3 s = _localScale;
  for (Transform* p = _parent; p; p = p->_parent) {
    s.x *= p->_localScale.x;
    s.y *= p->_localScale.y;
    s.z *= p->_localScale.z;
  }
  return s;
}

Vec3 Transform::TransformPoint(Vec3 local) const { return localToWorld().Apply(local); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return worldToLocal().Apply(world); }

// The y axis turned by the world rotation, always of length 1: at 90 degrees it is (-1, 0, 0).
Vec3 Transform::up() const {
  float r = rotationZ() * kDeg2Rad;
  return {-std::sin(r), std::cos(r), 0};
}
Vec3 Transform::right() const {
  float r = rotationZ() * kDeg2Rad;
  return {std::cos(r), std::sin(r), 0};
}

// Starts at the rect's min corner and goes on through max y, the max corner and max x, which is
// clockwise when y points up.
void Transform::GetWorldCorners(Vec3 out[4]) const {
  Rect r = rect();
  const Affine& w = localToWorld();
  out[0] = w.Apply({r.x, r.y, 0});
  out[1] = w.Apply({r.x, r.y + r.height, 0});
  out[2] = w.Apply({r.x + r.width, r.y + r.height, 0});
  out[3] = w.Apply({r.x + r.width, r.y, 0});
}

// A root has no parent list, so its place among the scene's roots counts; without a scene the
// answer is 0.
int Transform::GetSiblingIndex() const {
  if (!_parent) {
    Scene* s = gameObject()->scene();
    if (!s) return 0;
    auto& roots = s->roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == gameObject()) return static_cast<int>(i);
    return 0;
  }
  auto& sib = _parent->_children;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

namespace {
// The index `to` is the place in the finished list, clamped to the last: moving 0 to 2 in A, B, C
// gives B, C, A.
template <class V>
void MoveElement(V& v, size_t from, size_t to) {
  if (from == to || from >= v.size()) return;
  to = std::min(to, v.size() - 1);
  auto tmp = std::move(v[from]);
  v.erase(v.begin() + static_cast<long>(from));
  v.insert(v.begin() + static_cast<long>(to), std::move(tmp));
}
}  // namespace

void Transform::SetSiblingIndex(int i) {
  size_t from = static_cast<size_t>(GetSiblingIndex());
  size_t to = static_cast<size_t>(std::max(0, i));
  if (_parent) {
    // One index serves both lists, so they must be moved together or later calls would reorder the
    // wrong object.
    MoveElement(_parent->_children, from, to);
    MoveElement(_parent->gameObject()->_ownedChildren, from, to);
  } else if (Scene* s = gameObject()->scene()) {
    MoveElement(s->_roots, from, to);
  }
}

// The huge index is cut down to the last place by MoveElement.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Follows names split by '/', one level of direct children per part, taking the first match at
// each level. A missing part gives null, and so does an empty path, which never leaves this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->_children)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// Depth first: a child's whole subtree is searched before its next sibling. This transform itself
// is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : _children) {
    if (c->gameObject()->name == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->_parent) t = t->_parent;
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which lets SetParent refuse both itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform* t) const {
  for (const Transform* p = this; p; p = p->_parent)
    if (p == t) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == _parent) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  GameObject* self = gameObject();
  // World values and the active state are read while the old parent is still in place; after the
  // detach they could not be recovered.
  Vec3 worldPos = position();
  float worldRot = rotationZ();
  Vec3 worldScale = lossyScale();
  bool wasActive = self->activeInHierarchy();

  // Detach, keeping ownership in hand. Searched from the end: what moves is
  // mostly what was just made, and a parent may hold thousands.
  std::unique_ptr<GameObject> owned;
  auto take = [self, &owned](std::vector<std::unique_ptr<GameObject>>& list) {
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].get() == self) {
        owned = std::move(list[i]);
        list.erase(list.begin() + static_cast<long>(i));
        return;
      }
  };
  if (_parent) {
    take(_parent->gameObject()->_ownedChildren);
    auto& sib = _parent->_children;
    for (size_t i = sib.size(); i-- > 0;)
      if (sib[i] == this) {
        sib.erase(sib.begin() + static_cast<long>(i));
        break;
      }
  } else if (Scene* s = self->scene()) {
    take(s->_roots);
  }
  if (!owned) return;

  _parent = newParent;
  if (newParent) {
    newParent->_children.push_back(this);
    newParent->gameObject()->_ownedChildren.push_back(std::move(owned));
  } else {
    self->scene()->_roots.push_back(std::move(owned));
  }
  // The cached world matrix was made with the old parent, so it is dropped before anything reads
  // the position again.
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotationZ(worldRot);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
    // The local scale is the world scale over the parent's: 6 under a parent of 2 gives 3. Where
    // the parent's scale is about zero, the world value is used as it is.
    auto div = [](float a, float b) { return std::fabs(b) < 1e-8f ? a : a / b; };
    SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
  }
  // Flags first, callbacks second, and the callbacks only if the move really changed the effective
  // state.
  self->RefreshActiveInHierarchy();
  if (bool nowActive = self->activeInHierarchy(); wasActive != nowActive) self->PropagateActive(nowActive);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {
  // The transform is wired by hand and is the first component; AttachComponent relies on
  // _transform being set for all later ones.
  auto t = std::make_unique<Transform>();
  _transform = t.get();
  t->_gameObject = this;
  t->_transform = t.get();
  t->_objectActive = true;
  _components.push_back(std::move(t));
}

namespace {

constexpr std::string_view kUntagged = "Untagged";

// A handful of tags in a game: a short list beats hashing.
std::vector<std::pair<std::string, std::vector<GameObject*>>>& TagLists() {
  static auto* lists = new std::vector<std::pair<std::string, std::vector<GameObject*>>>();
  return *lists;
}

// The pointer holds only until another new tag is added, since emplace_back may move the lists.
std::vector<GameObject*>* ListOf(std::string_view tag, bool make) {
  auto& lists = TagLists();
  for (auto& [t, list] : lists)
    if (t == tag) return &list;
  if (!make) return nullptr;
  return &lists.emplace_back(std::string(tag), std::vector<GameObject*>()).second;
}

// Where an object lies in a depth-first walk: its root's place among the
// scene's roots, then its place among each parent's children.
std::vector<size_t> WalkPath(const GameObject& g) {
  std::vector<size_t> path;
  const Transform* t = g.transform();
  for (const Transform* p = t->parent(); p; t = p, p = p->parent()) {
    const auto& kids = p->children();
    path.push_back(size_t(std::find(kids.begin(), kids.end(), t) - kids.begin()));
  }
  const Scene* scene = t->gameObject()->scene();
  size_t at = 0;
  if (scene) {
    const auto& roots = scene->roots();
    while (at < roots.size() && roots[at].get() != t->gameObject()) ++at;
  }
  // The indices were gathered from the object upwards, so the root's place goes in last and the
  // whole is reversed.
  path.push_back(at);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

void GameObject::SetTag(std::string tag) {
  if (tag == _tag) return;
  if (_tag != kUntagged) {
    std::vector<GameObject*>& list = *ListOf(_tag, false);
    // Removal in constant time: the last object takes the freed slot. Untagging A in A, B, C
    // leaves C, B, so the list has no lasting order; ComesBefore gives the tree order.
    GameObject* last = list.back();
    list[_tagSlot] = last;
    last->_tagSlot = _tagSlot;
    list.pop_back();
  }
  _tag = std::move(tag);
  if (_tag != kUntagged) {
    std::vector<GameObject*>& list = *ListOf(_tag, true);
    _tagSlot = list.size();
    list.push_back(this);
  }
}

// Returns the live list, which SetTag and the destructor change; copy it before a loop that may
// retag or destroy objects. Untagged objects are not tracked, so that tag gives an empty list.
const std::vector<GameObject*>& GameObject::Tagged(std::string_view tag) {
  static const std::vector<GameObject*> kNone;
  const std::vector<GameObject*>* list = tag == kUntagged ? nullptr : ListOf(tag, false);
  return list ? *list : kNone;
}

bool GameObject::ComesBefore(const GameObject& other) const {
  if (this == &other) return false;
  const std::vector<size_t> a = WalkPath(*this), b = WalkPath(other);
  // A parent's path is a prefix of its children's, so it sorts first: [0], then [0,2], then [1].
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

GameObject::~GameObject() {
  // Leaves the tag list first, so Tagged never hands out a dead object.
  if (_tag != kUntagged) SetTag(std::string(kUntagged));
  // Children first so their transforms never point at a dead parent.
  _ownedChildren.clear();
  _transform->_children.clear();
  // Components are unregistered while they still exist; the clear below then destroys them, the
  // transform included.
  for (auto& c : _components)
    if (_scene && _scene->isLive()) Engine::UnregisterComponent(c.get());
  _components.clear();
}

GameObject* GameObject::parentObject() const {
  return _transform->_parent ? _transform->_parent->gameObject() : nullptr;
}

// Sets flags only and calls no callbacks. A child turned off by itself stays inactive when its
// parent comes on, and the walk stops there.
void GameObject::RefreshActiveInHierarchy() {
  const GameObject* p = parentObject();
  const bool active = _activeSelf && (!p || p->_activeInHierarchy);
  if (active == _activeInHierarchy) return;  // the subtree below already agrees
  SetActiveInHierarchy(active);
  for (auto& child : _ownedChildren) child->RefreshActiveInHierarchy();
}

void GameObject::SetActiveInHierarchy(bool active) {
  _activeInHierarchy = active;
  for (auto& c : _components) {
    c->_objectActive = active;
    if (active) c->FlagTurnedOn();
  }
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->_gameObject = this;
  raw->_transform = _transform;
  raw->_objectActive = _activeInHierarchy;
  _components.push_back(std::move(c));
  if (_scene && _scene->isLive()) {
    Engine::RegisterComponent(raw);
    // On an inactive object Awake waits until PropagateActive reaches the component.
    if (activeInHierarchy()) {
      raw->_awoken = true;
      raw->Awake();
      // Awake may disable or destroy the component or deactivate the object, so each condition is
      // tested again before OnEnable.
      if (raw->_enabled && !raw->_destroyed && activeInHierarchy() && !raw->_enabledCalled) {
        raw->_enabledCalled = true;
        raw->OnEnable();
      }
    }
  }
}

void GameObject::SetActive(bool a) {
  if (_activeSelf == a) return;
  bool parentActive = !parentObject() || parentObject()->activeInHierarchy();
  _activeSelf = a;
  RefreshActiveInHierarchy();
  // Under an inactive parent the effective state stays the same, so no callbacks run;
  // onActiveChanged still reports the object's own switch.
  if (parentActive) PropagateActive(a);
  if (onActiveChanged) onActiveChanged(*this, a);
}

// Delivers Awake/OnEnable or OnDisable down the subtree whose effective state
// changed. Children already inactive by themselves are left alone.
void GameObject::PropagateActive(bool becameActive) {
  if (!_scene || !_scene->isLive()) return;
  // Routines stop before the OnDisable calls, and again for each child the walk enters.
  if (!becameActive) Routines::StopAllForObject(this);
  // Snapshot: callbacks may add components or children while we walk.
  size_t n = _components.size();
  // Components added by a callback lie beyond n and are handled by AttachComponent; the second
  // test covers a list that has shrunk.
  for (size_t i = 0; i < n && i < _components.size(); ++i) {
    Component* c = _components[i].get();
    if (c->_destroyed) continue;
    if (becameActive) {
      // A callback may have switched the object off again, in which case the rest must not be
      // woken.
      if (!activeInHierarchy()) return;
      if (!c->_awoken) {
        c->_awoken = true;
        c->FlagTurnedOn();
        c->Awake();
      }
      if (c->_enabled && !c->_enabledCalled && activeInHierarchy()) {
        c->_enabledCalled = true;
        c->OnEnable();
      }
    } else if (c->_enabledCalled) {
      c->_enabledCalled = false;
      c->OnDisable();
    }
  }
  // Handles instead of raw pointers, since a callback for one child may destroy another before its
  // turn.
  std::vector<Ref<GameObject>> kids;
  kids.reserve(_ownedChildren.size());
  for (auto& ch : _ownedChildren) kids.emplace_back(ch.get());
  for (auto& k : kids)
    if (GameObject* g = k.get(); g && g->_activeSelf) g->PropagateActive(becameActive);
}

// ---------------------------------------------------------------- layers

namespace LayerMask {
static const char* kLayers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
// A layer's number is its place in the table, so "UI" gives 5. The match is exact, case included;
// an unknown or empty name gives -1.
int NameToLayer(std::string_view name) {
  for (int i = 0; i < 6; ++i)
    if (name == kLayers[i] && !name.empty()) return i;
  return -1;
}
std::string LayerToName(int layer) { return layer >= 0 && layer < 6 ? kLayers[layer] : ""; }
}  // namespace LayerMask

}  // namespace gk
