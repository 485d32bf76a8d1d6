/*
 * Checks the targeting, steering and hit handling that projectiles share, then the functions that
 * decide how many are spawned and where. Several tests use attack kind 12, which has no flight of
 * its own, so only the shared drift shows. Frames advances 1/60 s per frame by default, and the
 * expected distances and angles rest on that. Targets come from two sources:
 * FindClosestEnemyTransform searches the scene, while GetEnemyTargets reads the zone's list.
 */
#include <gtest/gtest.h>

#include "attacks/AttackLayout.h"
#include "tests/attacks/AttackFixture.h"

namespace gk::test {
namespace {

using ProjectileCore = AttackTest;

// Rotation 0 points along +Y and -90 along +X. The enemy 3 units away is ignored and the shot goes
// straight up; the one at 0.8 turns it, and so does the one at exactly 1, so the limit is
// inclusive.
TEST_F(ProjectileCore, FireFacesTheEnemyWithinOneUnitElseStraightUp) {
  struct Case {
    Vec3 enemy;
    float rotation;
  } cases[] = {{{3, 0, 0}, 0}, {{0.8f, 0, 0}, -90}, {{0, -1, 0}, 180}};
  for (const Case& c : cases) {
    Engine::Init();
    zone = CreateGameObject("Zone")->AddComponent<EnemyTarget>();
    Enemy(c.enemy, 1000, false);
    FireAt(static_cast<AttackType>(12), {0, 0, 0}, 1);
    Bullet* b = Bullets().at(0);
    // remainder folds the difference into -180 to 180, so equal headings a full turn apart match:
    // 270 - (-90) = 360 gives 0.
    EXPECT_NEAR(std::remainder(b->transform()->rotationZ() - c.rotation, 360.0f), 0, 1e-3) << c.enemy.x;
    EXPECT_FLOAT_EQ(b->speed(), 3.0f);
    EXPECT_EQ(b->chainCount, 1);
  }
}

// The nearest enemy from anywhere: the first in scene order of those at the
// smallest squared distance within five units, as a walk over them all
// finds it. A field with enemies sharing places, searched from a lattice
// that reaches past the field and past five units.
TEST_F(ProjectileCore, NearestEnemyFromAnywhereIsTheFirstOfTheNearest) {
  for (int i = 0; i < 48; ++i) {
    const float x = -2.5f + 0.37f * static_cast<float>(i % 12) + Random::Range(-0.05f, 0.05f);
    const float y = 0.45f * static_cast<float>(i / 12) + Random::Range(-0.05f, 0.05f);
    Enemy({x, y, 0});
    if (i % 7 == 0) Enemy({x, y, 0});  // a twin: ties go to the first
  }
  Enemy({40, 40, 0});  // far from everything
  // Pairs at one distance from the lattice points between them, one made
  // left first, the other right first.
  for (float x : {1.0f, -1.0f}) Enemy({x, 6, 0});
  for (float x : {-1.0f, 1.0f}) Enemy({x, -4, 0});
  Bullet* b = CreateGameObject("B")->AddComponent<Bullet>();
  const auto& enemies = Bullet::SceneEnemies();
  for (int gy = -60; gy <= 70; ++gy)
    for (int gx = -75; gx <= 75; ++gx) {
      // Column 0 lies exactly on x = 0, midway between the pairs at x = 1 and x = -1, so their
      // squared distances tie exactly. The other columns are shifted by 0.013 to stay off that
      // line.
      const Vec3 p{gx == 0 ? 0.0f : 0.1f * static_cast<float>(gx) + 0.013f,
                   0.1f * static_cast<float>(gy) + 0.007f, 0};
      b->transform()->SetPosition(p);
      const Vec3 at = b->transform()->position();
      Transform* expect = nullptr;
      float best = 25;
      for (const auto& r : enemies) {
        const Vec3 e = r->transform()->position();
        const float dx = e.x - at.x, dy = e.y - at.y, d2 = dx * dx + dy * dy;
        // The first candidate may lie exactly five units away (25 <= 25). After that only a
        // strictly smaller distance wins, so of two twins in one place the earlier stays.
        if (expect ? d2 < best : d2 <= best) {
          expect = r->transform();
          best = d2;
        }
      }
      ASSERT_EQ(b->FindClosestEnemyTransform(), expect) << p.x << ", " << p.y;
    }
}

TEST_F(ProjectileCore, TargetsRepeatTheNearestAndSortTheZone) {
  EnemyBehaviour* far = Enemy({0, 3, 0});
  EnemyBehaviour* near = Enemy({0, 1, 0});
  Bullet* b = CreateGameObject("B")->AddComponent<Bullet>();
  // The far enemy was added first, yet the near one leads: the call sorts the zone's own list in
  // place, as enemyList[0] shows, and repeats it, so target i is entry i % 2. Once the list is
  // cleared there are no targets, although both enemies are still in the scene.
  auto t = b->GetEnemyTargets(5, {0, 0, 0});
  ASSERT_EQ(t.size(), 5u);
  Transform* expect[] = {near->transform(), far->transform(), near->transform(), far->transform(),
                         near->transform()};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t[i].get(), expect[i]) << i;
  EXPECT_EQ(zone->enemyList[0].get(), near->transform());
  zone->enemyList.clear();
  EXPECT_TRUE(b->GetEnemyTargets(5, {0, 0, 0}).empty());
}

// Queries within one frame see enemies that moved, died or arrived since the last one.
TEST_F(ProjectileCore, NearestEnemyFollowsChangesWithinTheFrame) {
  // No frame passes between these queries, so a result remembered for the whole frame would fail
  // here.
  EnemyBehaviour* a = Enemy({0, 1, 0});
  EnemyBehaviour* b = Enemy({0, 3, 0});
  Bullet* bullet = CreateGameObject("B")->AddComponent<Bullet>();
  EXPECT_EQ(bullet->FindClosestEnemyTransform(), a->transform());
  b->transform()->SetPosition({0, 0.5f, 0});
  EXPECT_EQ(bullet->FindClosestEnemyTransform(), b->transform());
  // Through a parent as well.
  GameObject* holder = CreateGameObject("Holder");
  b->transform()->SetParent(holder->transform(), true);
  // b keeps its local y of 0.5 under the holder and now stands at 4.5, so a, at 1, is nearest
  // again.
  holder->transform()->SetPosition({0, 4, 0});
  EXPECT_EQ(bullet->FindClosestEnemyTransform(), a->transform());
  a->gameObject()->SetActive(false);
  EXPECT_EQ(bullet->FindClosestEnemyTransform(), b->transform());
  EnemyBehaviour* c = Enemy({0.2f, 0, 0});
  EXPECT_EQ(bullet->FindClosestEnemyTransform(), c->transform());
  std::vector<Ref<EnemyBehaviour>> near;
  Bullet::EnemiesNearSegment({-1, 0, 0}, {1, 0, 0}, 0.09f, near);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].get(), c);
  Destroy(c->gameObject());
  Engine::FlushDestroyQueue();
  EXPECT_EQ(bullet->FindClosestEnemyTransform(), b->transform());
  holder->transform()->SetPosition({0, 10, 0});
  EXPECT_EQ(bullet->FindClosestEnemyTransform(), nullptr);  // beyond five units
}

