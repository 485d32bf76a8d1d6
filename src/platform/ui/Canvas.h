#pragma once
// The root of a UI hierarchy: where its rect lives in the world, how it maps
// to the screen, and how it is drawn.
//
// Units. The canvas object's transform is a rect of the reference height
// (1920) and the screen's aspect (1080 wide at 9:16). Its world positions:
// - Overlay: reference pixels, origin bottom-left, y up. The root sits at
//   (width/2, 960) with scale 1; one reference pixel is Screen::height / 1920
//   screen pixels (the scaler matches height).
// - Camera: the camera's world units. The root sits at the camera position
//   with localScale 2 * orthographicSize / 1920, so UI objects and battlefield
//   objects share one space. The placement follows the camera every frame.
//   Without a camera the canvas behaves as an overlay one.
// Overlay canvases are a contact space of their own (Physics2D::SetOwnSpace);
// camera canvases share the world's.
//
// Drawing. Draw(list) appends the canvas's items in output pixels (origin
// top-left, y down, Screen::width x Screen::height), walking the hierarchy
// depth first: parents before children, earlier siblings first. Inactive
// objects and disabled graphics are skipped; CanvasGroup alpha multiplies
// down the tree; a RectMask brackets its subtree with a clip push/pop.
// The frame renderer asks for canvases through Renderer::collectCanvases,
// which the first enabled canvas installs; AllCanvases() gives the same
// canvases in drawing order for anyone composing a frame by hand.
//
// Nested Canvas components (a Canvas under another) are drawn inline by the
// outer canvas; their own settings are ignored, unless overrideSorting is on.
// Then the nested canvas is a layer of its own within its root: drawn (and
// hit first) after the root's own content, among the root's other such layers
// by their sortingOrder (ties by enable order), and never leaving the root's
// place among the root canvases. It maps through its root (camera, scale);
// CanvasGroups above it still fade and block it, RectMasks above it do not
// clip it. Raising one lifts its subtree over a panel of the same root.
#include <climits>
#include <vector>

#include "platform/Backend.h"
#include "platform/Camera.h"
#include "platform/Object.h"

namespace gk {

enum class RenderMode : uint8_t { Overlay, Camera };

// Canvas world space to screen pixels (bottom-left origin, y up) with the
// camera looked up once: a frame maps thousands of corners.
struct CanvasMapping {
  bool camera = false;
  Vec3 eye;         // the camera's position
  float scale = 1;  // screen pixels per world unit
  float halfW = 0, halfH = 0;
  Vec2 operator()(Vec3 w) const {
    if (camera) return {(w.x - eye.x) * scale + halfW, (w.y - eye.y) * scale + halfH};
    return Vec2{w.x, w.y} * scale;
  }
};

class Canvas final : public Behaviour<Canvas> {
 public:
  static constexpr Vec2 kReferenceResolution{1080, 1920};

  RenderMode renderMode = RenderMode::Overlay;
  Ref<Camera> worldCamera;
  int sortingOrder = 0;
  // Nested only: draw as a layer of its own (see the top of this file).
  bool overrideSorting = false;
  // Camera mode: the canvas sits this far in front of the camera along z.
  float planeDistance = 10;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override { SyncRoot(); }

  // The camera that maps this canvas to the screen; null for overlay.
  Camera* eventCamera() const;
  bool isRootCanvas() const;
  // The outermost canvas above (this one when it is a root).
  const Canvas* rootCanvas() const;
  // Draws or hit-tests as a layer of its own: a root, or a nested canvas
  // with overrideSorting.
  bool isLayer() const { return overrideSorting || isRootCanvas(); }
  // Alpha and raycast blocking that CanvasGroups above a nested layer give it.
  float InheritedAlpha() const;
  bool InheritedBlocked() const;
  // Places and sizes the root for the current screen and camera. Called every
  // frame, before each raycast and draw; cheap when nothing changed.
  void SyncRoot();

  // Canvas world space <-> screen pixels (bottom-left origin, y up).
  Vec2 WorldToScreen(Vec3 world) const { return Mapping()(world); }
  // WorldToScreen as a value; while the canvas draws, the one it draws with.
  CanvasMapping Mapping() const;
  Vec3 ScreenToWorld(Vec2 screen) const;
  // Screen pixels per world unit of this canvas.
  float screenPixelsPerUnit() const;

  void Draw(DrawList& out);

  // Enabled layers (root canvases and nested ones with overrideSorting), in
  // drawing order: roots by ascending sortingOrder, ties by the order they
  // were enabled, each followed by its nested layers in the same order.
  static std::vector<Canvas*> AllCanvases();
  // Draws every canvas whose sortingOrder lies in [minOrder, maxOrder].
  static void DrawAll(DrawList& out, int minOrder = INT_MIN, int maxOrder = INT_MAX);

  // The scaler: screen pixels per reference pixel (match height).
  static float ScaleFactor() { return static_cast<float>(Screen::height) / kReferenceResolution.y; }
  static Vec2 ScreenToReference(Vec2 screen) { return screen / ScaleFactor(); }
  static Vec2 ReferenceToScreen(Vec2 ref) { return ref * ScaleFactor(); }
  // The canvas rect size on the current screen, in reference pixels.
  static Vec2 ReferenceSize();

  // The root canvas an object is drawn by (nearest enabled root Canvas up the
  // hierarchy), or null.
  static Canvas* Of(const GameObject* g);

 private:
  static inline std::vector<Ref<Canvas>> _enabled;
  CanvasMapping _drawMapping;
  bool _drawing = false;
  uint64_t _enableSerial = 0;
  static inline uint64_t _nextSerial = 1;
};

}  // namespace gk
