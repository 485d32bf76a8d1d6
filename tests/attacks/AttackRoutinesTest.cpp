#include <gtest/gtest.h>

#include "attacks/AttackLayout.h"
#include "attacks/BeeBullet.h"
#include "platform/Physics2D.h"
#include "tests/attacks/AttackFixture.h"

namespace gk::test {
namespace {

using AttackWizard = AttackTest;
using AttackInventor = AttackTest;
using AttackSamurai = AttackTest;
using Attacks = AttackTest;

float AngleDeg(Vec3 v) { return std::atan2(v.y, v.x) * kRad2Deg; }

// ------------------------------------------------------------------ Wizard

TEST_F(AttackWizard, MagicBallsRingTheLauncherAndHomeOnOneEnemy) {
  EnemyBehaviour* e = Enemy({0, 3, 0}, 1000);
  FireAt(AttackType::Wizard_MagicBall, {0, 0, 0}, 3, 10);
  Frames(16);  // three balls 0.08 s apart, the launcher gone 0.08 s after the last
  auto balls = BulletsOf(AttackType::Wizard_MagicBall);
  ASSERT_EQ(balls.size(), 3u);  // launcher gone 0.08 s after the third ball
  for (Bullet* b : balls) {
    EXPECT_FLOAT_EQ(b->speed(), 2.7f);
    EXPECT_FLOAT_EQ(b->damage(), 10);
    EXPECT_TRUE(b->transform()->Find("trail_vfx")->gameObject()->activeSelf());
  }
  Frames(240);
  EXPECT_FLOAT_EQ(e->health, 970);  // every ball hit its one target
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(AttackWizard, MagicBallRingOffsets) {
  Vec3 f{0, 1, 0};
  EXPECT_TRUE(Near(AttackLayout::MagicBallRingOffset(0, 3, f), {0.25f, 0, 0}));
  EXPECT_NEAR(AngleDeg(AttackLayout::MagicBallRingOffset(1, 3, f)), 120, 1e-3);
  EXPECT_NEAR(AngleDeg(AttackLayout::MagicBallRingOffset(2, 3, f)), -120, 1e-3);
  EXPECT_NEAR(AttackLayout::MagicBallRingOffset(2, 3, f).magnitude(), 0.25f, 1e-5);
}

TEST_F(AttackWizard, MagicBallsSpawnEightyMillisecondsApart) {
  Enemy({0, 3, 0});
  FireAt(AttackType::Wizard_MagicBall, {0, 0, 0}, 3);
  auto count = [] { return static_cast<int>(BulletsOf(AttackType::Wizard_MagicBall).size()) - 1; };
  EXPECT_EQ(count(), 1);
  Frames(4);  // 0.067 s
  EXPECT_EQ(count(), 1);
  Frames(1);  // 0.083 s
  EXPECT_EQ(count(), 2);
  Frames(5);
  EXPECT_EQ(count(), 3);
}

TEST_F(AttackWizard, BallWithoutTargetFliesOnAndExpires) {
  EnemyBehaviour* e = Enemy({0, 3, 0});
  FireAt(AttackType::Wizard_MagicBall, {0, 0, 0}, 1);
  Destroy(e->owner());
  Frames(1);
  ASSERT_EQ(LiveCount(), 2);
  Frames(205);  // 3.43 s
  EXPECT_EQ(BulletsOf(AttackType::Wizard_MagicBall).size(), 1u);
  Frames(10);
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(AttackWizard, BallRetargetsToTheNearestLiveEnemy) {
  EnemyBehaviour* first = Enemy({0, 3, 0});
  EnemyBehaviour* second = Enemy({1.5f, 1.5f, 0}, 1000, false);
  FireAt(AttackType::Wizard_MagicBall, {0, 0, 0}, 1, 10);
  first->gameObject()->SetActive(false);
  Frames(300);
  EXPECT_FLOAT_EQ(second->health, 990);
}

TEST_F(AttackWizard, StonesWithoutEnemiesArcUpAndOnlyTheMainOneBursts) {
  FireAt(AttackType::Wizard_WizStone, {0, 0, 0}, 3);
  Frames(1);
  auto stones = BulletsOf(AttackType::Wizard_WizStone);
  ASSERT_EQ(stones.size(), 3u);
  std::vector<Vec3> starts;
  for (Bullet* s : stones) starts.push_back(s->transform()->position());
  Frames(95);  // 1.4 s of flight plus the 0.08 s start delay of the rear stones
  auto landed = BulletsOf(AttackType::Wizard_WizStone);
  ASSERT_EQ(landed.size(), 1u);
  Bullet* main = landed[0];
  // Two units up plus the random landing offset, and the one drift step
  // (3 units/s straight up) the stone takes on its landing frame.
  EXPECT_LT(std::fabs(main->transform()->position().x - starts[0].x), 0.26f);
  EXPECT_NEAR(main->transform()->position().y - starts[0].y, 2.0f + 3.0f / 60, 0.16f);
  EXPECT_TRUE(main->transform()->Find("hit_vfx")->gameObject()->activeSelf());
  EXPECT_FALSE(main->transform()->Find("Bullet")->gameObject()->GetComponent<Renderer>()->enabled());
  EXPECT_FLOAT_EQ(main->speed(), 0);
  Frames(160);
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(AttackWizard, StoneBurstReachesOnePointFiveUnits) {
  EnemyBehaviour* target = Enemy({0, 3, 0}, 1000);
  FireAt(AttackType::Wizard_WizStone, {0, 0, 0}, 1, 25);
  Bullet* stone = nullptr;
  for (int i = 0; i < 120 && !stone; ++i) {
    Frames(1);
    for (Bullet* b : BulletsOf(AttackType::Wizard_WizStone))
      if (b->speed() == 0) stone = b;
  }
  ASSERT_NE(stone, nullptr);
  // Landed; the burst comes after its wait. Place enemies around the stone.
  Vec3 at = stone->transform()->position();
  target->owner()->transform()->SetPosition(at + Vec3{0, 3, 0});
  EnemyBehaviour* in = Enemy(at + Vec3{1.5f, 0, 0}, 1000, false);
  EnemyBehaviour* out = Enemy(at + Vec3{0, -1.51f, 0}, 1000, false);
  Frames(30);
  EXPECT_FLOAT_EQ(in->health, 975);
  EXPECT_FLOAT_EQ(out->health, 1000);
  EXPECT_FLOAT_EQ(target->health, 1000);
}

TEST_F(AttackWizard, DaggerVolleySizeFollowsTheCount) {
  struct Case {
    int n, daggers;
  } cases[] = {{1, 3}, {2, 4}, {10, 6}};
  for (const Case& c : cases) {
    Engine::Init();
    zone = CreateGameObject("Zone")->AddComponent<EnemyTarget>();
    Enemy({0, 4, 0});
    FireAt(AttackType::Inventor_Dagger, {0, 0, 0}, c.n);
    Frames(1);
    EXPECT_EQ(static_cast<int>(BulletsOf(AttackType::Inventor_Dagger).size()), c.daggers) << c.n;
  }
}

TEST_F(AttackWizard, DaggerAcceleratesAndTheWizardKindAlsoDrifts) {
  // Far target straight up, so both fly a straight line.
  for (AttackType kind : {AttackType::Inventor_Dagger, AttackType::Wizard_Dagger}) {
    Engine::Init();
    zone = CreateGameObject("Zone")->AddComponent<EnemyTarget>();
    Enemy({0, 40, 0});
    FireAt(kind, {0, 0, 0}, 1);
    // The lead dagger, 0.25 ahead of the launcher, has no start delay.
    Bullet* lead = nullptr;
    for (Bullet* b : BulletsOf(kind))
      if (Near(b->transform()->position(), {0, 0.25f, 0})) lead = b;
    ASSERT_NE(lead, nullptr) << AttackTypeName(kind);
    Frames(60);
    float y0 = lead->transform()->position().y;
    Frames(1);
    float speed = (lead->transform()->position().y - y0) * 60;
    float expected = kind == AttackType::Inventor_Dagger ? 6 : 6 + 3;
    EXPECT_NEAR(speed, expected, 0.1f) << AttackTypeName(kind);
  }
}

TEST_F(AttackWizard, WindPushLiftsLiveEnemiesTwoUnits) {
  EnemyBehaviour* live = Enemy({0.5f, 1, 0});
  live->moveSpeed = 1;
  EnemyBehaviour* off = Enemy({-0.5f, 1, 0});
  off->owner()->SetActive(false);
  FireAt(AttackType::Wizard_WindPush, {0, -3, 0}, 1);
  Frames(1);
  off->owner()->SetActive(true);
  Frames(120);  // halfway: smoothstep 0.5
  EXPECT_NEAR(live->owner()->transform()->position().y, 2.0f, 0.05f);
  EXPECT_FLOAT_EQ(live->owner()->transform()->position().x, 0.5f);
  Frames(122);
  EXPECT_NEAR(live->owner()->transform()->position().y, 3.0f, 0.05f);
  EXPECT_EQ(LiveCount(), 0);
  EXPECT_NEAR(off->owner()->transform()->position().y, 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(live->health, 1000);
}

// Every push reads its enemies from one table shared by all pushes, by index.
// It must keep lifting what its own handles name while enemies die (the list
// shifts under the indices), switch off, join, or lose the body they had.
TEST_F(AttackWizard, WindPushKeepsToItsOwnEnemiesAsTheFieldChanges) {
  EnemyBehaviour* anchor = Enemy({-2, 1, 0});
  EnemyBehaviour* dies = Enemy({-1, 1, 0});
  EnemyBehaviour* off = Enemy({0, 1, 0});
  EnemyBehaviour* shifted = Enemy({1, 1, 0});
  EnemyBehaviour* orphan = Enemy({2, 1, 0});
  auto at = [](EnemyBehaviour* e) { return e->owner()->transform()->position(); };
  FireAt(AttackType::Wizard_WindPush, {0, -3, 0}, 1);
  Frames(30);
  ASSERT_GT(at(anchor).y, 1.01f);

  // One dies and is freed; one joins after the rest, where the dead one's
  // successors used to be.
  Destroy(dies->owner());
  Frames(1);
  EnemyBehaviour* joined = Enemy({3, 1, 0});
  off->owner()->SetActive(false);
  const float offY = at(off).y;
  Frames(20);
  EXPECT_FLOAT_EQ(at(off).y, offY);
  EXPECT_FLOAT_EQ(at(shifted).y, at(anchor).y);
  EXPECT_FLOAT_EQ(at(shifted).x, 1);
  EXPECT_FLOAT_EQ(at(joined).y, 1);

  // Its body is freed while the enemy lives on under another object: the
  // push's handle to the body is gone, so the enemy is left where it is.
  GameObject* oldBody = orphan->owner();
  Transform* holder = CreateGameObject("Holder")->transform();
  holder->SetPosition(oldBody->transform()->position());
  orphan->transform()->SetParent(holder);
  Destroy(oldBody);
  Frames(20);
  EXPECT_TRUE(Near(orphan->transform()->position(), holder->position(), 0));

  off->owner()->SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(at(off).y, at(anchor).y);
  Frames(200);
  EXPECT_EQ(LiveCount(), 0);
  EXPECT_NEAR(at(anchor).y, 3.0f, 1e-4);
  EXPECT_FLOAT_EQ(at(shifted).y, at(anchor).y);
  EXPECT_FLOAT_EQ(at(off).y, at(anchor).y);
  EXPECT_FLOAT_EQ(at(joined).y, 1);
  EXPECT_TRUE(Near(orphan->transform()->position(), holder->position(), 0));
}

// The cogs ask which enemies are near right after the pushes have lifted
// them. Each enemy must be found where it stands now and nowhere else, also
// when something other than a push moved it or its body in between.
Routine FindEachWhereItStands(std::vector<EnemyBehaviour*> enemies, int frames, int* checked) {
  std::vector<Ref<EnemyBehaviour>> near;
  for (int f = 0; f < frames; ++f) {
    // Between the lift and the query: the enemy's own place within its body.
    Transform* own = enemies[2]->transform();
    if (f % 4 == 1) own->SetLocalPosition(own->localPosition() + Vec3{0, f % 8 == 1 ? 0.3f : -0.3f, 0});
    for (EnemyBehaviour* e : enemies) {
      const Vec3 at = e->transform()->position();
      Bullet::EnemiesNearSegment(at - Vec3{0.01f, 0, 0}, at + Vec3{0.01f, 0, 0}, 1e-6f, near);
      EXPECT_TRUE(near.size() == 1 && near[0].get() == e) << "frame " << f << " at " << at.x << ", " << at.y;
      const Vec3 below = at - Vec3{0, 0.05f, 0};
      Bullet::EnemiesNearSegment(below, below, 1e-4f, near);
      EXPECT_TRUE(near.empty()) << "frame " << f;
      ++*checked;
    }
    // Before the next lift: a body moved outright, an enemy within its body.
    Transform* body = enemies[1]->owner()->transform();
    if (f % 3 == 0) body->SetPosition(body->position() + Vec3{f % 6 == 0 ? 0.2f : -0.2f, 0, 0});
    Transform* inner = enemies[3]->transform();
    if (f % 5 == 0) inner->SetLocalPosition(inner->localPosition() + Vec3{f % 10 == 0 ? 0.2f : -0.2f, 0, 0});
    co_await WaitFrame();
  }
}

TEST_F(AttackWizard, SegmentQueriesAfterPushesFindEveryEnemyWhereItIs) {
  std::vector<EnemyBehaviour*> enemies;
  for (int i = 0; i < 6; ++i) enemies.push_back(Enemy({-2.5f + static_cast<float>(i), 1, 0}));
  // Two bodies hang under a field placed off the origin.
  Transform* field = CreateGameObject("Field")->transform();
  field->SetPosition({0.25f, -0.5f, 0});
  for (int i : {4, 5}) enemies[static_cast<size_t>(i)]->owner()->transform()->SetParent(field);
  // Two stand off their body's origin (their bob keeps only the height).
  for (int i : {0, 5}) enemies[static_cast<size_t>(i)]->transform()->SetLocalPosition({0.1f, 0.3f, 0});
  // A push, the queries, a second push, the queries again: as a frame of
  // the battle runs them.
  int checked = 0;
  FireAt(AttackType::Wizard_WindPush, {0, -3, 0}, 1);
  StartRoutine(zone, FindEachWhereItStands(enemies, 150, &checked));
  Frames(60);  // the second lifts from higher up, to other heights
  FireAt(AttackType::Wizard_WindPush, {0, -3, 0}, 1);
  StartRoutine(zone, FindEachWhereItStands(enemies, 150, &checked));
  const float y0 = enemies[0]->transform()->position().y;
  Frames(150);
  EXPECT_GT(enemies[0]->transform()->position().y, y0 + 0.5f);  // the pushes did lift them
  EXPECT_EQ(checked, (150 + 150) * 6);
}

// ---------------------------------------------------------------- Inventor

TEST_F(AttackInventor, FireBombsSideBySideAndOnlyTheFirstBursts) {
  EnemyBehaviour* e = Enemy({0, 2, 0}, 1000);
  FireAt(AttackType::Inventor_FireBomb, {0, 0, 0}, 2, 30);
  Frames(1);
  auto bombs = BulletsOf(AttackType::Inventor_FireBomb);
  ASSERT_EQ(bombs.size(), 2u);
  EXPECT_NEAR(Vec3::Distance(bombs[0]->transform()->position(), bombs[1]->transform()->position()), 0.35f,
              0.02f);
  Frames(180);
  EXPECT_FLOAT_EQ(e->health, 970);
}

TEST_F(AttackInventor, CogsFanOutOnRealTimeEvenWhilePaused) {
  Enemy({0, 4, 0});
  FireAt(AttackType::Inventor_Piercing_Cogs, {0, 0, 0}, 1);
  Time::timeScale = 0;
  std::vector<float> angles;
  for (int frame = 0; frame < 160; ++frame) {
    auto cogs = BulletsOf(AttackType::Inventor_Piercing_Cogs);
    for (size_t i = angles.size() + 1; i < cogs.size(); ++i)
      angles.push_back(AngleDeg(cogs[i]->direction()) - 90);
    Frames(1);
  }
  ASSERT_EQ(angles.size(), 6u);
  const float want[] = {-45, -27, -9, 9, 27, 45};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(angles[i], want[i], 1e-3) << i;
  // Frozen: none has moved off its spawn point.
  auto cogs = BulletsOf(AttackType::Inventor_Piercing_Cogs);
  EXPECT_TRUE(Near(
      cogs.back()->transform()->position(),
      Vec3{0, 0, 0} + AttackLayout::RotateZ({0, 1, 0}, 45) * (0.35f * 5) + Vec3{-1, 0, 0} * (0.12f * 2.5f)));
}

// The six cogs fan out at -45 ... 45 degrees from their own spawn points; only
// the two middle paths pass the enemy inside the 0.35 reach (0.29 away), the
// others at 0.84 and more. Each of those two stays in reach for several frames
// at 60 fps, and jumps past it in one step with big frames: one hit each, either way.
TEST_F(AttackInventor, EachCogHitsAnEnemyItCrossesExactlyOnce) {
  struct Case {
    const char* what;
    float frame;
  } cases[] = {{"60 fps", 1.0f / 60}, {"0.1 s frames", 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EnemyBehaviour* e = Enemy({0, 1.5f, 0}, 1000);
    FireAt(AttackType::Inventor_Piercing_Cogs, {0, 0, 0}, 1, 4);
    Frames(static_cast<int>(5.5f / c.frame), c.frame);  // the last cog leaves at 2.0 s and lives 3 s
    EXPECT_FLOAT_EQ(e->health, 1000 - 2 * 4);
    EXPECT_EQ(LiveCount(), 0);
  }
}

TEST_F(AttackInventor, DroneSwarmLeavesOnRealTimeAndStings) {
  EnemyBehaviour* e = Enemy({0, 2, 0}, 1000);
  FireAt(AttackType::Inventor_Drone, {0, 0, 0}, 1, 2);
  Time::timeScale = 0;
  Frames(30);  // 0.5 s real: all three bees out, none moved
  EXPECT_EQ(BulletsOf(AttackType::Inventor_Drone).size(), 3u);
  Time::timeScale = 1;
  Frames(1200, 1.0f / 60);
  EXPECT_FLOAT_EQ(e->health, 1000 - 3 * 2 * 2);  // 3 bees, 2 stings each
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(AttackInventor, BeeBulletStingsTheFirstEnemyItTouches) {
  EnemyBehaviour* e = Enemy({0, 1, 0}, 100);
  e->gameObject()->AddComponent<CircleCollider2D>()->isTrigger = true;
  GameObject* wall = CreateGameObject("Wall");
  wall->transform()->SetPosition({0, 0.5f, 0});
  wall->AddComponent<BoxCollider2D>()->isTrigger = true;
  GameObject* g = CreateGameObject("Bee");
  g->AddComponent<Rigidbody2D>()->SetKinematic(true);
  g->AddComponent<CircleCollider2D>()->radius = 0.1f;
  auto* bee = g->AddComponent<BeeBullet>();
  bee->Initialize({0, 2, 0}, 9, 2, e->transform());
  EXPECT_TRUE(Near(bee->direction(), {0, 1, 0}));
  Frames(60);
  EXPECT_FLOAT_EQ(e->health, 91);
  EXPECT_EQ(FindObjectOfType<BeeBullet>(), nullptr);
}

TEST_F(AttackInventor, BeeBulletExpiresOrLosesItsTarget) {
  EnemyBehaviour* e = Enemy({0, 50, 0});
  auto* a = CreateGameObject("A")->AddComponent<BeeBullet>();
  a->Initialize({0, 1, 0}, 1, 1, e->transform());
  auto* b = CreateGameObject("B")->AddComponent<BeeBullet>();
  b->Initialize({0, 1, 0}, 1, 1, nullptr);
  Frames(2);
  EXPECT_EQ(FindObjectsOfType<BeeBullet>().size(), 1u);
  Frames(180);
  EXPECT_EQ(FindObjectsOfType<BeeBullet>().size(), 0u);
}

// ----------------------------------------------------------------- Samurai

TEST_F(AttackSamurai, PairedBladesWeaveInMirrorImage) {
  EnemyBehaviour* e = Enemy({0, 4, 0}, 1000);
  FireAt(AttackType::Samurai_Blades, {0, 0, 0}, 2, 5);
  Frames(1);
  auto blades = BulletsOf(AttackType::Samurai_Blades);
  ASSERT_EQ(blades.size(), 2u);
  for (int i = 0; i < 20; ++i) {
    Vec3 a = blades[0]->transform()->position(), b = blades[1]->transform()->position();
    EXPECT_NEAR(a.x, -b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    Frames(1);
  }
  Frames(200);
  EXPECT_FLOAT_EQ(e->health, 990);
}

TEST_F(AttackSamurai, HammersSpinClockwiseAsTheyWeave) {
  Enemy({0, 4, 0});
  FireAt(AttackType::Samurai_Hammer, {0, 0, 0}, 1);
  Frames(1);
  auto blades = BulletsOf(AttackType::Samurai_Blades);
  ASSERT_EQ(blades.size(), 1u);
  Transform* body = blades[0]->transform()->Find("Bullet");
  Frames(6);
  float r = body->localRotationZ();
  EXPECT_LT(r, -20);  // -360 per 0.45 s: about -93 after 7 frames
  EXPECT_GT(r, -120);
}

TEST_F(AttackSamurai, ArrowRainFansTargetsAndStaggers) {
  EnemyBehaviour* near = Enemy({0, 2, 0}, 1000);
  EnemyBehaviour* far = Enemy({0, 4, 0}, 1000);
  FireAt(AttackType::Samurai_ArrowRain, {0, 0, 0}, 3, 1);
  auto arrows = BulletsOf(AttackType::Samurai_ArrowRain);
  ASSERT_EQ(arrows.size(), 3u);
  const float offsets[] = {0.05f, -0.325f, 0.6f};
  for (size_t i = 0; i < 3; ++i)  // f = up, side = (-1, 0)
    EXPECT_TRUE(Near(arrows[i]->transform()->position(), {-offsets[i], 0, 0})) << i;
  // The first leaves with the cast; the others 0.05 s apart.
  Frames(2);
  EXPECT_GT(arrows[0]->transform()->position().y, 0.1f);
  EXPECT_FLOAT_EQ(arrows[2]->transform()->position().y, 0);
  Frames(120);
  EXPECT_FLOAT_EQ(near->health + far->health, 1997);
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(AttackSamurai, ArrowHitsWhateverEnemyItCrosses) {
  // Arrow 1 aims at the farther enemy from x = 0.6 and crosses the nearer one first.
  EnemyBehaviour* blocker = Enemy({0.6f, 1, 0}, 1000);
  EnemyBehaviour* target = Enemy({0.6f, 3, 0}, 1000);
  FireAt(AttackType::Samurai_ArrowRain, {0, 0, 0}, 2, 5);
  Frames(120);
  EXPECT_FLOAT_EQ(blocker->health, 990);
  EXPECT_FLOAT_EQ(target->health, 1000);
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(AttackSamurai, ShurikenFanOnRealTimeAndRetarget) {
  EnemyBehaviour* a = Enemy({0, 3, 0}, 1000);
  EnemyBehaviour* b = Enemy({1, 3, 0}, 1000, false);
  FireAt(AttackType::Samurai_Shiruken_Spinning, {0, 0, 0}, 1, 3);
  Time::timeScale = 0;
  Frames(17);
  auto stars = BulletsOf(AttackType::Samurai_Shiruken_Spinning);
  ASSERT_EQ(stars.size(), 5u);  // launcher plus four, all out while paused
  const float want[] = {-27, -9, 9, 27};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(AngleDeg(stars[i + 1]->direction()) - 90, want[i], 1e-3);
  Time::timeScale = 1;
  a->gameObject()->SetActive(false);
  Frames(120);
  EXPECT_FLOAT_EQ(b->health, 988);
  EXPECT_EQ(LiveCount(), 0);
}

// ------------------------------------------------------------ all heroes

TEST_F(Attacks, AnAttackWithNothingLeftToHitLeavesNothingBehind) {
  struct Case {
    const char* what;
    AttackType type;
    int count;
    int enemyDiesAfter;  // frames after the cast; -1: the enemy stays
    int frames;          // frames after that
  } cases[] = {
      {"zero magic balls", AttackType::Wizard_MagicBall, 0, -1, 2},
      {"bees whose enemy died", AttackType::Inventor_Drone, 1, 1, 180},
      {"shuriken without enemies", AttackType::Samurai_Shiruken_Spinning, 1, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EnemyBehaviour* e = Enemy({0, 3, 0}, 1000);
    FireAt(c.type, {0, 0, 0}, c.count, 2);
    if (c.enemyDiesAfter >= 0) {
      Frames(c.enemyDiesAfter);
      Destroy(e->owner());
    }
    Frames(c.frames);
    EXPECT_EQ(LiveCount(), 0);
  }
}

}  // namespace
}  // namespace gk::test