TEST_F(ProjectileCore, SteeringStaysInsideTheCone) {
  Bullet* b = CreateGameObject("B")->AddComponent<Bullet>();
  struct Case {
    Vec3 raw;
    float angle;  // degrees from +X of the result
  } cases[] = {
      {{1, 0, 0}, 45}, {{0, 1, 0}, 90}, {{-1, 0.2f, 0}, 135}, {{0, -1, 0}, 45}, {{0.5f, 1, 0}, 63.43f}};
  // The cone runs from 45 to 135 degrees. (-1, 0.2) points at about 169 and is brought to 135,
  // 63.43 lies inside and stays, and straight down, equally far from both edges, goes to 45.
  for (const Case& c : cases) {
    Vec3 r = b->ClampToSteerRange(c.raw);
    EXPECT_NEAR(std::atan2(r.y, r.x) * kRad2Deg, c.angle, 0.05f) << c.raw.x << "," << c.raw.y;
  }
  // An enemy straight to the right pulls the drift to 45 degrees, no further.
  Enemy({2, 0, 0});
  b->attackType = static_cast<AttackType>(12);
  b->Initialize({0, 1, 0}, 0, 0, 1);  // speed 0: it turns on the spot
  // Two seconds would allow a turn of 180 degrees; the edge of the cone is reached after half a
  // second and then held.
  Frames(120);
  EXPECT_TRUE(Near(b->direction(), {std::cos(kPi / 4), std::sin(kPi / 4), 0}));
  // 90 degrees per second: after a quarter second it has turned 22.5 degrees.
  b->Initialize({0, 1, 0}, 0, 0, 1);
  Frames(15);
  EXPECT_NEAR(std::atan2(b->direction().y, b->direction().x) * kRad2Deg, 67.5f, 0.1f);
}

TEST_F(ProjectileCore, ClosestPointOnSegment) {
  struct Case {
    Vec3 a, b, p, expect;
  } cases[] = {{{0, 0}, {2, 0}, {1, 1}, {1, 0}},
               {{0, 0}, {2, 0}, {-1, 1}, {0, 0}},
               {{0, 0}, {2, 0}, {5, -1}, {2, 0}},
               {{1, 1}, {1, 1}, {4, 4}, {1, 1}}};
  // The nearest point is clamped to the segment: (-1, 1) gives its start and (5, -1) its end. When
  // both ends coincide, that one point is returned.
  for (const Case& c : cases) EXPECT_TRUE(Near(Bullet::ClosestPointOnSegment(c.a, c.b, c.p), c.expect));
}

