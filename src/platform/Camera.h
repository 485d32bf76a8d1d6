#pragma once
// Orthographic camera. Screen points are output pixels with the origin at the
// bottom-left and y up, like Input::mousePosition.
#include "platform/Object.h"

namespace gk {

struct Screen {
  static inline int width = 540;  // logical output size in pixels
  static inline int height = 960;
  // The player asked for no hard flashes: effects that blink or flash fade softly.
  static inline bool reduceFlashes = false;
};

class Camera final : public Behaviour<Camera> {
 public:
  float orthographicSize = 5;  // half the view height in world units
  Color backgroundColor = Color::Rgb255(16, 32, 36);
  int depth = 0;
  Vec3 transparencySortAxis{0, 0, 1};

  float aspect() const { return static_cast<float>(Screen::width) / static_cast<float>(Screen::height); }
  int pixelWidth() const { return Screen::width; }
  int pixelHeight() const { return Screen::height; }
  float pixelsPerUnit() const { return static_cast<float>(Screen::height) / (2 * orthographicSize); }
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;

  void Awake() override;
  void OnDestroy() override;
  // The first live camera, like the engine we emulate's tagged main camera.
  static Camera* main();

 private:
  static inline Ref<Camera> _main;
};

}  // namespace gk
