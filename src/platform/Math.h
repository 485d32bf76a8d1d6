/*
 * Small value types for 2D and 3D vectors, colours and rectangles, with scalar helpers beside
 * them. Operators return new values, and the compound forms are built on the plain ones. Vec2 and
 * Vec3 convert to each other implicitly, so they mix freely in expressions at the cost of z. The
 * Lerp of the vector and colour types does not limit t, while Mathf::Lerp does.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace gk {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  Vec2& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  // Vectors of length 1e-5 or less give zero instead of a division by almost nothing, so the
  // result is not always of length 1.
  Vec2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec2{};
  }
  static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
  // t is not clamped: 0 gives a, 1 gives b, and 1.5 goes half the distance beyond b.
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // The conversions are implicit both ways: a Vec2 gains z = 0 and a Vec3 silently loses its z, so
  // a round trip through Vec2 flattens a position.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr operator Vec2() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec3{};
  }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  // Steps at most maxDelta along the straight line and lands exactly on the target when it is
  // within reach. From (0,0,0) to (3,4,0) with 2.5, the distance is 5 and the result is (1.5,2,0).
  static Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
    Vec3 d = target - cur;
    float m = d.magnitude();
    // The second test keeps a nearly zero length out of the division even when maxDelta is
    // negative.
    if (m <= maxDelta || m < 1e-6f) return target;
    return cur + d / m * maxDelta;
  }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  // Maps 0..255 to 0..1 without clamping, so 510 gives 2.
  static constexpr Color Rgb255(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Scales alpha along with the colour channels; a colour halved this way is also half as opaque.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr bool operator==(const Color&) const = default;
  // There is no operator- for Color, so b - a is written as b plus a times -1.
  static Color Lerp(Color a, Color b, float t) { return a + (b + a * -1.0f) * t; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x,y = min corner
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vec2 size() const { return {width, height}; }
  // All four edges count as inside, so a point on the shared edge of two touching rects is in
  // both. A rect with negative width or height contains nothing.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

namespace Mathf {
// If lo is greater than hi, lo wins: Clamp(5, 10, 0) gives 10.
inline float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
inline int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Clamps t, so the result stays between a and b; LerpUnclamped is the one that runs past the ends.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// The signed shortest turn from a to b, within -180..180. From 350 to 10, fmod gives -340 and
// adding 360 gives 20; from 10 to 350 the result is -20. A half turn keeps the sign of b - a.
inline float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}
// Takes y before x, as std::atan2 does; the result lies in -180..180, with 90 for straight up.
inline float Atan2Deg(float y, float x) { return std::atan2(y, x) * kRad2Deg; }
}  // namespace Mathf

// Stored counts and currencies come from a file anyone can edit: adding to
// them stops at the ends of int instead of wrapping round.
inline int SaturatingAdd(int a, int b) {
  int out = 0;
  // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
  // which end was passed: the maximum plus 1 stays the maximum.
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return out;
}

}  // namespace gk
