/*
 * Steps a real battle frame by frame and checks what an enemy does to the fortress, the kill count
 * and the run gold. The usual path is a level description, a start, and a helper that waits for
 * the spawn and hands back the enemy together with the game manager. From there a test changes the
 * enemy directly, lets game time pass and reads the result from the manager, the settings or the
 * screen. The last tests use the same fixture for the zone that lists enemies and for the sound
 * manager.
 */
#include <gtest/gtest.h>

#include <utility>

#include "audio/SoundManager.h"
#include "enemies/DamageText.h"
#include "enemies/EnemyTarget.h"
#include "platform/Log.h"
#include "tests/battle/BattleFixture.h"

namespace gk::test {
namespace {

using EnemyBehaviourTest = BattleTest;

// One enemy of 100 health, spawned and standing in the weapon phase.
EnemyBehaviour* OneEnemy(BattleTest& t, GameManager*& gm) {
  (void)t;
  // Call this after Start(), since the manager is read from its static instance. The result is
  // null when nothing has spawned within the six frames, so callers that use the enemy assert on
  // it first.
  gm = GameManager::Instance.get();
  Engine::StepFrames(6);
  auto list = FindObjectsOfType<EnemyBehaviour>();
  return list.empty() ? nullptr : list.front();
}

TEST_F(EnemyBehaviourTest, SwingsHitTheFortressAfterTheSwingAndThenEveryNinetyHundredths) {
  Level({{{Kind("A", 100), 1}}});
  Start();
  GameManager* gm = nullptr;
  EnemyBehaviour* e = OneEnemy(*this, gm);
  ASSERT_NE(e, nullptr);
  // Walk it into the fortress line; it stops there and swings.
  e->owner()->transform()->SetPosition({0, 0.1f, e->owner()->transform()->position().z});
  int framesToContact = 0;
  // The cap of ten frames turns a missed contact into a failed assertion instead of an endless
  // loop.
  while (!e->isAttacking() && framesToContact < 10) {
    Frames(1);
    ++framesToContact;
  }
  ASSERT_TRUE(e->isAttacking());
  // Waits end on frame boundaries, so each lands up to a few frames late.
  Seconds(0.36f);
  // Damage comes partway through a swing, not on contact: the first 10 points go between 0.36 s
  // and 0.50 s. The second loss falls between 1.30 s and 1.50 s, which fits a repeat of 0.90 s,
  // and the third is in by 2.45 s.
  EXPECT_EQ(gm->health, 100);
  Seconds(0.14f);  // 0.50 s after contact
  EXPECT_EQ(gm->health, 90);
  Seconds(0.8f);  // 1.30 s
  EXPECT_EQ(gm->health, 90);
  Seconds(0.2f);  // 1.50 s
  EXPECT_EQ(gm->health, 80);
  // The weapon phase stops walking, not swinging.
  float y = e->owner()->transform()->position().y;
  Seconds(0.95f);
  EXPECT_EQ(gm->health, 70);
  EXPECT_FLOAT_EQ(e->owner()->transform()->position().y, y);
}

TEST_F(EnemyBehaviourTest, ContactEndingMidSwingDealsNoDamage) {
  Level({{{Kind("A", 100), 1}}});
  Start();
  GameManager* gm = nullptr;
  EnemyBehaviour* e = OneEnemy(*this, gm);
  ASSERT_NE(e, nullptr);
  // The attack is started by hand, so no contact is needed. It stops at 0.2 s, before the moment a
  // swing deals its damage, and the second that follows is long enough for a hit left running to
  // show.
  e->StartAttack();
  Seconds(0.2f);
  e->StopAttack();
  Seconds(1);
  EXPECT_EQ(gm->health, 100);
  EXPECT_FALSE(e->isAttacking());
  // Stopping also has to undo the tilt of the swing, which sits on the enemy's own transform and
  // not on the owner's, the one that walks.
  EXPECT_FLOAT_EQ(e->transform()->localRotationZ(), 0);
}

TEST_F(EnemyBehaviourTest, WalksDownOnlyWhileTheWeaponPhaseIsClosed) {
  Level({{{Kind("A", 100), 1}}});
  Start();
  GameManager* gm = nullptr;
  EnemyBehaviour* e = OneEnemy(*this, gm);
  ASSERT_NE(e, nullptr);
  Transform* body = e->owner()->transform();
  // Both coordinates are kept: y shows whether it walks, and x shows that it walks straight down.
  float x = body->position().x, y = body->position().y;
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(body->position().y, y);
  Fight();
  Seconds(0.5f);
  EXPECT_NEAR(body->position().y, y - 1.0f, 0.05f);  // speed 2 for half a second
  EXPECT_FLOAT_EQ(body->position().x, x);
}

TEST_F(EnemyBehaviourTest, LethalHitsKillOnceAndCoinsAddRunGold) {
  Level({{{Kind("A", 10), 1}, {Kind("B", 100), 1}}});
  Start();
  GameManager* gm = nullptr;
  OneEnemy(*this, gm);
  // The second enemy of the wave comes later than the first, so the list is read after a further
  // wait.
  Seconds(0.3f);
  auto list = Enemies();
  ASSERT_EQ(list.size(), 2u);
  // The two are told apart by health, so the test does not depend on the order of the list.
  EnemyBehaviour* weak = list[0]->health == 10 ? list[0] : list[1];
  EnemyBehaviour* strong = weak == list[0] ? list[1] : list[0];
  int destroyed = 0;
  // The event is static and the handler holds a reference to a local variable, so it has to be
  // removed before this test returns.
  int token = EnemyBehaviour::OnEnemyDestroyed.Add([&](EnemyBehaviour*) { ++destroyed; });
  weak->ApplyDamage(10);  // exactly its health: dies
  weak->ApplyDamage(10);  // already dying: ignored
  EXPECT_TRUE(weak->isDying());
  strong->ApplyDamage(7.5f);
  EXPECT_FLOAT_EQ(strong->health, 92.5f);
  Frames(6);  // the death flash, then the coins set off
  // Read after the coins exist but before they land, because this is the number still outstanding.
  // It is later compared with the gold, at one gold per coin.
  int coins = weak->trackedRemainingCoins();
  EXPECT_GE(coins, 2);
  EXPECT_LE(coins, 4);
  Seconds(1.2f);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(gm->totalKills(), 1);
  EXPECT_EQ(Settings::GetInt("gold", 0), coins);
  EXPECT_EQ(ui()->coinsTxt->text(), std::to_string(coins));
  EXPECT_EQ(Enemies().size(), 1u);
  EnemyBehaviour::OnEnemyDestroyed.Remove(token);
}

TEST_F(EnemyBehaviourTest, KillWhilePausedRemovesAfterTheRealTimeoutAndCoinsLandOnResume) {
  Level({{{Kind("A", 10), 1}}});
  Start();
  GameManager* gm = nullptr;
  EnemyBehaviour* e = OneEnemy(*this, gm);
  ASSERT_NE(e, nullptr);
  // Pausing splits the two clocks: the removal of the dead enemy runs on real time, while the
  // coins wait for game time.
  gm->PauseGameForRoguelike();
  e->ApplyDamage(50);
  Frames(6);
  int coins = e->trackedRemainingCoins();
  ASSERT_GT(coins, 0);
  // With the six frames above, this is about 1.7 s after the hit and the enemy still counts as
  // alive. The next 0.3 s takes it past the timeout.
  Seconds(1.6f);
  EXPECT_EQ(gm->totalKills(), 0);
  EXPECT_EQ(Settings::GetInt("gold", 0), 0);
  Seconds(0.3f);
  EXPECT_EQ(gm->totalKills(), 1);  // removed while the coins still hang
  EXPECT_EQ(Settings::GetInt("gold", 0), 0);
  gm->ResumeGameAfterRoguelike();
  Seconds(1.2f);
  EXPECT_EQ(Settings::GetInt("gold", 0), coins);
}

TEST_F(EnemyBehaviourTest, EnemyWithoutCoinsIsRemovedRightAfterTheFlash) {
  Level({{{Kind("A", 10), 1}}});
  Start();
  GameManager* gm = nullptr;
  EnemyBehaviour* e = OneEnemy(*this, gm);
  ASSERT_NE(e, nullptr);
  // Set before the hit, since the death draws its coin count from this range. With no coins to
  // wait for, the kill counts within 0.12 s.
  e->coinDropCountRange = {0, 0};
  e->ApplyDamage(10);
  Seconds(0.12f);
  EXPECT_EQ(gm->totalKills(), 1);
}

TEST_F(EnemyBehaviourTest, DamageNumbersReadTheAmountInGeneralFormat) {
  Level({{{Kind("A", 100), 1}}});
  Start();
  GameManager* gm = nullptr;
  EnemyBehaviour* e = OneEnemy(*this, gm);
  ASSERT_NE(e, nullptr);
  // Two hits in the same frame must give two separate numbers, not one sum.
  e->ApplyDamage(7.5f);
  e->ApplyDamage(10);
  std::vector<std::string> shown;
  for (DamageText* d : FindObjectsOfType<DamageText>()) {
    shown.push_back(d->gameObject()->GetComponent<Text>()->text());
    // Sized in canvas pixels on the world canvas: 240 px wide is 1.25 world units.
    Vec3 c[4];
    // Corners 1 and 2 are the two ends of the top edge, so their difference in x is the width in
    // world units.
    d->transform()->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x - c[1].x, 240.0f / 192.0f, 0.01f) << "a number must not keep a world scale of 1";
  }
  // Sorted as text, so "-10" comes before "-7.5" whatever order the search returns.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"-10", "-7.5"}));
  Seconds(1.6f);
  EXPECT_TRUE(FindObjectsOfType<DamageText>().empty());
}

// Whole amounts take a short cut; it must print what the general format
// does, at its edges too (seven digits, sign, zero, fractions, exponents).
TEST(DamageLabel, ReadsLikeSevenDigitGeneralFormat) {
  // The label is a minus sign followed by the formatted amount, which is why -3 reads "--3".
  // 9999999 still fits in seven digits, 10000000 turns to an exponent, and 12345678 is rounded to
  // 1.234568e+07.
  const std::pair<float, const char*> cases[] = {
      {1, "-1"},
      {10, "-10"},
      {7.5f, "-7.5"},
      {9999999, "-9999999"},
      {10000000, "-1e+07"},
      {12345678, "-1.234568e+07"},
      {0, "-0"},
      {-0.0f, "--0"},
      {-3, "--3"},
      {0.5f, "-0.5"},
      {1.0f / 3, "-0.3333333"},
      {1e12f, "-1e+12"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(EnemyBehaviour::DamageLabel(amount), text) << amount;
}

TEST_F(EnemyBehaviourTest, EnemyZoneListsEachEnemyOnceAndDropsTheDying) {
  Level({{{Kind("A", 10), 1}}});
  // Capturing starts before the battle so that the entry message cannot be missed.
  Log::Capture log;
  Start();
  GameManager* gm = nullptr;
  EnemyBehaviour* e = OneEnemy(*this, gm);
  ASSERT_NE(e, nullptr);
  EnemyTarget* zone = EnemyTarget::instance.get();
  ASSERT_NE(zone, nullptr);
  // The weapon phase is still on, so the enemy stays where it is put, inside the zone. Several
  // frames of overlap must still leave a single entry.
  e->owner()->transform()->SetPosition({0, 1.5f, e->owner()->transform()->position().z});
  Frames(3);
  ASSERT_EQ(zone->enemyList.size(), 1u);
  EXPECT_EQ(zone->enemyList[0].get(), e->transform());
  EXPECT_TRUE(log.Contains("Enemy Entered"));
  e->ApplyDamage(10);  // its collider goes off: it leaves the list
  Frames(2);
  EXPECT_TRUE(zone->enemyList.empty());
  // A second zone destroys itself; the first stays.
  CreateGameObject("Zone2")->AddComponent<EnemyTarget>();
  // The duplicate needs a frame to go away. Its arrival must not replace the shared instance.
  Frames(1);
  EXPECT_EQ(EnemyTarget::instance.get(), zone);
}

TEST_F(EnemyBehaviourTest, SoundManagerPlaysTheFirstRecordAndWarnsAboutMissingIds) {
  GameObject* g = CreateGameObject("S");
  // Kept inactive while it is put together, so the source and the sound list are in place before
  // the manager wakes.
  g->SetActive(false);
  auto* src = g->AddComponent<AudioSource>();
  auto* sm = g->AddComponent<SoundManager>();
  sm->sfxSource = src;
  // Both records have the same type. The earlier one wins, so "ClickB" must not be heard.
  sm->sounds = {{"first", SoundType::Click, "ClickA"}, {"second", SoundType::Click, "ClickB"}};
  g->SetActive(true);
  std::vector<std::string> played;
  Subscription hook = AudioSystem::onPlay.Add([&](const std::string& id) { played.push_back(id); });
  Log::Capture log;
  sm->PlayClick();
  sm->PlaySound(SoundType::Shoot);
  // Listening ends before the result is compared. The missing Shoot sound adds a warning but no
  // entry to the list.
  hook.Reset();
  EXPECT_EQ(played, std::vector<std::string>{"ClickA"});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sound not found: Shoot"));
  GameObject* g2 = CreateGameObject("S2");
  g2->AddComponent<SoundManager>();
  Frames(1);
  EXPECT_EQ(SoundManager::Instance.get(), sm);
}

}  // namespace
}  // namespace gk::test
