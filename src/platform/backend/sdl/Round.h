#pragma once
// Rounding without the library call, for the many coordinates and colours
// a frame's drawing converts.
#include <cmath>

namespace gk::sdl {

// std::lround for the values drawing meets, without the library call (a few
// per text and sprite add up): a float plus a half is exact in double, so
// truncating it rounds halves away from zero just the same.
inline long RoundToLong(float v) {
  const double d = v;
  if (!(std::fabs(d) < 1e15)) return std::lround(v);  // huge or not a number
  return static_cast<long>(d < 0 ? d - 0.5 : d + 0.5);
}
// std::round the same way; the sign is kept, so -0.3 still gives -0.
inline float RoundFloat(float v) {
  if (!(std::fabs(v) < 8388608.0f)) return std::round(v);  // 2^23: already whole, or not a number
  return std::copysign(static_cast<float>(RoundToLong(v)), v);
}

}  // namespace gk::sdl
