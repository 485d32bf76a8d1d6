#pragma once
// Base of everything the world camera draws, and the frame builder that turns
// the scene into a draw list in output pixels.
//
// World order: sortingOrder, then farther along the camera's transparency
// sort axis first, then creation order. Camera-mode canvases join the world
// order by their sorting order (after world items of the same order);
// overlay canvases come last, by sorting order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Object.h"
#include "platform/render/Material.h"

namespace gk {

class Camera;

struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(Vec3 p) const {
    return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
           p.y <= center.y + extents.y;
  }
  bool Intersects(const Bounds& o) const {
    return std::fabs(center.x - o.center.x) <= extents.x + o.extents.x &&
           std::fabs(center.y - o.center.y) <= extents.y + o.extents.y;
  }
};

// World-to-output mapping for one frame (origin top-left, y down).
struct FrameView {
  Vec3 cameraPos;
  float pixelsPerUnit = 96;
  float width = 540, height = 960;
  Vec2 ToPixels(Vec3 world) const {
    return {(world.x - cameraPos.x) * pixelsPerUnit + width * 0.5f,
            height * 0.5f - (world.y - cameraPos.y) * pixelsPerUnit};
  }
  // A circle of this pixel radius around the centre touches the output.
  bool Overlaps(Vec2 centre, float radius) const {
    return centre.x + radius >= 0 && centre.x - radius <= width && centre.y + radius >= 0 &&
           centre.y - radius <= height;
  }
};

class Renderer : public Component {
 public:
  Renderer();
  Renderer(const Renderer& o);
  ~Renderer() override;

  int sortingOrder = 0;

  // The material shared with other renderers (a process-wide default when none).
  const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
  // Replaces the material; the renderer no longer owns an instance.
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy, made from the shared material on first access.
  Material* material();
  void SetMaterial(std::shared_ptr<Material> m);
  bool hasMaterialInstance() const { return _ownsInstance; }

  void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
  bool HasPropertyBlock() const { return !_block.isEmpty(); }

  // Tint from "_Color" (block first, then material) times `tint`.
  Color EffectiveColor(Color tint) const;
  // "_EmissionColor" (block first, then material); black when neither has it.
  Color EffectiveEmission() const;
  std::string EffectiveTexture(const std::string& fallback) const;

  // The three lookups above as one frame reads them: made again only after
  // the material, its properties or the block changed.
  struct Looks {
    Color color;        // "_Color": multiplies the tint
    Color emission;     // what EffectiveEmission() gives
    AssetPath texture;  // the block's or material's texture; empty: the renderer's own
  };
  const Looks& looks() const {
    if (_looksMaterial != _material->properties().version() || _looksBlock != _block.properties().version())
      RefreshLooks();
    return _looks;
  }

  // EffectiveTexture(own) without the copies: `own` is interned only when it
  // changed since the last call.
  const AssetPath& TextureOr(const std::string& own) const {
    const Looks& l = looks();
    return l.texture.empty() ? AssetPath::Sync(_ownTexture, own) : l.texture;
  }

  // Recorded for global illumination; drawing ignores it.
  Color emissiveGI = Color::black();

  virtual Bounds bounds() const = 0;
  // Drawn in the last built frame (not culled).
  bool isVisible() const { return _visible; }
  uint64_t creationSerial() const { return _serial; }

  // Appends this renderer's items; false when it drew nothing (culled).
  virtual bool AppendDrawItems(const FrameView& view, DrawList& out) const = 0;
  virtual Vec3 SortPosition() const;

  // ---- Frame building (static).
  static void BuildFrame(DrawList& out);
  // Sets Engine::render to build and present each frame to `backend`.
  static void Install(Backend* backend);
  static void Uninstall();
  static Backend* backend() { return _backend; }

  // Native pixel size of a sprite image: the backend's, else this source
  // (tests, tools), else 100 x 100.
  static Vec2 ImageSize(const std::string& image);
  static inline std::function<Vec2(const std::string&)> imageSizeSource;

  // Canvases, supplied by the UI toolkit: each adds one layer to the frame.
  struct CanvasLayer {
    int sortingOrder = 0;
    bool overlay = true;
    std::function<void(DrawList&)> draw;
  };
  static inline std::function<void(std::vector<CanvasLayer>&)> collectCanvases;

  static const std::vector<Renderer*>& all() { return All(); }

 private:
  std::shared_ptr<Material> _material;
  MaterialPropertyBlock _block;
  bool _ownsInstance = false;
  void RefreshLooks() const;
  mutable Looks _looks;
  mutable AssetPath _ownTexture;
  mutable uint64_t _looksMaterial = 0, _looksBlock = 0;  // versions _looks was made from; 0: never
  mutable bool _visible = false;
  uint64_t _serial = 0;
  size_t _slot = 0;
  // Never freed: renderers destroyed during static teardown still unregister.
  static std::vector<Renderer*>& All();
  static inline uint64_t _nextSerial = 1;
  static inline Backend* _backend = nullptr;
};

// Emits one sprite quad plus its additive emission pass.
void EmitSpriteQuad(const FrameView& view, DrawList& out, DrawSprite quad, Color emission);

const std::shared_ptr<Material>& DefaultSpriteMaterial();

}  // namespace gk