TEST_F(ProjectileCore, WiggleWeavesAcrossTheApproachAndAdvancesItsClock) {
  Bullet* b = CreateGameObject("B")->AddComponent<Bullet>();
  b->attackType = AttackType::Inventor_Drone;
  float clock = 0.25f;  // sin(0.25 * 1 * 2pi) = 1: full sideways push
  Time::deltaTime = 0.1f;
  // The step is 3 * 0.1 = 0.3 toward the target and 2 * 0.1 * 1 = 0.2 to the left. The sine uses
  // the clock before deltaTime is added; at 0.35 the push would be only about 0.16. deltaTime is
  // set by hand because no frame runs.
  b->MoveWithWiggle({0, 10, 0}, 2, 1, clock, 3);
  EXPECT_TRUE(Near(b->transform()->position(), {-0.2f, 0.3f, 0}));
  EXPECT_FLOAT_EQ(clock, 0.35f);
}

TEST_F(ProjectileCore, UnknownKindOnlyDrifts) {
  FireAt(static_cast<AttackType>(12), {0, 0, 0}, 3);
  Frames(60);
  ASSERT_EQ(LiveCount(), 1);
  EXPECT_NEAR(Bullets()[0]->transform()->position().y, 3.0f, 0.06f);  // 1 s at speed 3
}

TEST_F(ProjectileCore, DriftRunsBeforeTheFlightRoutineEachFrame) {
  // A cog's flight puts it on its own path after the drift has moved it; were
  // the order reversed, the drift's 5 u/s would show on top of the 6 u/s.
  Enemy({0, 4, 0});
  FireAt(AttackType::Inventor_Piercing_Cogs, {0, 0, 0}, 1);
  Frames(1);
  Bullet* cog = BulletsOf(AttackType::Inventor_Piercing_Cogs).back();
  Vec3 before = cog->transform()->position();
  Vec3 h = cog->direction();
  Frames(1);
  // The drift turned the heading first; the routine then stepped 6 u/s along it.
  Vec3 step = cog->transform()->position() - before;
  EXPECT_NEAR(Vec2(step).magnitude(), 6.0f / 60, 1e-4);
  EXPECT_GT(Vec2::Dot(cog->direction(), h), 0.99f);
  // A frame covers 6 / 60 = 0.1 units, so scaling the step by 10 gives a unit vector to compare
  // with the heading read after the frame.
  EXPECT_TRUE(Near(step * (60.0f / 6.0f), cog->direction(), 1e-3f));
}

