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
  Collider2D* collider;
  Rigidbody2D* body;
  uint64_t space;
  uint32_t serial;
  bool moving;
  bool trigger;
  Shape2D shape;
};

struct Bounds {
  float minX, maxX, minY, maxY;
};

struct Box {
  Bounds b;
  uint32_t proxy;
  uint32_t cell;
};

// A uniform grid whose cells are a little larger than its largest box, each
// box in the one cell of its low corner: the low corners of two boxes that
// overlap are then at most one cell apart on each axis. Each row has an empty
// cell at both ends and an empty row lies above the top one, so every cell's
// neighbours exist.
struct Grid {
  double ox = 0, oy = 0, inv = 0;
  double cell = 0;
  uint32_t gx = 1, gy = 1;  // cells that hold boxes
  uint32_t stride = 3;      // gx and the two empty ends
  float largest = 0;
  std::vector<uint32_t> members;  // proxies, while building
  std::vector<uint32_t> start;    // per cell, into `boxes`; one more at the end
  std::vector<uint32_t> cellOf;   // per member, while building
  std::vector<Box> boxes;         // by cell
  uint32_t CellX(double x) const {
    return static_cast<uint32_t>(std::clamp((x - ox) * inv, 0.0, double(gx - 1)));
  }
  uint32_t CellY(double y) const {
    return static_cast<uint32_t>(std::clamp((y - oy) * inv, 0.0, double(gy - 1)));
  }
};

struct Contact {
  uint64_t key;   // lower serial << 32 | higher serial
  Collider2D* a;  // lower serial; alive while listed (removal purges)
  Collider2D* b;
  bool trigger;
  bool toldA = false, toldB = false;  // begin delivered to that side
};

struct Found {
  uint32_t lo, hi;  // proxies, lo < hi
  bool trigger;
};

struct Event {
  uint64_t key;
  Ref<Collider2D> a, b;
  bool trigger;
  bool begin;
  bool toldA, toldB;
};

// Per object slot: which body sits there (kept as bodies join and leave the
// world) and, stamped per step, whether it opens a space. Indexed by the
// object's registry slot so lookups never hash.
struct Node {
  uint32_t spaceStamp = 0;
  uint32_t bodies = 0;          // on this object, in the world's body list
  Rigidbody2D* body = nullptr;  // the first of them in that list
};

