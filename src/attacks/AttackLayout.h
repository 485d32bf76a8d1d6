#pragma once
// Counts, spawn points and start delays of the launchers. Pure functions so
// the formations can be checked without flying anything.
#include <vector>

#include "platform/Math.h"

namespace gk::AttackLayout {

struct Spawn {
  Vec3 position;
  float delay = 0;
  float phase = 0;  // blades weave in mirror image by phase
};

inline Vec3 Side(Vec3 f) { return {-f.y, f.x, 0}; }
inline Vec3 RotateZ(Vec3 v, float degrees) {
  float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Magic balls sit on a ring turned from the clockwise side axis.
inline Vec3 MagicBallRingOffset(int i, int n, Vec3 f) {
  Vec3 r{f.y, -f.x, 0};
  float theta = static_cast<float>(i) / static_cast<float>(n) * 2 * kPi;
  return (r * std::cos(theta) + f * std::sin(theta)).normalized() * 0.25f;
}

// Stones and fire bombs; the first entry is the main one.
inline std::vector<Spawn> StoneLayout(int n, Vec3 p, Vec3 f) {
  Vec3 s = Side(f);
  if (n == 2) return {{p + s * 0.175f, 0}, {p - s * 0.175f, 0}};
  if (n <= 1) return {{p + f * 0.25f, 0}};
  std::vector<Spawn> out{
      {p + f * 0.25f, 0}, {p - f * 0.35f + s * 0.21f, 0.08f}, {p - f * 0.35f - s * 0.21f, 0.08f}};
  if (n >= 4) out.push_back({p + f * 0.4f, 0});
  if (n >= 5) out.push_back({p - f * 0.49f, 0.12f});
  return out;
}

inline int DaggerCount(int n) { return std::max(std::min(n + 2, 6), 3); }

inline std::vector<Spawn> DaggerLayout(int d, Vec3 p, Vec3 f) {
  Vec3 s = Side(f);
  if (d <= 3)
    return {{p + f * 0.25f, 0}, {p - f * 0.35f + s * 0.21f, 0.08f}, {p - f * 0.35f - s * 0.21f, 0.08f}};
  std::vector<Spawn> out{{p + f * 0.25f + s * 0.2f, 0},
                         {p + f * 0.25f - s * 0.2f, 0},
                         {p - f * 0.35f + s * 0.35f, 0.08f},
                         {p - f * 0.35f - s * 0.35f, 0.08f}};
  for (int k = 4; k < d; ++k)
    out.push_back(
        {p - f * (0.35f + 0.1f * static_cast<float>(k)), 0.08f + 0.02f * static_cast<float>(k - 3)});
  return out;
}

// Blades and hammers: n is not capped.
inline std::vector<Spawn> BladeLayout(int n, Vec3 p, Vec3 f) {
  Vec3 s = Side(f);
  if (n <= 0) return {};
  if (n == 1) return {{p, 0, 0}};
  if (n == 2) return {{p + s * 0.175f, 0, 0}, {p - s * 0.175f, 0, kPi}};
  if (n == 3)
    return {{p + f * 0.25f, 0, 0},
            {p - f * 0.35f + s * 0.21f, 0.08f, 0},
            {p - f * 0.35f - s * 0.21f, 0.08f, kPi}};
  std::vector<Spawn> out{{p + f * 0.25f + s * 0.2f, 0, 0},
                         {p + f * 0.25f - s * 0.2f, 0, kPi},
                         {p - f * 0.35f + s * 0.35f, 0.08f, 0},
                         {p - f * 0.35f - s * 0.35f, 0.08f, kPi}};
  for (int k = 4; k < n; ++k)
    out.push_back({p - f * (0.35f + 0.1f * static_cast<float>(k)), 0.08f + 0.02f * static_cast<float>(k - 3),
                   (k % 2 == 1) ? kPi : 0.0f});
  return out;
}

inline int CogCount(int n) { return std::clamp(2 * std::max(n, 1) + 4, 6, 18); }
inline int ShurikenCount(int n) { return std::min(4 * std::max(n, 1), 24); }
inline int BeeCount(int n) { return std::clamp(3 * std::max(n, 1), 3, 24); }
inline int StingCount(int n) { return std::clamp(n + 1, 2, 6); }

// Fan position of projectile i of c: k steps of `stepDeg` around f.
inline float FanStep(int i, int c) { return static_cast<float>(i) - static_cast<float>(c - 1) / 2.0f; }

inline float ArrowLateralOffset(int i, int n) {
  float denom = n == 1 ? 1.0f : static_cast<float>(n - 1);
  float l = 0.05f + 0.55f * Mathf::Clamp01(static_cast<float>(i) / denom);
  return (i % 2 == 1) ? -l : l;
}

}  // namespace gk::AttackLayout
