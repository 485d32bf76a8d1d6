#include "platform/Random.h"

namespace gk {

void Random::InitState(uint64_t seed) {
  _seed = seed;
  _engine.seed(seed);
}

uint64_t Random::NextBits() { return _engine(); }

uint64_t Random::Below(uint64_t n) {
  // Rejection keeps the result unbiased; limit is the largest multiple of n.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t r;
  do r = _engine();
  while (r >= limit);
  return r % n;
}

int Random::Range(int lo, int hiExclusive) {
  if (lo == hiExclusive) return lo;
  if (lo < hiExclusive) {
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(Below(span)));
  }
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(lo) - hiExclusive);
  return static_cast<int>(lo - static_cast<int64_t>(Below(span)));
}

float Random::value() {
  // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 reaches 1.
  constexpr float kScale = 1.0f / 16777215.0f;
  return static_cast<float>(_engine() >> 40) * kScale;
}

float Random::Range(float lo, float hi) {
  // One operation per statement: a compiler may not fuse them into an FMA,
  // which would change the last bit on some CPUs.
  float span = hi - lo;
  float offset = span * value();
  float r = lo + offset;
  // Rounding must not step outside the bounds.
  float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
  return r < mn ? mn : (r > mx ? mx : r);
}

Vec2 Random::insideUnitCircle() {
  // Rejection from the square: plain arithmetic, so no libm differences.
  for (;;) {
    float x = value() * 2.0f;
    x -= 1.0f;
    float y = value() * 2.0f;
    y -= 1.0f;
    float xx = x * x;
    float yy = y * y;
    if (xx + yy <= 1.0f) return {x, y};
  }
}

}  // namespace gk