struct World {
  // By serial once Detect has tidied it; a collider that left is a null
  // until then, so leaving never reorders the rest.
  std::vector<Collider2D*> colliders;
  size_t holes = 0;
  uint32_t lastSerial = 0;  // highest serial appended since the last tidy
  bool unsorted = false;
  std::vector<Rigidbody2D*> bodies;
  std::unordered_set<uint64_t> ownSpaces;
  std::vector<Contact> contacts;  // sorted by key
  std::vector<Contact> next;
  std::vector<Proxy> proxies;  // by serial, so pairs come out in key order
  // Broad phase, per proxy and for the two grids (see BroadPhase).
  std::vector<Bounds> bounds;
  std::vector<float> extent;  // infinite where the box is not finite
  Grid grids[2];
  std::vector<uint32_t> big;
  std::vector<Found> found;       // touching pairs, in no order
  std::vector<uint32_t> firstOf;  // per low proxy, into `next`
  std::vector<Event> events;      // ends, then begins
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

// The body of `g` a walk of the world's body list meets first.
Rigidbody2D* FirstBodyOf(const GameObject* g) {
  for (Rigidbody2D* rb : W().bodies)
    if (rb->gameObject() == g) return rb;
  return nullptr;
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

bool Apart(const Bounds& p, const Bounds& q) {
  return q.minX > p.maxX || q.maxX < p.minX || q.minY > p.maxY || q.maxY < p.minY;
}

// Fills `g` from its members, whose low corners lie in [loX, hiX] x [loY, hiY].
// Doubles: float spans may overflow, and the margin keeps rounding from
// putting the low corners of two overlapping boxes two cells apart.
void BuildGrid(Grid& g, size_t m, const Bounds* bounds, float loX, float loY, float hiX, float hiY) {
  double cell = std::max(1.05 * g.largest, 1e-6);
  const double spanX = m ? double(hiX) - loX : 0, spanY = m ? double(hiY) - loY : 0;
  const double maxCells = 4.0 * double(m) + 16;
  const double cells = (spanX / cell + 1) * (spanY / cell + 1);
  if (cells > maxCells) cell *= std::sqrt(cells / maxCells);
  auto dim = [&](double span) { return static_cast<uint32_t>(std::min(span / cell, maxCells)) + 1; };
  g.gx = dim(spanX);
  g.gy = dim(spanY);
  while (double(g.gx) * g.gy > maxCells) {  // rounding can leave a row too many
    cell *= 1.1;
    g.gx = dim(spanX);
    g.gy = dim(spanY);
  }
  g.ox = m ? loX : 0;
  g.oy = m ? loY : 0;
  g.inv = 1 / cell;
  g.cell = cell;
  // Counted per cell, summed to each cell's end, then filled backwards so
  // each entry ends at its cell's start.
  g.stride = g.gx + 2;
  const size_t cellCount = size_t(g.stride) * (g.gy + 1);
  g.start.assign(cellCount + 1, 0);
  uint32_t* start = g.start.data();
  g.cellOf.resize(m);
  uint32_t* cellOf = g.cellOf.data();
  const uint32_t* members = g.members.data();
  for (size_t k = 0; k < m; ++k) {
    const Bounds& b = bounds[members[k]];
    cellOf[k] = g.CellY(b.minY) * g.stride + g.CellX(b.minX) + 1;
    ++start[cellOf[k]];
  }
  uint32_t sum = 0;
  for (size_t c = 0; c < cellCount; ++c) start[c] = sum += start[c];
  start[cellCount] = sum;
  g.boxes.resize(m);
  Box* boxes = g.boxes.data();
  for (size_t k = m; k-- > 0;) boxes[--start[cellOf[k]]] = {bounds[members[k]], members[k], cellOf[k]};
}

// Pairs within one grid, each once: a box meets those after it in its own
// cell, those in the next cell of its row, and the three cells above.
template <class F>
void PairsWithin(const Grid& g, F&& overlapping) {
  const uint32_t* start = g.start.data();
  const Box* boxes = g.boxes.data();
  const uint32_t m = static_cast<uint32_t>(g.boxes.size());
  uint32_t cell = ~0u, rowEnd = 0, up0 = 0, up1 = 0;
  for (uint32_t k = 0; k < m; ++k) {
    const Box& p = boxes[k];
    if (p.cell != cell) {  // the ranges hold for every box of the cell
      cell = p.cell;
      rowEnd = start[cell + 2];
      up0 = start[cell + g.stride - 1];
      up1 = start[cell + g.stride + 2];
    }
    for (uint32_t l = k + 1; l < rowEnd; ++l)
      if (!Apart(p.b, boxes[l].b)) overlapping(p.proxy, boxes[l].proxy);
    for (uint32_t l = up0; l < up1; ++l)
      if (!Apart(p.b, boxes[l].b)) overlapping(p.proxy, boxes[l].proxy);
  }
}

// The boxes of `g` overlapping `b`, for a box that is larger than the grid's
// cells.
template <class F>
void Query(const Grid& g, const Bounds& b, F&& hit) {
  if (g.boxes.empty()) return;
  const uint32_t xa = g.CellX(b.minX - g.cell), xb = g.CellX(b.maxX);
  const uint32_t ya = g.CellY(b.minY - g.cell), yb = g.CellY(b.maxY);
  const uint32_t* start = g.start.data();
  for (uint32_t y = ya; y <= yb; ++y) {
    const uint32_t* r = start + size_t(y) * g.stride + 1;
    for (uint32_t k = r[xa], k1 = r[xb + 1]; k < k1; ++k) {
      const Box& q = g.boxes[k];
      if (!Apart(b, q.b)) hit(q.proxy);
    }
  }
}

// Two grids: most colliders on the first, whose cells then fit them; the
// larger ones (up to a few times the mean) on the second, each of which also
// asks the first for the small ones it overlaps. Colliders far larger than
// the rest (zones, the fortress) or not finite are tested against all: there
// are few. Pairs whose boxes overlap go through the pair rules and the exact
// test; those that touch are put in key order by their proxies, which are by
// serial, with a counting sort by the lower one.
// The largest extent and the span of the low corners of some boxes.
struct Span {
  float largest = 0;
  float loX = INFINITY, loY = INFINITY, hiX = -INFINITY, hiY = -INFINITY;
  void Add(float e, float x, float y) {
    largest = std::max(largest, e);
    loX = std::min(loX, x);
    loY = std::min(loY, y);
    hiX = std::max(hiX, x);
    hiY = std::max(hiY, y);
  }
};

// `finite`: the span of all colliders with finite boxes, grid 0's when they
// are all on it (as they mostly are).
void BroadPhase(double sumExtent, uint32_t finiteCount, const Span& finite) {
  auto& w = W();
  const Proxy* px = w.proxies.data();
  const uint32_t n = static_cast<uint32_t>(w.proxies.size());
  const Bounds* bounds = w.bounds.data();
  const float* ext = w.extent.data();
  const double mean = finiteCount ? sumExtent / finiteCount : 0;
  const double small = 1.25 * mean, limit = 4 * mean;
  Grid& g0 = w.grids[0];
  Grid& g1 = w.grids[1];
  g0.members.resize(n);
  g1.members.resize(n);
  uint32_t *m0 = g0.members.data(), *m1 = g1.members.data();
  size_t n0 = 0, n1 = 0;
  Span s0 = finite, s1;
  w.big.clear();
  for (uint32_t i = 0; i < n; ++i) {
    const float e = ext[i];
    if (e <= small) {
      m0[n0++] = i;
    } else if (e <= limit) {
      m1[n1++] = i;
      s1.Add(e, bounds[i].minX, bounds[i].minY);
    } else {
      w.big.push_back(i);
    }
  }
  if (n0 != finiteCount) {  // some finite ones are on grid 1 or tested against all
    s0 = Span{};
    for (size_t k = 0; k < n0; ++k) s0.Add(ext[m0[k]], bounds[m0[k]].minX, bounds[m0[k]].minY);
  }
  g0.largest = s0.largest;
  g1.largest = s1.largest;
  BuildGrid(g0, n0, bounds, s0.loX, s0.loY, s0.hiX, s0.hiY);
  BuildGrid(g1, n1, bounds, s1.loX, s1.loY, s1.hiX, s1.hiY);

  auto& found = w.found;
  found.clear();
  auto touching = [&](uint32_t i, uint32_t j) {
    const uint32_t lo = std::min(i, j), hi = std::max(i, j);
    const Proxy& p = px[lo];
    const Proxy& q = px[hi];
    if (!p.moving && !q.moving) return;
    if (p.body && p.body == q.body) return;
    if (p.space != q.space) return;
    if (!Shape2D::Overlap(p.shape, q.shape)) return;
    found.push_back({lo, hi, p.trigger || q.trigger});
  };
  PairsWithin(g0, touching);
  PairsWithin(g1, touching);
  for (const Box& b : g1.boxes) Query(g0, b.b, [&](uint32_t j) { touching(b.proxy, j); });
  for (const uint32_t i : w.big) {
    const Bounds b = bounds[i];
    for (uint32_t j = 0; j < n; ++j) {
      if (j == i || (!(ext[j] <= limit) && j < i)) continue;  // a big pair once
      if (!Apart(b, bounds[j])) touching(i, j);
    }
  }

  // By the lower proxy (a counting sort), then by the higher within each run
  // of one lower proxy that is not in order already: key order.
  const size_t count = found.size();
  w.next.resize(count);
  Contact* next = w.next.data();
  w.firstOf.assign(n + 1, 0);
  uint32_t* first = w.firstOf.data();
  for (const Found& f : found) ++first[f.lo + 1];
  for (uint32_t i = 0; i < n; ++i) first[i + 1] += first[i];
  for (const Found& f : found) {
    const Proxy& p = px[f.lo];
    const Proxy& q = px[f.hi];
    next[first[f.lo]++] = {(uint64_t(p.serial) << 32) | q.serial, p.collider, q.collider, f.trigger};
  }
  auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
  size_t run = 0;
  bool inOrder = true;
  uint64_t last = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint64_t key = next[k].key;
    if ((key ^ last) >> 32) {  // another lower collider
      if (!inOrder) std::sort(next + run, next + k, byKey);
      run = k;
      inOrder = true;
    } else if (key < last) {
      inOrder = false;
    }
    last = key;
  }
  if (!inOrder) std::sort(next + run, next + count, byKey);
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
    : Component(o), isTrigger(o.isTrigger), offset(o.offset), _kind(o._kind), _serial(++W().serials) {}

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

namespace {
// A box of half sizes `half` or a circle of `radius` at `off`, placed by m.
// WorldShape and the step both build shapes here, so every float agrees.
[[gnu::always_inline]] inline void PlaceShape(Shape2D& s, const Transform::Affine& m, Vec2 off,
                                              Shape2D::Type type, Vec2 half, float radius) {
  s.type = type;
  s.center = {m.a * off.x + m.c * off.y + m.tx, m.b * off.x + m.d * off.y + m.ty};
  if (type == Shape2D::Box) {
    s.halfU = {m.a * half.x, m.b * half.x};
    s.halfV = {m.c * half.y, m.d * half.y};
    s.radius = 0;
  } else {
    s.halfU = s.halfV = {};
    s.radius = radius * std::max(Vec2{m.a, m.b}.magnitude(), Vec2{m.c, m.d}.magnitude());
  }
}
}  // namespace

Shape2D Collider2D::WorldShape() const {
  const Shape2D l = LocalShape();
  Shape2D s;
  PlaceShape(s, transform()->localToWorld(), l.center, l.type, {l.halfU.x, l.halfV.y}, l.radius);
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

void Physics2D::AddCollider(Collider2D* c) {
  auto& w = W();
  if (c->_slot >= 0) return;
  c->_slot = static_cast<int32_t>(w.colliders.size());
  w.colliders.push_back(c);
  if (c->_serial < w.lastSerial) w.unsorted = true;  // re-enabled: an old serial
  w.lastSerial = std::max(w.lastSerial, c->_serial);
}

void Physics2D::TidyColliders() {
  auto& w = W();
  auto& list = w.colliders;
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  if (w.unsorted)
    std::sort(list.begin(), list.end(),
              [](const Collider2D* x, const Collider2D* y) { return x->_serial < y->_serial; });
  for (size_t i = 0; i < list.size(); ++i) list[i]->_slot = static_cast<int32_t>(i);
  w.holes = 0;
  w.unsorted = false;
  w.lastSerial = list.empty() ? 0 : list.back()->_serial;
}

void Physics2D::RemoveCollider(Collider2D* c, bool notify) {
  auto& w = W();
  if (c->_slot >= 0 && static_cast<size_t>(c->_slot) < w.colliders.size() &&
      w.colliders[size_t(c->_slot)] == c) {
    w.colliders[size_t(c->_slot)] = nullptr;
    ++w.holes;
  }
  c->_slot = -1;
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
  Node& n = NodeOf(rb->gameObject());
  if (n.bodies++ == 0) n.body = rb;  // else one before it stays first
}

// The last body fills the gap, which may make it the first of its object's.
void Physics2D::RemoveBody(Rigidbody2D* rb) {
  auto& list = W().bodies;
  const auto slot = static_cast<size_t>(rb->_slot);
  if (rb->_slot < 0 || slot >= list.size() || list[slot] != rb) {
    rb->_slot = -1;
    return;
  }
  Rigidbody2D* moved = list.back();
  list[slot] = moved;
  moved->_slot = static_cast<int32_t>(slot);
  list.pop_back();
  rb->_slot = -1;
  Node& n = NodeOf(rb->gameObject());
  if (--n.bodies == 0)
    n.body = nullptr;
  else if (n.body == rb)
    n.body = FirstBodyOf(rb->gameObject());
  if (moved == rb) return;
  Node& m = NodeOf(moved->gameObject());
  if (m.bodies > 1) m.body = FirstBodyOf(moved->gameObject());
}

void Physics2D::Clear() {
  auto& w = W();
  for (Collider2D* c : w.colliders) {
    if (!c) continue;
    c->_slot = -1;
    c->_contacts = 0;
  }
  for (Rigidbody2D* rb : w.bodies) rb->_slot = -1;
  w.colliders.clear();
  w.holes = 0;
  w.lastSerial = 0;
  w.unsorted = false;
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
  const float dt = Time::fixedDeltaTime;
  // Moving transforms calls nothing back, so the list stays put.
  Rigidbody2D* const* bodies = w.bodies.data();
  const size_t count = w.bodies.size();
  for (size_t i = 0; i < count; ++i) {
    Rigidbody2D* rb = bodies[i];
    if (!rb->simulated || rb->bodyType == RigidbodyType2D::Static) continue;
    Vec2 v = rb->velocity;
    const RigidbodyConstraints2D frozen = rb->constraints;
    if (HasFlag(frozen, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
    if (HasFlag(frozen, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
    Transform* t = rb->transform();
    if (v.x != 0 || v.y != 0) t->SetPosition(t->position() + Vec3(v * dt));
    const float spin = rb->angularVelocity;
    if (spin != 0 && !HasFlag(frozen, RigidbodyConstraints2D::FreezeRotation)) t->Rotate(spin * dt);
  }
}

void Physics2D::Detect() {
  auto& w = W();
  uint32_t stamp = ++w.stamp;
  if (stamp == 0) {  // wrapped: old stamps could read as current
    for (Node& n : w.nodes) n.spaceStamp = 0;
    stamp = w.stamp = 1;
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

  if (w.holes || w.unsorted) TidyColliders();
  // Sized for all and cut to those taking part: written through pointers.
  const size_t most = w.colliders.size();
  w.proxies.resize(most);
  w.bounds.resize(most);
  w.extent.resize(most);
  Proxy* proxy = w.proxies.data();
  Bounds* bounds = w.bounds.data();
  float* ext = w.extent.data();
  double sumExtent = 0;
  uint32_t finiteCount = 0;
  Span finite;
  size_t count = 0;
  const Node* nodes = w.nodes.data();
  const size_t nodeCount = w.nodes.size();
  const bool anySpace = !w.ownSpaces.empty();
  for (Collider2D* c : w.colliders) {
    Rigidbody2D* body = nullptr;
    uint64_t space = 0;
    bool spaceFound = !anySpace;
    for (Transform* t = c->transform(); t && (!body || !spaceFound); t = t->parent()) {
      GameObject* g = t->gameObject();
      const uint32_t slot = g->instanceId().index;
      if (slot >= nodeCount) continue;  // never marked
      const Node& n = nodes[slot];
      if (!body) body = n.body;
      if (!spaceFound && n.spaceStamp == stamp) {
        space = Pack(g->instanceId());
        spaceFound = true;
      }
    }
    if (body && !body->simulated) continue;
    // Bounds by the same sums as Shape2D::Bounds.
    const Transform::Affine& m = c->transform()->localToWorld();
    const Vec2 off = c->offset;
    const size_t i = count++;
    Proxy& p = proxy[i];
    p.collider = c;
    p.body = body;
    p.space = space;
    p.serial = c->_serial;
    p.moving = body && body->bodyType != RigidbodyType2D::Static;
    p.trigger = c->isTrigger;
    Shape2D& s = p.shape;
    float ex, ey;
    if (c->_kind == Shape2D::Box) {
      const Vec2 size = static_cast<const BoxCollider2D*>(c)->size;
      PlaceShape(s, m, off, Shape2D::Box, {size.x * 0.5f, size.y * 0.5f}, 0);
      ex = std::fabs(s.halfU.x) + std::fabs(s.halfV.x);
      ey = std::fabs(s.halfU.y) + std::fabs(s.halfV.y);
    } else {
      PlaceShape(s, m, off, Shape2D::Circle, {}, std::fabs(static_cast<const CircleCollider2D*>(c)->radius));
      ex = ey = s.radius;
    }
    const Vec2 center = s.center;
    const float minX = center.x - ex, maxX = minX + 2 * ex;
    const float minY = center.y - ey, maxY = minY + 2 * ey;
    bounds[i] = {minX, maxX, minY, maxY};
    // Not finite (or so large the sums overflow): off the grids, tested against all.
    const float e = std::max(maxX - minX, maxY - minY);
    if (std::isfinite(minX + maxX + minY + maxY) && std::isfinite(e)) {
      ext[i] = e;
      sumExtent += e;
      ++finiteCount;
      finite.Add(e, minX, minY);
    } else {
      ext[i] = INFINITY;
    }
  }
  w.proxies.resize(count);

  BroadPhase(sumExtent, finiteCount, finite);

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
  // Trigger callbacks take only the other collider.
  Collision2D col{other, self, other->gameObject(), trigger ? nullptr : other->attachedRigidbody(), body};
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
  std::vector<Collider2D*> list;
  for (Collider2D* c : W().colliders)
    if (c) list.push_back(c);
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
