#include "platform/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/Engine.h"

namespace gk {

namespace {

uint64_t Pack(ObjectId id) { return (uint64_t(id.index) << 32) | id.gen; }

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 Perp(Vec2 v) { return {-v.y, v.x}; }

float SegmentDistanceSq(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len = ab.sqrMagnitude();
  float t = len > 0 ? Mathf::Clamp01(Vec2::Dot(p - a, ab) / len) : 0.0f;
  return (a + ab * t - p).sqrMagnitude();
}

// Box coordinates of p: p = center + s*halfU + t*halfV. False when the box
// has no area.
bool BoxCoords(const Shape2D& b, Vec2 p, float& s, float& t) {
  float det = Cross(b.halfU, b.halfV);
  if (std::fabs(det) < 1e-12f) return false;
  Vec2 d = p - b.center;
  s = Cross(d, b.halfV) / det;
  t = Cross(b.halfU, d) / det;
  return true;
}

bool CircleBox(const Shape2D& c, const Shape2D& b) {
  float s, t;
  if (BoxCoords(b, c.center, s, t) && std::fabs(s) <= 1 && std::fabs(t) <= 1) return true;
  Vec2 p0 = b.center - b.halfU - b.halfV, p1 = b.center + b.halfU - b.halfV;
  Vec2 p2 = b.center + b.halfU + b.halfV, p3 = b.center - b.halfU + b.halfV;
  float r2 = c.radius * c.radius;
  return SegmentDistanceSq(c.center, p0, p1) <= r2 || SegmentDistanceSq(c.center, p1, p2) <= r2 ||
         SegmentDistanceSq(c.center, p2, p3) <= r2 || SegmentDistanceSq(c.center, p3, p0) <= r2;
}

// Separating axes: the edge normals of both parallelograms. A zero axis (a
// degenerate box) separates nothing and is harmless.
bool BoxBox(const Shape2D& a, const Shape2D& b) {
  const Vec2 axes[4] = {Perp(a.halfU), Perp(a.halfV), Perp(b.halfU), Perp(b.halfV)};
  Vec2 d = b.center - a.center;
  for (Vec2 n : axes) {
    float ra = std::fabs(Vec2::Dot(a.halfU, n)) + std::fabs(Vec2::Dot(a.halfV, n));
    float rb = std::fabs(Vec2::Dot(b.halfU, n)) + std::fabs(Vec2::Dot(b.halfV, n));
    if (std::fabs(Vec2::Dot(d, n)) > ra + rb) return false;
  }
  return true;
}

struct Proxy {
  float minX, maxX, minY, maxY;
  uint32_t x0, y0, x1, y1;  // grid cells covered; set by the broad phase
  Collider2D* collider;
  Rigidbody2D* body;
  uint64_t space;
  uint32_t serial;
  bool moving;
  bool trigger;
  Shape2D shape;
};

// A proxy's copy in one grid cell: what the pair loop reads, packed.
struct CellItem {
  float minX, maxX, minY, maxY;
  uint32_t x0, y0;
  uint32_t index;
};

struct Contact {
  uint64_t key;   // lower serial << 32 | higher serial
  Collider2D* a;  // lower serial; alive while listed (removal purges)
  Collider2D* b;
  bool trigger;
  bool toldA = false, toldB = false;  // begin delivered to that side
};

struct Event {
  uint64_t key;
  Ref<Collider2D> a, b;
  bool trigger;
  bool begin;
  bool toldA, toldB;
};

// Per object slot, stamped per step: which body sits there, whether it opens
// a space. Indexed by the object's registry slot so lookups never hash.
struct Node {
  uint32_t bodyStamp = 0;
  uint32_t spaceStamp = 0;
  Rigidbody2D* body = nullptr;
};

struct World {
  std::vector<Collider2D*> colliders;
  std::vector<Rigidbody2D*> bodies;
  std::unordered_set<uint64_t> ownSpaces;
  std::vector<Contact> contacts;  // sorted by key
  std::vector<Contact> next;
  std::vector<Proxy> proxies;
  // Broad phase: a uniform grid rebuilt each step by counting sort.
  std::vector<uint32_t> cellStart;
  std::vector<CellItem> cellItems;
  std::vector<uint32_t> cellFill;
  std::vector<uint32_t> big;  // proxies spanning too many cells, tested against all
  std::vector<Event> events;  // ends, then begins
  std::vector<Event> begins;
  std::vector<Node> nodes;
  uint32_t stamp = 0;
  uint32_t serials = 0;
  bool delivering = false;
};

// Never destroyed: colliders of static-lifetime scenes may outlive it otherwise.
World& W() {
  static World& w = *new World;
  return w;
}

Node& NodeOf(const GameObject* g) {
  auto& nodes = W().nodes;
  uint32_t i = g->instanceId().index;
  if (i >= nodes.size()) nodes.resize(std::max<size_t>(i + 1, nodes.size() * 2));
  return nodes[i];
}

Contact* FindContact(uint64_t key) {
  auto& cs = W().contacts;
  auto it =
      std::lower_bound(cs.begin(), cs.end(), key, [](const Contact& c, uint64_t k) { return c.key < k; });
  return it != cs.end() && it->key == key ? &*it : nullptr;
}

uint64_t KeyOf(const Collider2D* x, const Collider2D* y) {
  uint64_t lo = std::min(x->serial(), y->serial()), hi = std::max(x->serial(), y->serial());
  return (lo << 32) | hi;
}

// On its way out: being destroyed (itself or an ancestor).
bool Leaving(const GameObject* g) {
  for (const GameObject* o = g; o; o = o->parentObject())
    if (o->isDestroyed()) return true;
  return false;
}

void TryPair(const Proxy& p, const Proxy& q) {
  if (!p.moving && !q.moving) return;
  if (p.body && p.body == q.body) return;
  if (p.space != q.space) return;
  if (!Shape2D::Overlap(p.shape, q.shape)) return;
  const Proxy& lo = p.serial < q.serial ? p : q;
  const Proxy& hi = p.serial < q.serial ? q : p;
  W().next.push_back(
      {(uint64_t(lo.serial) << 32) | hi.serial, lo.collider, hi.collider, p.trigger || q.trigger});
}

// Uniform grid sized from the colliders' mean extent, filled by a counting
// sort so a step never hashes or compares-sorts. A pair sharing several cells
// is kept only in the cell holding the low corner of the boxes' overlap.
// Colliders covering many cells (zones, the fortress) skip the grid and are
// tested against everything: there are few of them.
void BroadPhase() {
  auto& w = W();
  auto& px = w.proxies;
  uint32_t n = static_cast<uint32_t>(px.size());
  w.big.clear();
  float loX = INFINITY, loY = INFINITY, hiX = -INFINITY, hiY = -INFINITY, sumExtent = 0;
  uint32_t finite = 0;
  for (const Proxy& p : px) {
    if (!std::isfinite(p.minX + p.maxX + p.minY + p.maxY)) continue;
    loX = std::min(loX, p.minX);
    loY = std::min(loY, p.minY);
    hiX = std::max(hiX, p.maxX);
    hiY = std::max(hiY, p.maxY);
    sumExtent += std::max(p.maxX - p.minX, p.maxY - p.minY);
    ++finite;
  }
  float cell = finite ? std::max(2 * sumExtent / static_cast<float>(finite), 1e-3f) : 1.0f;
  uint32_t maxCells = 4 * n + 16;
  float spanX = finite ? hiX - loX : 0, spanY = finite ? hiY - loY : 0;
  float cells = (spanX / cell + 1) * (spanY / cell + 1);
  if (cells > static_cast<float>(maxCells)) cell *= std::sqrt(cells / static_cast<float>(maxCells));
  uint32_t gx = static_cast<uint32_t>(spanX / cell) + 1, gy = static_cast<uint32_t>(spanY / cell) + 1;
  while (uint64_t(gx) * gy > maxCells) {  // rounding can leave a row too many
    cell *= 1.1f;
    gx = static_cast<uint32_t>(spanX / cell) + 1;
    gy = static_cast<uint32_t>(spanY / cell) + 1;
  }
  float inv = 1.0f / cell;
  // Clamped as floats: casting an out-of-range float is undefined. NaN lands in 0.
  auto cx = [&](float x) {
    return static_cast<uint32_t>(std::min(static_cast<float>(gx - 1), std::max(0.0f, (x - loX) * inv)));
  };
  auto cy = [&](float y) {
    return static_cast<uint32_t>(std::min(static_cast<float>(gy - 1), std::max(0.0f, (y - loY) * inv)));
  };
  constexpr uint32_t kMaxCellsPerProxy = 16;

  auto& start = w.cellStart;
  start.assign(size_t(gx) * gy + 1, 0);
  for (uint32_t i = 0; i < n; ++i) {
    Proxy& p = px[i];
    p.x0 = cx(p.minX);
    p.x1 = cx(p.maxX);
    p.y0 = cy(p.minY);
    p.y1 = cy(p.maxY);
    if (!std::isfinite(p.minX + p.maxX + p.minY + p.maxY) ||
        (p.x1 - p.x0 + 1) * (p.y1 - p.y0 + 1) > kMaxCellsPerProxy) {
      w.big.push_back(i);
      continue;
    }
    for (uint32_t y = p.y0; y <= p.y1; ++y)
      for (uint32_t x = p.x0; x <= p.x1; ++x) ++start[y * gx + x + 1];
  }
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  w.cellItems.resize(start.back());
  std::vector<uint32_t>& fill = w.cellFill;
  fill.assign(start.begin(), start.end() - 1);
  for (uint32_t i = 0, b = 0; i < n; ++i) {
    if (b < w.big.size() && w.big[b] == i) {
      ++b;
      continue;
    }
    const Proxy& p = px[i];
    for (uint32_t y = p.y0; y <= p.y1; ++y)
      for (uint32_t x = p.x0; x <= p.x1; ++x)
        w.cellItems[fill[y * gx + x]++] = {p.minX, p.maxX, p.minY, p.maxY, p.x0, p.y0, i};
  }

  w.next.clear();
  for (uint32_t c = 0; c + 1 < start.size(); ++c) {
    uint32_t s0 = start[c], s1 = start[c + 1];
    for (uint32_t i = s0; i + 1 < s1; ++i) {
      const CellItem& p = w.cellItems[i];
      for (uint32_t j = i + 1; j < s1; ++j) {
        const CellItem& q = w.cellItems[j];
        if (q.minX > p.maxX || q.maxX < p.minX || q.minY > p.maxY || q.maxY < p.minY) continue;
        if (std::max(p.y0, q.y0) * gx + std::max(p.x0, q.x0) != c) continue;
        TryPair(px[p.index], px[q.index]);
      }
    }
  }
  for (size_t bi = 0; bi < w.big.size(); ++bi) {
    const Proxy& p = px[w.big[bi]];
    for (uint32_t j = 0; j < n; ++j) {
      const Proxy& q = px[j];
      if (&q == &p || (std::binary_search(w.big.begin(), w.big.end(), j) && j < w.big[bi])) continue;
      if (q.minX > p.maxX || q.maxX < p.minX || q.minY > p.maxY || q.maxY < p.minY) continue;
      TryPair(p, q);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- shapes

Rect Shape2D::Bounds() const {
  if (type == Circle) return {center.x - radius, center.y - radius, 2 * radius, 2 * radius};
  float ex = std::fabs(halfU.x) + std::fabs(halfV.x), ey = std::fabs(halfU.y) + std::fabs(halfV.y);
  return {center.x - ex, center.y - ey, 2 * ex, 2 * ey};
}

bool Shape2D::Contains(Vec2 p) const {
  if (type == Circle) return (p - center).sqrMagnitude() <= radius * radius;
  float s, t;
  return BoxCoords(*this, p, s, t) && std::fabs(s) <= 1 && std::fabs(t) <= 1;
}

bool Shape2D::Overlap(const Shape2D& a, const Shape2D& b) {
  if (a.type == Circle && b.type == Circle) {
    float r = a.radius + b.radius;
    return (a.center - b.center).sqrMagnitude() <= r * r;
  }
  if (a.type == Circle) return CircleBox(a, b);
  if (b.type == Circle) return CircleBox(b, a);
  return BoxBox(a, b);
}

// ---------------------------------------------------------------- components

Collider2D::Collider2D() : _serial(++W().serials) {}
Collider2D::Collider2D(const Collider2D& o)
    : Component(o), isTrigger(o.isTrigger), offset(o.offset), _serial(++W().serials) {}

Collider2D::~Collider2D() { Physics2D::RemoveCollider(this, false); }
void Collider2D::OnEnable() { Physics2D::AddCollider(this); }
void Collider2D::OnDisable() { Physics2D::RemoveCollider(this, true); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
  for (const GameObject* g = gameObject(); g; g = g->parentObject())
    for (auto& c : g->components())
      if (auto* rb = c->As<Rigidbody2D>(); rb && rb->enabled()) return rb;
  return nullptr;
}

uint64_t Collider2D::space() const {
  auto& marks = W().ownSpaces;
  if (marks.empty()) return 0;
  for (const GameObject* g = gameObject(); g; g = g->parentObject())
    if (marks.count(Pack(g->instanceId()))) return Pack(g->instanceId());
  return 0;
}

Shape2D Collider2D::WorldShape() const {
  Shape2D s = LocalShape();
  const Transform::Affine& m = transform()->localToWorld();
  s.center = m.Apply(Vec3(s.center));
  Vec2 col0{m.a, m.b}, col1{m.c, m.d};
  if (s.type == Shape2D::Box) {
    s.halfU = col0 * s.halfU.x;
    s.halfV = col1 * s.halfV.y;
  } else {
    s.radius *= std::max(col0.magnitude(), col1.magnitude());
  }
  return s;
}

Shape2D BoxCollider2D::LocalShape() const {
  Shape2D s;
  s.type = Shape2D::Box;
  s.center = offset;
  s.halfU = {size.x * 0.5f, 0};
  s.halfV = {0, size.y * 0.5f};
  return s;
}

Shape2D CircleCollider2D::LocalShape() const {
  Shape2D s;
  s.type = Shape2D::Circle;
  s.center = offset;
  s.radius = std::fabs(radius);
  return s;
}

Rigidbody2D::~Rigidbody2D() { Physics2D::RemoveBody(this); }
void Rigidbody2D::OnEnable() { Physics2D::AddBody(this); }
void Rigidbody2D::OnDisable() { Physics2D::RemoveBody(this); }

// ---------------------------------------------------------------- world lists

template <class F>
void Physics2D::SwapRemove(std::vector<F*>& list, F* item, int32_t& slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)] != item) {
    slot = -1;
    return;
  }
  list[static_cast<size_t>(slot)] = list.back();
  list[static_cast<size_t>(slot)]->_slot = slot;
  list.pop_back();
  slot = -1;
}

void Physics2D::AddCollider(Collider2D* c) {
  auto& w = W();
  if (c->_slot >= 0) return;
  c->_slot = static_cast<int32_t>(w.colliders.size());
  w.colliders.push_back(c);
}

void Physics2D::RemoveCollider(Collider2D* c, bool notify) {
  auto& w = W();
  SwapRemove(w.colliders, c, c->_slot);
  if (c->_contacts == 0) return;
  // Take its contacts out first: the callbacks below may disable more.
  std::vector<Contact> gone;
  auto keep = std::remove_if(w.contacts.begin(), w.contacts.end(), [&](const Contact& k) {
    if (k.a != c && k.b != c) return false;
    gone.push_back(k);
    return true;
  });
  w.contacts.erase(keep, w.contacts.end());
  c->_contacts = 0;
  for (auto& k : gone) (k.a == c ? k.b : k.a)->_contacts--;
  if (!notify) return;
  for (auto& k : gone) {
    Ref<Collider2D> b(k.b);
    if (k.toldA) Notify(k.a, k.b, k.trigger, false, true);
    if (k.toldB && b) Notify(k.b, k.a, k.trigger, false, true);
  }
}

void Physics2D::AddBody(Rigidbody2D* rb) {
  auto& w = W();
  if (rb->_slot >= 0) return;
  rb->_slot = static_cast<int32_t>(w.bodies.size());
  w.bodies.push_back(rb);
}

void Physics2D::RemoveBody(Rigidbody2D* rb) { SwapRemove(W().bodies, rb, rb->_slot); }

void Physics2D::Clear() {
  auto& w = W();
  for (Collider2D* c : w.colliders) {
    c->_slot = -1;
    c->_contacts = 0;
  }
  for (Rigidbody2D* rb : w.bodies) rb->_slot = -1;
  w.colliders.clear();
  w.bodies.clear();
  w.ownSpaces.clear();
  w.contacts.clear();
  w.events.clear();
  w.nodes.clear();
}

void Physics2D::SetOwnSpace(GameObject* g, bool own) {
  if (!g) return;
  if (own)
    W().ownSpaces.insert(Pack(g->instanceId()));
  else
    W().ownSpaces.erase(Pack(g->instanceId()));
}

bool Physics2D::HasOwnSpace(const GameObject* g) { return g && W().ownSpaces.count(Pack(g->instanceId())); }

// ---------------------------------------------------------------- step

void Physics2D::Step() {
  Integrate();
  Detect();
  Deliver();
}

// Bodies move by their velocity as the engine we follow would move them;
// frozen axes stay put. Nothing else (no gravity, no response).
void Physics2D::Integrate() {
  auto& w = W();
  float dt = Time::fixedDeltaTime;
  for (size_t i = 0; i < w.bodies.size(); ++i) {
    Rigidbody2D* rb = w.bodies[i];
    if (!rb->simulated || rb->bodyType == RigidbodyType2D::Static) continue;
    Vec2 v = rb->velocity;
    if (HasFlag(rb->constraints, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
    if (HasFlag(rb->constraints, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
    Transform* t = rb->transform();
    if (v.x != 0 || v.y != 0) t->SetPosition(t->position() + Vec3(v * dt));
    if (rb->angularVelocity != 0 && !HasFlag(rb->constraints, RigidbodyConstraints2D::FreezeRotation))
      t->Rotate(rb->angularVelocity * dt);
  }
}

void Physics2D::Detect() {
  auto& w = W();
  uint32_t stamp = ++w.stamp;
  if (stamp == 0) {  // wrapped: old stamps could read as current
    w.nodes.assign(w.nodes.size(), Node{});
    stamp = w.stamp = 1;
  }
  for (Rigidbody2D* rb : w.bodies) {
    Node& n = NodeOf(rb->gameObject());
    if (n.bodyStamp != stamp) {
      n.bodyStamp = stamp;
      n.body = rb;
    }
  }
  for (auto it = w.ownSpaces.begin(); it != w.ownSpaces.end();) {
    ObjectId id{uint32_t(*it >> 32), uint32_t(*it)};
    if (auto* g = dynamic_cast<GameObject*>(ObjectRegistry::Resolve(id))) {
      NodeOf(g).spaceStamp = stamp;
      ++it;
    } else {
      it = w.ownSpaces.erase(it);
    }
  }

  w.proxies.clear();
  for (Collider2D* c : w.colliders) {
    Rigidbody2D* body = nullptr;
    uint64_t space = 0;
    bool spaceFound = w.ownSpaces.empty();
    for (Transform* t = c->transform(); t && (!body || !spaceFound); t = t->parent()) {
      GameObject* g = t->gameObject();
      Node& n = NodeOf(g);
      if (!body && n.bodyStamp == stamp) body = n.body;
      if (!spaceFound && n.spaceStamp == stamp) {
        space = Pack(g->instanceId());
        spaceFound = true;
      }
    }
    if (body && !body->simulated) continue;
    Shape2D s = c->WorldShape();
    Rect r = s.Bounds();
    w.proxies.push_back({r.x, r.x + r.width, r.y, r.y + r.height, 0, 0, 0, 0, c, body, space, c->serial(),
                         body && body->bodyType != RigidbodyType2D::Static, c->isTrigger, s});
  }

  BroadPhase();
  std::sort(w.next.begin(), w.next.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });

  // Merge with the last step: ends first, then begins, each in key order.
  w.events.clear();
  w.begins.clear();
  auto end = [&](const Contact& k) {
    k.a->_contacts--;
    k.b->_contacts--;
    w.events.push_back(Event{k.key, k.a, k.b, k.trigger, false, k.toldA, k.toldB});
  };
  auto begin = [&](const Contact& k) {
    k.a->_contacts++;
    k.b->_contacts++;
    w.begins.push_back(Event{k.key, k.a, k.b, k.trigger, true, false, false});
  };
  size_t i = 0, j = 0;
  auto& old = w.contacts;
  while (i < old.size() || j < w.next.size()) {
    if (j == w.next.size() || (i < old.size() && old[i].key < w.next[j].key)) {
      end(old[i++]);
    } else if (i == old.size() || w.next[j].key < old[i].key) {
      begin(w.next[j++]);
    } else {
      if (old[i].trigger != w.next[j].trigger) {  // isTrigger switched while touching
        end(old[i]);
        begin(w.next[j]);
      } else {
        w.next[j].toldA = old[i].toldA;
        w.next[j].toldB = old[i].toldB;
      }
      ++i;
      ++j;
    }
  }
  std::swap(w.contacts, w.next);
  w.events.insert(w.events.end(), w.begins.begin(), w.begins.end());
}

void Physics2D::Deliver() {
  auto& w = W();
  // Callbacks may disable colliders (which ends their contacts at once) but
  // never run another step, so the event list stays put while walked.
  auto events = std::move(w.events);
  w.events.clear();
  for (auto& e : events) {
    if (!e.begin) {
      Collider2D* a = e.a.get();
      Collider2D* b = e.b.get();
      if (!a || !b) continue;
      if (e.toldA) Notify(a, b, e.trigger, false, false);
      if (e.toldB && e.b && e.a) Notify(b, a, e.trigger, false, false);
      continue;
    }
    // A begin whose contact was removed meanwhile is dropped; each side is
    // marked before it is told so a removal tells exactly those sides.
    Contact* k = FindContact(e.key);
    if (!k || k->trigger != e.trigger) continue;
    k->toldA = true;
    Collider2D *a = k->a, *b = k->b;
    Notify(a, b, e.trigger, true, false);
    k = FindContact(e.key);
    if (!k || k->trigger != e.trigger) continue;
    k->toldB = true;
    Notify(b, a, e.trigger, true, false);
  }
  if (w.events.empty()) w.events = std::move(events);  // keep the capacity
}

void Physics2D::Notify(Collider2D* self, Collider2D* other, bool trigger, bool begin, bool skipLeaving) {
  GameObject* own = self->gameObject();
  Rigidbody2D* body = self->attachedRigidbody();
  GameObject* targets[2] = {own, body && body->gameObject() != own ? body->gameObject() : nullptr};
  Collision2D col{other, self, other->gameObject(), other->attachedRigidbody(), body};
  for (GameObject* g : targets) {
    if (!g || !g->activeInHierarchy() || (skipLeaving && Leaving(g))) continue;
    Ref<Collider2D> otherRef(other);
    size_t n = g->components().size();
    for (size_t i = 0; i < n && i < g->components().size(); ++i) {
      Component* c = g->components()[i].get();
      if (!c->isActiveAndEnabled()) continue;
      if (!otherRef) return;
      if (trigger) {
        if (begin)
          c->OnTriggerEnter2D(other);
        else
          c->OnTriggerExit2D(other);
      } else {
        if (begin)
          c->OnCollisionEnter2D(col);
        else
          c->OnCollisionExit2D(col);
      }
    }
  }
}

// ---------------------------------------------------------------- queries

template <class F>
void Physics2D::QueryAll(uint64_t space, F&& hit) {
  std::vector<Collider2D*> list = W().colliders;
  std::sort(list.begin(), list.end(), [](auto* x, auto* y) { return x->serial() < y->serial(); });
  for (Collider2D* c : list) {
    Rigidbody2D* rb = c->attachedRigidbody();
    if (rb && !rb->simulated) continue;
    if (c->space() != space) continue;
    hit(c);
  }
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 p, uint64_t space) {
  std::vector<Collider2D*> out;
  QueryAll(space, [&](Collider2D* c) {
    if (c->OverlapPoint(p)) out.push_back(c);
  });
  return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 p, uint64_t space) {
  auto all = OverlapPointAll(p, space);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, uint64_t space) {
  Shape2D probe;
  probe.center = center;
  probe.radius = radius;
  std::vector<Collider2D*> out;
  QueryAll(space, [&](Collider2D* c) {
    if (Shape2D::Overlap(probe, c->WorldShape())) out.push_back(c);
  });
  return out;
}

bool Physics2D::IsTouching(const Collider2D* a, const Collider2D* b) {
  return a && b && a != b && FindContact(KeyOf(a, b)) != nullptr;
}

size_t Physics2D::contactCount() { return W().contacts.size(); }

}  // namespace gk
