/*
 * Maps between world units and screen pixels by scaling around the camera's position, and caches
 * the camera that main() returns.
 */
#include "platform/Camera.h"

#include "platform/Engine.h"

namespace gk {

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  Vec3 c = transform()->position();
  float ppu = pixelsPerUnit();
  // At 540 x 960 and size 5, ppu is 96: one unit right of the camera gives x = 366.
  return {(w.x - c.x) * ppu + Screen::width * 0.5f, (w.y - c.y) * ppu + Screen::height * 0.5f, w.z - c.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  Vec3 c = transform()->position();
  float ppu = pixelsPerUnit();
  return {(s.x - Screen::width * 0.5f) / ppu + c.x, (s.y - Screen::height * 0.5f) / ppu + c.y, c.z + s.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
  Vec3 s = WorldToScreenPoint(w);
  return {s.x / Screen::width, s.y / Screen::height, s.z};
}

void Camera::Awake() {
  if (!_main) _main = this;
}

void Camera::OnDestroy() {
  if (_main.get() == this) _main.reset();
}

Camera* Camera::main() {
  if (Camera* c = _main.get(); c && c->gameObject()->activeInHierarchy()) return c;
  // Replaces a cached camera that is gone or inactive; reactivating the old one does not by itself
  // restore it.
  _main = FindObjectOfType<Camera>();
  return _main.get();
}

}  // namespace gk
