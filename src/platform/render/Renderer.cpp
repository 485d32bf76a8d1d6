#include "platform/render/Renderer.h"

#include <algorithm>
#include <bit>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Prefetch.h"

namespace gk {

namespace {
DrawList gFrame;  // reused every frame to keep its capacity

// Sort keys that compare as unsigned integers the way the values compare.
uint32_t OrderKey(int order) { return static_cast<uint32_t>(order) ^ 0x80000000u; }
uint32_t DepthKey(float depth) {
  const uint32_t u = std::bit_cast<uint32_t>(depth + 0.0f);  // -0 and +0 are one depth
  return u & 0x80000000u ? ~u : u | 0x80000000u;
}
}  // namespace

const std::shared_ptr<Material>& DefaultSpriteMaterial() {
  static const std::shared_ptr<Material> kDefault = [] {
    auto m = std::make_shared<Material>();
    m->name = "Sprites-Default";
    return m;
  }();
  return kDefault;
}

std::vector<Renderer*>& Renderer::All() {
  static auto* all = new std::vector<Renderer*>();
  return *all;
}

Renderer::Renderer() : _material(DefaultSpriteMaterial()), _serial(_nextSerial++), _slot(All().size()) {
  All().push_back(this);
}

// A copy shares the original's material, even an instance: the clone makes
// its own instance on its first material() call, as each enemy must.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      sortingOrder(o.sortingOrder),
      emissiveGI(o.emissiveGI),
      _material(o._material),
      _block(o._block),
      _serial(_nextSerial++),
      _slot(All().size()) {
  All().push_back(this);
}

Renderer::~Renderer() {
  std::vector<Renderer*>& all = All();
  Renderer* last = all.back();
  all[_slot] = last;
  last->_slot = _slot;
  all.pop_back();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  _material = m ? std::move(m) : DefaultSpriteMaterial();
  _ownsInstance = false;
}

Material* Renderer::material() {
  if (!_ownsInstance) {
    auto copy = std::make_shared<Material>(*_material);
    copy->name = _material->name + " (Instance)";
    _material = std::move(copy);
    _ownsInstance = true;
  }
  return _material.get();
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  _material = m ? std::move(m) : DefaultSpriteMaterial();
  _ownsInstance = true;
}

Color Renderer::EffectiveColor(Color tint) const {
  const int id = ShaderIds::Color();
  Color c = _block.HasProperty(id) ? _block.GetColor(id) : _material->GetColor(id);
  return tint * c;
}

void Renderer::RefreshLooks() const {
  _looks.color = EffectiveColor(Color::white());  // times one: the colour itself, exactly
  _looks.emission = EffectiveEmission();
  _looks.texture = EffectiveTexture({});
  _looksMaterial = _material->properties().version();
  _looksBlock = _block.properties().version();
}

Color Renderer::EffectiveEmission() const {
  const int id = ShaderIds::EmissionColor();
  if (_block.HasProperty(id)) return _block.GetColor(id);
  if (_material->HasProperty(id)) return _material->GetColor(id);
  return Color::black();
}

std::string Renderer::EffectiveTexture(const std::string& fallback) const {
  // A block beats the material; "_MainTex" beats "_BaseMap" (the lit shader's name for it).
  static const int kBaseMap = Shader::PropertyToID("_BaseMap");
  for (int id : {ShaderIds::MainTex(), kBaseMap}) {
    std::string t = _block.properties().GetTexture(id);
    if (!t.empty()) return t;
  }
  for (int id : {ShaderIds::MainTex(), kBaseMap}) {
    std::string t = _material->GetTexture(id);
    if (!t.empty()) return t;
  }
  return fallback;
}

Vec3 Renderer::SortPosition() const { return transform()->position(); }

Vec2 Renderer::ImageSize(const std::string& image) {
  Vec2 s{};
  if (_backend) s = _backend->ImageSize(image);
  if ((s.x <= 0 || s.y <= 0) && imageSizeSource) s = imageSizeSource(image);
  if (s.x <= 0 || s.y <= 0) s = {100, 100};
  return s;
}

void EmitSpriteQuad(const FrameView&, DrawList& out, DrawSprite quad, Color emission) {
  const bool glows = (emission.r > 0 || emission.g > 0 || emission.b > 0) && emission.a > 0;
  if (!glows) {
    out.Add(std::move(quad));
    return;
  }
  DrawSprite glow = quad;
  glow.blend = BlendMode::Additive;
  glow.tint = {std::min(emission.r, 1.0f), std::min(emission.g, 1.0f), std::min(emission.b, 1.0f),
               std::clamp(emission.a, 0.0f, 1.0f) * quad.tint.a};
  out.Add(std::move(quad));
  out.Add(std::move(glow));
}

void Renderer::BuildFrame(DrawList& out) {
  out.Clear();
  std::vector<CanvasLayer> canvases;
  if (collectCanvases) collectCanvases(canvases);

  Camera* cam = Camera::main();
  std::vector<const CanvasLayer*> overlays;
  if (cam) {
    out.clearColor = cam->backgroundColor;
    const FrameView view{cam->transform()->position(), cam->pixelsPerUnit(),
                         static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    const Vec3 axis = cam->transparencySortAxis;

    // Sorted as one 64-bit key (order, then depth, farther first) and the
    // serial, which tells every renderer apart: the order is total, so this
    // is the order any correct sort gives, at a fraction of the compares.
    struct Entry {
      uint64_t key;
      uint64_t serial;
      const Renderer* renderer;
    };
    const std::vector<Renderer*>& all = All();
    std::vector<Entry> entries;
    entries.reserve(all.size());
    for (size_t i = 0, n = all.size(); i < n; ++i) {
      // A few thousand renderers, each a chain of misses (renderer, object,
      // transform): the ones a few steps ahead are fetched meanwhile.
      if (i + 8 < n) Prefetch(all[i + 8], 3);
      if (i + 4 < n)
        if (const GameObject* ahead = all[i + 4]->gameObject()) Prefetch(ahead, 2);
      if (i + 2 < n)
        if (const GameObject* ahead = all[i + 2]->gameObject()) Prefetch(ahead->transform(), 5);
      Renderer* r = all[i];
      r->_visible = false;
      GameObject* g = r->gameObject();
      if (!g || g->isTemplate() || g->isDestroyed() || !r->isActiveAndEnabled()) continue;
      Vec3 d = r->SortPosition() - view.cameraPos;
      float depth = d.x * axis.x + d.y * axis.y + d.z * axis.z;
      entries.push_back({uint64_t{OrderKey(r->sortingOrder)} << 32 | ~DepthKey(depth), r->_serial, r});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.serial < b.serial;
    });
    // Camera canvases follow the world items of their own order.
    std::vector<const CanvasLayer*> layers;
    for (const CanvasLayer& c : canvases) (c.overlay ? overlays : layers).push_back(&c);
    std::stable_sort(layers.begin(), layers.end(), [](const CanvasLayer* a, const CanvasLayer* b) {
      return a->sortingOrder < b->sortingOrder;
    });
    size_t next = 0;
    auto drawLayersBefore = [&](uint64_t key) {
      for (; next < layers.size() &&
             uint64_t{OrderKey(layers[next]->sortingOrder)} << 32 < (key & ~0xFFFFFFFFull);
           ++next)
        if (layers[next]->draw) layers[next]->draw(out);
    };
    for (size_t i = 0, n = entries.size(); i < n; ++i) {
      if (i + 4 < n) {  // sorted by depth, so scattered in memory again
        Prefetch(entries[i + 4].renderer, 3);
        Prefetch(entries[i + 4].renderer->transform(), 5);
      }
      drawLayersBefore(entries[i].key);
      const Renderer* r = entries[i].renderer;
      r->_visible = r->AppendDrawItems(view, out);
    }
    for (; next < layers.size(); ++next)
      if (layers[next]->draw) layers[next]->draw(out);
  } else {
    // Without a camera nothing in the world shows; camera canvases fall back to overlay.
    for (Renderer* r : All()) r->_visible = false;
    for (const CanvasLayer& c : canvases) overlays.push_back(&c);
  }
  std::stable_sort(overlays.begin(), overlays.end(), [](const CanvasLayer* a, const CanvasLayer* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  for (const CanvasLayer* c : overlays)
    if (c->draw) c->draw(out);
}

void Renderer::Install(Backend* backend) {
  _backend = backend;
  if (!backend) {
    Engine::render = nullptr;
    return;
  }
  Screen::width = backend->width();
  Screen::height = backend->height();
  Engine::render = [backend] {
    BuildFrame(gFrame);
    backend->PresentTaking(gFrame);
  };
}

void Renderer::Uninstall() { Install(nullptr); }

}  // namespace gk
