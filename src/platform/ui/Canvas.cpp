/*
 * Places UI roots against the screen or a camera, maps their world points to pixels and turns
 * their object trees into draw items. Enabled canvases register in one shared list; AllCanvases
 * sorts it into drawing order, and both DrawAll and the renderer hook work from that result. Draw
 * places the root first, then fixes the mapping while DrawNode recurses through the tree. Nested
 * canvases pass camera and mapping questions up to their root, so a whole tree shares one
 * projection.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Prefetch.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"

namespace gk {

namespace {

// A hook that is already set stays, so later enables cost one test.
void InstallRendererHook() {
  if (Renderer::collectCanvases) return;
  Renderer::collectCanvases = [](std::vector<Renderer::CanvasLayer>& layers) {
    for (Canvas* c : Canvas::AllCanvases()) {
      Ref<Canvas> ref(c);
      // A nested layer reports its root's order, not its own, which AllCanvases has already used
      // to rank it within the root. The lambda holds a Ref because the canvas may be gone by the
      // time the layer is drawn.
      layers.push_back({c->rootCanvas()->sortingOrder, c->eventCamera() == nullptr, [ref](DrawList& out) {
                          if (Canvas* live = ref.get()) live->Draw(out);
                        }});
    }
  };
}

// Screen-aligned box around a rect, in output pixels.
DrawClip ClipOf(const Transform& t, const Canvas& c) {
  // Taking the extremes of all four corners gives a rotated rect its enclosing box, not its tilted
  // outline.
  Vec3 w[4];
  t.GetWorldCorners(w);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const CanvasMapping map = c.Mapping();
  for (const Vec3& p : w) {
    Vec2 s = map(p);
    // Mapped y grows upwards but clips count down from the top: at height 1920, y 1900 becomes 20.
    float oy = static_cast<float>(Screen::height) - s.y;
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
    y0 = std::min(y0, oy), y1 = std::max(y1, oy);
  }
  // A zero-width push would read as a pop.
  return {x0, y0, std::max(x1 - x0, 1e-3f), std::max(y1 - y0, 1e-3f)};
}

struct Walk {
  const Canvas& canvas;
  DrawList& out;
  // Both kinds are final: one kind read per component tells them apart.
  const Component::KindTag* group = Component::KindIdOf<CanvasGroup>();
  const Component::KindTag* mask = Component::KindIdOf<RectMask>();
  const Component::KindTag* canvasKind = Component::KindIdOf<Canvas>();
};

// Scans all components before emitting, so a group or mask takes effect wherever it stands in the
// component list. alpha is a by-value copy, so a group fades its own subtree and not its siblings:
// 0.5 from above and a group of 0.5 give 0.25, or 0.5 if the group ignores its parents.
void DrawNode(const Walk& walk, const GameObject* g, float alpha) {
  if (!g->activeSelf()) return;
  bool masked = false;
  const auto& components = g->components();
  for (const auto& comp : components) {
    Component* c = comp.get();
    const Component::KindTag* kind = c->KindId();
    if (kind == walk.group) {
      if (const auto* grp = static_cast<const CanvasGroup*>(c); grp->enabled())
        alpha = grp->ignoreParentGroups ? grp->alpha : alpha * grp->alpha;
    } else if (kind == walk.mask && c->enabled()) {
      masked = true;
    } else if (kind == walk.canvasKind && c != &walk.canvas) {
      // A nested layer draws itself, in its own place.
      if (const auto* nested = static_cast<const Canvas*>(c); nested->overrideSorting && nested->enabled())
        return;
    }
  }
  // Pushed before the object's own graphics, so the mask clips those as well as the children.
  if (masked) walk.out.Add(ClipOf(*g->transform(), walk.canvas));
  for (const auto& comp : components)
    if (const Graphic* gr = comp->AsGraphic(); gr && gr->enabled()) gr->Emit(walk.canvas, alpha, walk.out);
  // Thousands of siblings (floating numbers) are a chain of cache misses:
  // child transform, its object, the object's component list, the
  // components. Each is asked for a few siblings ahead, one link per step.
  const std::vector<Transform*>& kids = g->transform()->children();
  const size_t n = kids.size();
  // Child 6, for example, has its transform requested at i = 0, its object at 2, its component
  // array at 4 and the components at 5. Each request reads through what an earlier one asked for,
  // so the distances must keep descending.
  for (size_t i = 0; i < n; ++i) {
    if (i + 6 < n) Prefetch(kids[i + 6], sizeof(Transform) / 64 + 1);
    if (i + 4 < n) Prefetch(kids[i + 4]->gameObject(), sizeof(GameObject) / 64 + 1);
    if (i + 2 < n) Prefetch(kids[i + 2]->gameObject()->components().data(), 1);
    if (i + 1 < n)
      for (const auto& comp : kids[i + 1]->gameObject()->components()) Prefetch(comp.get(), 4);
    DrawNode(walk, kids[i]->gameObject(), alpha);
  }
  // The empty clip pops the push above. Both early returns come before the push, which keeps the
  // pairs balanced.
  if (masked) walk.out.Add(DrawClip{});
}

}  // namespace

void Canvas::Awake() { SyncRoot(); }

void Canvas::OnEnable() {
  // A fresh serial on each enable puts a re-enabled canvas after others of equal sortingOrder.
  _enableSerial = _nextSerial++;
  _enabled.emplace_back(this);
  InstallRendererHook();
  SyncRoot();
}

void Canvas::OnDestroy() { Physics2D::SetOwnSpace(gameObject(), false); }

void Canvas::OnDisable() {
  std::erase_if(_enabled, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

// A camera on an inactive object counts as none, which drops the canvas back to overlay behaviour.
Camera* Canvas::eventCamera() const {
  if (const Canvas* root = rootCanvas(); root != this) return root->eventCamera();
  if (renderMode != RenderMode::Camera) return nullptr;
  Camera* cam = worldCamera.get();
  return cam && cam->gameObject()->activeInHierarchy() ? cam : nullptr;
}

// A canvas above counts even while disabled, so switching off an outer canvas does not turn the
// inner one into a root.
bool Canvas::isRootCanvas() const {
  for (GameObject* g = gameObject()->parentObject(); g; g = g->parentObject())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

const Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Does not stop at the first match: the last canvas found is the outermost.
  for (GameObject* g = gameObject()->parentObject(); g; g = g->parentObject())
    if (const Canvas* c = g->GetComponent<Canvas>()) root = c;
  return root;
}

namespace {
// The CanvasGroups from the top of the tree down to g's parent, outermost first.
std::vector<const CanvasGroup*> GroupsAbove(const GameObject* g) {
  std::vector<const CanvasGroup*> out;
  for (const GameObject* p = g->parentObject(); p; p = p->parentObject())
    if (const auto* grp = p->GetComponent<CanvasGroup>(); grp && grp->enabled()) out.push_back(grp);
  std::reverse(out.begin(), out.end());
  return out;
}
}  // namespace

// Starts at the parent because DrawNode applies the canvas's own group itself; counting it here
// would fade it twice. The outermost-first order lets an ignoring group discard what came before
// it: 0.5 then 0.8 give 0.4, or 0.8 if the second ignores its parents.
float Canvas::InheritedAlpha() const {
  float alpha = 1;
  for (const CanvasGroup* grp : GroupsAbove(gameObject()))
    alpha = grp->ignoreParentGroups ? grp->alpha : alpha * grp->alpha;
  return alpha;
}

bool Canvas::InheritedBlocked() const {
  bool blocked = false;
  for (const CanvasGroup* grp : GroupsAbove(gameObject()))
    blocked = grp->ignoreParentGroups ? !grp->blocksRaycasts : blocked || !grp->blocksRaycasts;
  return blocked;
}

// Height is fixed and width follows the aspect: a 1080 x 2400 screen gives 864 x 1920. The max
// avoids dividing by a zero height.
Vec2 Canvas::ReferenceSize() {
  const float aspect = static_cast<float>(Screen::width) / static_cast<float>(std::max(1, Screen::height));
  return {kReferenceResolution.y * aspect, kReferenceResolution.y};
}

// Each write is guarded by a comparison, so an unchanged frame leaves the transform alone. Nested
// canvases return at once and keep their own layout.
void Canvas::SyncRoot() {
  Transform* t = transform();
  if (!t || !isRootCanvas()) return;
  // Colliders on an overlay canvas touch only each other (reference pixels
  // are not world units); a camera canvas shares the world's space.
  const bool overlay = eventCamera() == nullptr;
  if (Physics2D::HasOwnSpace(gameObject()) != overlay) Physics2D::SetOwnSpace(gameObject(), overlay);
  if (!t->isRect) {
    t->isRect = true;
    t->MarkDirty();
  }
  const Vec2 size = ReferenceSize();
  if (!(t->sizeDelta() == size)) t->SetSizeDelta(size);
  if (!(t->pivot == Vec2{0.5f, 0.5f})) t->SetPivot({0.5f, 0.5f});
  Vec3 pos{size.x * 0.5f, size.y * 0.5f, 0};
  float scale = 1;
  if (Camera* cam = eventCamera()) {
    const Vec3 cp = cam->transform()->position();
    pos = {cp.x, cp.y, cp.z + planeDistance};
    // orthographicSize is half the visible height: at 9.6, 19.2 units over 1920 give 0.01 unit per
    // reference pixel.
    scale = 2 * cam->orthographicSize / kReferenceResolution.y;
  }
  // Dividing by the parent's scale cancels it: under a parent scaled by 2, a target of 1 becomes a
  // local 0.5.
  const Vec3 ps = t->parent() ? t->parent()->lossyScale() : Vec3{1, 1, 1};
  const Vec3 ls{scale / ps.x, scale / ps.y, 1};
  if (!(t->localScale() == ls)) t->SetLocalScale(ls);
  if (t->parent() && t->parent()->rotationZ() != 0) t->SetRotationZ(0);
  // The tolerance is about 1e-5 units, so float rounding does not cause a write each frame.
  if ((t->position() - pos).sqrMagnitude() > 1e-10f) t->SetPosition(pos);
}

CanvasMapping Canvas::Mapping() const {
  if (_drawing) return _drawMapping;
  if (const Canvas* root = rootCanvas(); root != this) return root->Mapping();
  CanvasMapping m;
  // The same terms as Camera::WorldToScreenPoint, so both agree to the bit.
  if (Camera* cam = eventCamera()) {
    m.camera = true;
    m.eye = cam->transform()->position();
    m.scale = cam->pixelsPerUnit();
    m.halfW = static_cast<float>(Screen::width) * 0.5f;
    m.halfH = static_cast<float>(Screen::height) * 0.5f;
  } else {
    // On a 1280 pixel high screen the scale is 2/3, so (540, 960) maps to (360, 640).
    m.scale = ScaleFactor();
  }
  return m;
}

Vec3 Canvas::ScreenToWorld(Vec2 s) const {
  if (Camera* cam = eventCamera()) {
    Vec3 w = cam->ScreenToWorldPoint({s.x, s.y, 0});
    return {w.x, w.y, transform()->position().z};
  }
  Vec2 r = s / ScaleFactor();
  return {r.x, r.y, 0};
}

float Canvas::screenPixelsPerUnit() const {
  Camera* cam = eventCamera();
  return cam ? cam->pixelsPerUnit() : ScaleFactor();
}

void Canvas::Draw(DrawList& out) {
  SyncRoot();
  // Drawing changes nothing in the scene, so the mapping holds for the walk.
  _drawMapping = Mapping();
  // Raised only after Mapping() has run; set earlier, Mapping() would hand back the previous
  // draw's value.
  _drawing = true;
  // The walk starts at this object, so a nested layer has to fetch the fade from above; a root
  // starts at 1.
  DrawNode(Walk{*this, out}, gameObject(), isRootCanvas() ? 1 : InheritedAlpha());
  _drawing = false;
}

std::vector<Canvas*> Canvas::AllCanvases() {
  std::erase_if(_enabled, [](const Ref<Canvas>& r) { return !r; });
  std::vector<Canvas*> roots, nested;
  roots.reserve(_enabled.size());
  for (auto& r : _enabled) {
    Canvas* c = r.get();
    if (!c->isActiveAndEnabled()) continue;
    if (c->isRootCanvas())
      roots.push_back(c);
    else if (c->overrideSorting)
      nested.push_back(c);
  }
  auto byOrder = [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->_enableSerial < b->_enableSerial;
  };
  std::stable_sort(roots.begin(), roots.end(), byOrder);
  if (nested.empty()) return roots;
  std::stable_sort(nested.begin(), nested.end(), byOrder);
  std::vector<Canvas*> out;
  out.reserve(roots.size() + nested.size());
  // With roots A (0) and B (1) and a layer n of order 5 under A, the result is A, n, B.
  for (Canvas* root : roots) {
    out.push_back(root);
    // A layer whose root canvas is switched off has nothing to draw into.
    for (Canvas* n : nested)
      if (n->rootCanvas() == root) out.push_back(n);
  }
  return out;
}

void Canvas::DrawAll(DrawList& out, int minOrder, int maxOrder) {
  for (Canvas* c : AllCanvases())
    if (const int order = c->rootCanvas()->sortingOrder; order >= minOrder && order <= maxOrder) c->Draw(out);
}

// Keeps overwriting the match on the way up, so the outermost enabled canvas wins.
Canvas* Canvas::Of(const GameObject* g) {
  Canvas* found = nullptr;
  for (; g; g = g->parentObject())
    if (Canvas* c = g->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

}  // namespace gk
