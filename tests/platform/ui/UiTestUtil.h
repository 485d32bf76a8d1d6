#pragma once
// Scripted pointer input for UI tests, in canvas reference pixels (1080 x 1920
// at 9:16, origin bottom-left, y up). Each call queues real pointer events in
// Input and steps whole engine frames, so the event system, Update and
// routines all run as in play.
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ui/Canvas.h"

namespace gk::test {

inline constexpr float kUiFrame = 1.0f / 60.0f;

inline Vec2 RefToScreen(Vec2 refPx) { return Canvas::ReferenceToScreen(refPx); }

// Where a rect's centre shows, in reference pixels (any canvas mode).
inline Vec2 RefCenterOf(const Transform* t) {
  const Canvas* c = Canvas::Of(t->gameObject());
  const Vec3 world = t->TransformPoint(Vec3{t->rect().center()});
  const Vec2 screen = c ? c->WorldToScreen(world) : Vec2{world.x, world.y};
  return Canvas::ScreenToReference(screen);
}

inline Vec2 PointerRef() { return Canvas::ScreenToReference(Input::mousePosition()); }

inline void Press(Vec2 refPx) {
  const Vec2 s = RefToScreen(refPx);
  Input::PointerDown(s.x, s.y);
  Engine::Step(kUiFrame);
}

// Moves to refPx in `frames` equal steps, one frame each.
inline void MoveTo(Vec2 refPx, int frames = 1) {
  const Vec2 from = PointerRef();
  for (int i = 1; i <= frames; ++i) {
    const Vec2 s = RefToScreen(Vec2::Lerp(from, refPx, static_cast<float>(i) / static_cast<float>(frames)));
    Input::PointerMove(s.x, s.y);
    Engine::Step(kUiFrame);
  }
}

inline void Release() {
  const Vec2 s = Input::mousePosition();
  Input::PointerUp(s.x, s.y);
  Engine::Step(kUiFrame);
}

inline void Click(const Transform* t) {
  Press(RefCenterOf(t));
  Release();
}

inline void Drag(const Transform* from, const Transform* to, int frames = 4) {
  Press(RefCenterOf(from));
  MoveTo(RefCenterOf(to), frames);
  Release();
}

}  // namespace gk::test
