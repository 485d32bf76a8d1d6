/*
 * Checks the shared random generator from two sides: exact pinned numbers for known seeds, and
 * bounds and spread over many draws. InitState restarts one global stream from which the other
 * calls take their numbers, so each test seeds before it draws. An extra draw, or draws in another
 * order, shifts the numbers that follow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/Random.h"

namespace gk {
namespace {

TEST(RandomTest, TheSameSeedGivesTheSameNumbers) {
  // Mixes the int, float and point draws in one sequence, so a call that used state outside the
  // seeded stream would show up. Integers below 1000 are exact as floats, so comparing the vectors
  // loses nothing.
  auto draw = [](uint64_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(static_cast<float>(Random::Range(0, 1000)));
      out.push_back(Random::Range(-5.0f, 5.0f));
      Vec2 p = Random::insideUnitCircle();
      out.push_back(p.x);
      out.push_back(p.y);
    }
    return out;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

TEST(RandomTest, NumbersDoNotDependOnThePlatform) {
  // The raw engine is the standard's mt19937_64, whose 10000th output is fixed by the standard.
  Random::InitState(5489);
  uint64_t bits = 0;
  for (int i = 0; i < 10000; ++i) bits = Random::NextBits();
  EXPECT_EQ(bits, 9981545732273789042ull);
  // Our own mappings on top, pinned: changing one changes every seeded run, so it must be a decision.
  Random::InitState(1);
  std::vector<int> ints;
  for (int i = 0; i < 8; ++i) ints.push_back(Random::Range(0, 100));
  EXPECT_EQ(ints, (std::vector<int>{28, 62, 30, 46, 84, 9, 28, 65}));
  // Reseeding before each check ties the pinned number to the start of the stream. The float
  // results agree with each other: value() is about 0.1339, and -5 + 10 * 0.1339 gives the -3.661
  // expected of Range(-5, 5).
  Random::InitState(1);
  EXPECT_EQ(Random::value(), 0x1.122deap-3f);
  Random::InitState(1);
  EXPECT_EQ(Random::Range(-5.0f, 5.0f), -0x1.d4a34ep+1f);
  Random::InitState(1);
  EXPECT_EQ(Random::insideUnitCircle(), Vec2(-0x1.8fa5cp-4f, -0x1.ea78ap-1f));
}

struct IntCase {
  int lo, hi;
  int expectMin, expectMax;  // every value in between must show up
};

TEST(RandomTest, IntRangeExcludesTheTopAndCoversTheRest) {
  const IntCase cases[] = {
      {0, 1, 0, 0},   {3, 7, 3, 6}, {-3, 0, -3, -1}, {5, 5, 5, 5},  // equal bounds give the bound
      {7, 3, 4, 7},                                                 // reversed: (hi, lo]
      {0, -2, -1, 0},
  };
  Random::InitState(7);
  for (const IntCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "Range(" << c.lo << ", " << c.hi << ")");
    std::set<int> seen;
    // No case has more than four possible results, so 400 draws leave practically no chance of
    // missing one.
    for (int i = 0; i < 400; ++i) {
      int v = Random::Range(c.lo, c.hi);
      ASSERT_GE(v, c.expectMin);
      ASSERT_LE(v, c.expectMax);
      seen.insert(v);
    }
    // The bounds were checked above, so the count alone proves full coverage: for (3, 7) it must
    // be 6 - 3 + 1 = 4.
    EXPECT_EQ(static_cast<int>(seen.size()), c.expectMax - c.expectMin + 1);
  }
}

TEST(RandomTest, IntRangeHandlesTheWholeIntSpan) {
  Random::InitState(9);
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    // The distance between these bounds is 2^32 - 1, which overflows if computed as int.
    int v = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
    int w = Random::Range(INT_MAX, INT_MIN);
    EXPECT_GT(w, INT_MIN);
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatRangeStaysInsideItsBoundsEitherWayRound) {
  Random::InitState(11);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
  float lo = 1e9f, hi = -1e9f;
  double sum = 0;
  for (int i = 0; i < 4000; ++i) {
    float v = Random::Range(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float r = Random::Range(3.0f, -2.0f);
    ASSERT_GE(r, -2.0f);
    ASSERT_LE(r, 3.0f);
    float u = Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    sum += u;
  }
  // Each end strip is 0.1 wide out of 5, so about 80 of the 4000 draws should land in it.
  EXPECT_LT(lo, -1.9f);
  EXPECT_GT(hi, 2.9f);
  EXPECT_NEAR(sum / 4000, 0.5, 0.03);
}

TEST(RandomTest, PointsInsideTheUnitCircleFillIt) {
  Random::InitState(13);
  int quadrants[4] = {};
  int outerRing = 0;
  for (int i = 0; i < 2000; ++i) {
    Vec2 p = Random::insideUnitCircle();
    ASSERT_LE(p.sqrMagnitude(), 1.0f);
    // The sign of x gives bit 0 and the sign of y bit 1, so a point left of and above the centre
    // counts in slot 2. Even filling puts about 500 points in each slot.
    quadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)]++;
    if (p.sqrMagnitude() > 0.25f) ++outerRing;  // 3/4 of the area lies outside radius 0.5
  }
  for (int q : quadrants) EXPECT_GT(q, 400);
  // Picking the radius evenly would crowd the centre and give about 0.5 here instead of 0.75.
  EXPECT_NEAR(outerRing / 2000.0, 0.75, 0.05);
}

}  // namespace
}  // namespace gk