TEST_F(ProjectileCore, HitRemovesTheBodyShowsTheBeeEffectAndDamages) {
  EnemyBehaviour* e = Enemy({0, 3, 0}, 50);
  GameObject* g = Instantiate(AttackTemplates::FireTemplate(AttackType::Inventor_Drone), Vec3{}, 0);
  Bullet* b = g->GetComponent<Bullet>();
  b->attackType = static_cast<AttackType>(12);  // keep the swarm out of it
  b->Initialize({0, 1, 0}, 7, 3, 0);
  // The damage (50 - 7 = 43) and the effect are checked at once, the missing body only after a
  // frame. The root must outlive the hit, since the effect hangs below it.
  b->OnHitEnemy(e->transform());
  EXPECT_TRUE(g->transform()->Find("inv_bee_fx")->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(e->health, 43);
  Frames(1);
  EXPECT_EQ(g->transform()->Find("Bullet"), nullptr);
}

// --------------------------------------------------------------- counts

TEST(AttackCounts, ClampsByCount) {
  struct Case {
    int n, daggers, cogs, shuriken, bees, stings;
  } cases[] = {{0, 3, 6, 4, 3, 2},    {1, 3, 6, 4, 3, 2},    {2, 4, 8, 8, 6, 3},    {3, 5, 10, 12, 9, 4},
               {5, 6, 14, 20, 15, 6}, {7, 6, 18, 24, 21, 6}, {10, 6, 18, 24, 24, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(AttackLayout::DaggerCount(c.n), c.daggers) << c.n;
    EXPECT_EQ(AttackLayout::CogCount(c.n), c.cogs) << c.n;
    EXPECT_EQ(AttackLayout::ShurikenCount(c.n), c.shuriken) << c.n;
    EXPECT_EQ(AttackLayout::BeeCount(c.n), c.bees) << c.n;
    EXPECT_EQ(AttackLayout::StingCount(c.n), c.stings) << c.n;
  }
}

// Spawns level with the origin or ahead of it start without delay; those behind wait 0.08 to 0.12.
// Stones keep the count within 1 to 5, so 0 acts as 1 and 7 as 5, while zero blades give an empty
// list. Blades mirrored left and right get opposite phases, 0 and pi.
TEST(AttackLayouts, FormationsByCount) {
  const Vec3 p{0, 0, 0}, f{0, 1, 0};  // side axis (-1, 0)
  struct Case {
    const char* what;
    std::vector<AttackLayout::Spawn> got;
    std::vector<AttackLayout::Spawn> want;
  } cases[] = {
      {"stone 1", AttackLayout::StoneLayout(1, p, f), {{{0, 0.25f}, 0}}},
      {"stone 0", AttackLayout::StoneLayout(0, p, f), {{{0, 0.25f}, 0}}},
      {"stone 2", AttackLayout::StoneLayout(2, p, f), {{{-0.175f, 0}, 0}, {{0.175f, 0}, 0}}},
      {"stone 5",
       AttackLayout::StoneLayout(7, p, f),
       {{{0, 0.25f}, 0},
        {{-0.21f, -0.35f}, 0.08f},
        {{0.21f, -0.35f}, 0.08f},
        {{0, 0.4f}, 0},
        {{0, -0.49f}, 0.12f}}},
      {"dagger 3",
       AttackLayout::DaggerLayout(3, p, f),
       {{{0, 0.25f}, 0}, {{-0.21f, -0.35f}, 0.08f}, {{0.21f, -0.35f}, 0.08f}}},
      {"dagger 6",
       AttackLayout::DaggerLayout(6, p, f),
       {{{-0.2f, 0.25f}, 0},
        {{0.2f, 0.25f}, 0},
        {{-0.35f, -0.35f}, 0.08f},
        {{0.35f, -0.35f}, 0.08f},
        {{0, -0.75f}, 0.10f},
        {{0, -0.85f}, 0.12f}}},
      {"blade 1", AttackLayout::BladeLayout(1, p, f), {{{0, 0}, 0, 0}}},
      {"blade 2", AttackLayout::BladeLayout(2, p, f), {{{-0.175f, 0}, 0, 0}, {{0.175f, 0}, 0, kPi}}},
      {"blade 3",
       AttackLayout::BladeLayout(3, p, f),
       {{{0, 0.25f}, 0, 0}, {{-0.21f, -0.35f}, 0.08f, 0}, {{0.21f, -0.35f}, 0.08f, kPi}}},
      {"blade 6",
       AttackLayout::BladeLayout(6, p, f),
       {{{-0.2f, 0.25f}, 0, 0},
        {{0.2f, 0.25f}, 0, kPi},
        {{-0.35f, -0.35f}, 0.08f, 0},
        {{0.35f, -0.35f}, 0.08f, kPi},
        {{0, -0.75f}, 0.10f, 0},
        {{0, -0.85f}, 0.12f, kPi}}},
      {"blade 0", AttackLayout::BladeLayout(0, p, f), {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < c.got.size(); ++i) {
      EXPECT_TRUE(Near(c.got[i].position, c.want[i].position)) << c.what << " #" << i;
      EXPECT_NEAR(c.got[i].delay, c.want[i].delay, 1e-5) << c.what << " #" << i;
      EXPECT_NEAR(c.got[i].phase, c.want[i].phase, 1e-5) << c.what << " #" << i;
    }
  }
}

// Even indexes go to one side and odd ones to the other, while the size grows evenly from 0.05 at
// the first arrow to 0.6 at the last: 0.05, 0.325, 0.6 for three. A single arrow keeps 0.05.
TEST(AttackLayouts, ArrowOffsetsAlternateAndFanOut) {
  struct Case {
    int i, n;
    float offset;
  } cases[] = {{0, 1, 0.05f}, {0, 3, 0.05f}, {1, 3, -0.325f}, {2, 3, 0.6f}, {5, 6, -0.6f}};
  for (const Case& c : cases) EXPECT_NEAR(AttackLayout::ArrowLateralOffset(c.i, c.n), c.offset, 1e-5) << c.i;
}

TEST(AttackLayouts, FanAnglesAroundForward) {
  auto angles = [](int c) {
    std::vector<float> out;
    for (int i = 0; i < c; ++i) out.push_back(AttackLayout::FanStep(i, c) * 18);
    return out;
  };
  // Steps count from the middle, i - (c - 1) / 2, so the first of six is -2.5 * 18 = -45. An even
  // count leaves no shot on the centre line. Halves are exact in binary, so plain equality works.
  EXPECT_EQ(angles(6), (std::vector<float>{-45, -27, -9, 9, 27, 45}));
  EXPECT_EQ(angles(4), (std::vector<float>{-27, -9, 9, 27}));
}

}  // namespace
}  // namespace gk::test
