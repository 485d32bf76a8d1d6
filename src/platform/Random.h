#pragma once
// The one seeded random engine of the game. Every mapping from raw bits to a
// number is our own (the standard distributions differ between libraries), so
// a seed gives the same numbers on every platform.
#include <cstdint>
#include <random>

#include "platform/Math.h"

namespace gk {

class Random {
 public:
  static void InitState(uint64_t seed);
  static uint64_t seed() { return _seed; }

  // lo <= result < hiExclusive. Equal bounds give the bound; hi < lo gives a
  // value in (hi, lo], mirroring the range the other way round.
  static int Range(int lo, int hiExclusive);
  // Inclusive at both ends; hi < lo gives a value in [hi, lo].
  static float Range(float lo, float hi);
  static float value();  // [0, 1], both ends reachable
  static Vec2 insideUnitCircle();

  static uint64_t NextBits();  // raw 64 bits, for hashing and tests

 private:
  static uint64_t Below(uint64_t n);  // uniform in [0, n), n > 0
  static inline uint64_t _seed = 0x6772696b65657031ull;
  static inline std::mt19937_64 _engine{0x6772696b65657031ull};
};

}  // namespace gk
