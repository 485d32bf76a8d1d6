#pragma once
// The battlefield is the XY plane: Z only orders sprites, so every heading and
// distance of the attacks ignores it.
#include "platform/Math.h"

namespace gk::AttackMath {

inline Vec3 Flat(Vec3 v) { return {v.x, v.y, 0}; }
inline Vec3 Dir(Vec3 from, Vec3 to) { return Flat(to - from).normalized(); }
inline float Dist(Vec3 a, Vec3 b) { return Flat(a - b).magnitude(); }
inline float Dist2(Vec3 a, Vec3 b) { return Flat(a - b).sqrMagnitude(); }
// Turns `from` toward `to` by at most maxRadians, keeping the length of `from`.
// A zero `from` has no heading to turn, so it takes `to` outright.
inline Vec3 RotateTowards(Vec3 from, Vec3 to, float maxRadians) {
  float len = Vec2(from).magnitude();
  if (len <= 1e-5f) return to;
  float a = std::atan2(from.y, from.x);
  float d = std::remainder(std::atan2(to.y, to.x) - a, 2 * kPi);
  d = std::clamp(d, -maxRadians, maxRadians);
  return {std::cos(a + d) * len, std::sin(a + d) * len, 0};
}

inline Vec3 Side(Vec3 f) { return {-f.y, f.x, 0}; }

inline float FaceAngle(Vec3 d) { return std::atan2(d.y, d.x) * 57.29578f - 90; }

}  // namespace gk::AttackMath
