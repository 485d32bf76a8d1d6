#pragma once
// Tweens: eased changes of transforms and plain values, advanced in step 4 of
// the frame.
//
//   int id = Tweens::Scale(t, {1.2f, 1.2f, 1}, 0.2f).SetEase(Ease::OutBack).SetUnscaled()
//                .OnComplete([t] { Tweens::Scale(t, Vec3::one(), 0.2f); })
//                .id();
//
// - The start value is read when the tween starts, after its delay, so a
//   tween queued behind another picks up where that one left the object.
// - A tween bound to an object dies silently with it: no update, no completion.
// - Kill / KillTarget never call the completion.
// - Scaled tweens freeze at time scale 0; unscaled ones run on real time.
// - Loops: a count of passes (-1 endless). Restart jumps back to the start
//   value; Yoyo runs back and forth, so an even count ends where it began.
//   OnComplete fires once, after the last pass.
// - A tween of no duration completes when it starts; its loops are ignored.
// - Callbacks may start and kill tweens, the running one too. A tween started
//   inside a callback first advances on the next frame.
// - Nothing here allocates per tween: records are pooled and callbacks are
//   stored in place (a capture over 48 bytes does not compile).
#include <cstddef>
#include <cstdint>

#include "platform/InlineFunction.h"
#include "platform/Math.h"

namespace gk {

class GameObject;
class Transform;

enum class Ease : uint8_t {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InSine,
  OutSine,
  InOutSine,
  OutExpo,
  OutBounce,
  InBack,
  OutBack
};
// The eased fraction for t in [0, 1]; 0 at 0 and 1 at 1 for every curve.
float Evaluate(Ease ease, float t);

enum class LoopType : uint8_t { Restart, Yoyo };

inline constexpr size_t kTweenCallbackCapacity = 48;
using TweenCallback = InlineFunction<void(), kTweenCallbackCapacity>;
using TweenFloatCallback = InlineFunction<void(float), kTweenCallbackCapacity>;
using TweenColorCallback = InlineFunction<void(Color), kTweenCallbackCapacity>;

// A small value naming one tween. Setters on a tween that has ended do nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(int id) : _id(id) {}
  int id() const { return _id; }
  explicit operator bool() const { return _id != -1; }

  TweenHandle SetEase(Ease ease) const;
  // Seconds before the tween starts; only before it has started.
  TweenHandle SetDelay(float seconds) const;
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  // Runs on real time, ignoring the time scale.
  TweenHandle SetUnscaled(bool realTime = true) const;
  TweenHandle OnStart(TweenCallback fn) const;
  // Called after every advance: with the value for Value tweens, with the
  // eased fraction for every other kind.
  TweenHandle OnUpdate(TweenFloatCallback fn) const;
  TweenHandle OnComplete(TweenCallback fn) const;

 private:
  int _id = -1;  // -1: none; never the id of a live tween
};

class Tweens {
 public:
  static TweenHandle Move(Transform* t, Vec3 to, float duration);  // world position
  static TweenHandle MoveLocal(Transform* t, Vec3 to, float duration);
  static TweenHandle MoveX(Transform* t, float to, float duration);  // world
  static TweenHandle MoveY(Transform* t, float to, float duration);  // world
  static TweenHandle MoveLocalY(Transform* t, float to, float duration);
  static TweenHandle AnchoredPosition(Transform* t, Vec2 to, float duration);
  static TweenHandle Scale(Transform* t, Vec3 to, float duration);            // local scale
  static TweenHandle RotateZ(Transform* t, float toDegrees, float duration);  // local Z
  // target may be null: the tween then lives until it ends or is killed.
  static TweenHandle Value(GameObject* target, float from, float to, float duration,
                           TweenFloatCallback onUpdate);
  static TweenHandle ColorValue(GameObject* target, Color from, Color to, float duration,
                                TweenColorCallback onUpdate);
  static TweenHandle DelayedCall(GameObject* target, float delay, TweenCallback fn);

  static void Kill(int id);
  // Kills the tweens of this object, its transform included.
  static void KillTarget(const GameObject* target);
  static void KillTarget(const Transform* target);
  // True from creation until the tween ends, delay included.
  static bool IsActive(int id);
  static bool IsTweening(const GameObject* target);
  static size_t activeCount();

  // Frame step 4, and the engine reset.
  static void Update(float scaledDt, float realDt);
  // While the player holds the game: only tweens on objects for which `runs`
  // holds advance, on real time (scaled ones stand).
  static void UpdateWhilePaused(float realDt, bool (*runs)(const GameObject*));
  static void Clear();
};

}  // namespace gk
