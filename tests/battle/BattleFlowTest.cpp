/*
 * Plays whole battles headless and checks what GameManager does with them: choosing the level,
 * spawning waves, counting kills, paying rewards, pausing, and ending in a win or a defeat.
 * Content and settings come first, then the scene is built, and after that fights, kills and
 * waiting alternate, because a cleared wave can pause the battle until Fight is called again.
 * Results are read from the UI, from Settings and, where a value must have been flushed, from the
 * backing store.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "attacks/CardDeckAnimator.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "tests/battle/BattleFixture.h"
#include "tests/platform/ui/UiTestUtil.h"

namespace gk::test {
namespace {

using BattleFlow = BattleTest;

MemorySettingsStore& Disk() { return dynamic_cast<MemorySettingsStore&>(Settings::store()); }
// Reads the store's own map, to check what was flushed and not just what Settings would answer.
// -999 means the key is absent; a key holding something other than an int makes std::get throw.
int Flushed(const std::string& key) {
  auto it = Disk().values().find(key);
  return it == Disk().values().end() ? -999 : std::get<int>(it->second);
}

TEST_F(BattleFlow, FreshStoreStartsAtLevelZeroWithTheExactStartupLine) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  Level({{{a, 1}}});
  Log::Capture log;
  Start();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "0[GameManager] Current level index is 0."));
  EXPECT_EQ(ui()->levelTxt->text(), "Lvl 1");
  EXPECT_EQ(WaveText(), "Wave 1/1");
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(Settings::GetInt("gold", -1), 0);
}

TEST_F(BattleFlow, OnlyAStoredDeckKeyOfExactlyOneShowsThatHerosDeck) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  struct Case {
    const char* key;
    int stored;  // -1: missing
    bool shown;
  } cases[] = {
      {"Deck_Inventor_Active", 1, true},
      {"Deck_Wizard_Active", 2, false},
      {"Deck_Samurai_Active", -1, false},
  };
  for (const Case& c : cases)
    if (c.stored >= 0) Settings::SetInt(c.key, c.stored);
  GameManager* gm = Start();
  ASSERT_EQ(gm->cardDeckAnimators.size(), 3u);  // Inventor, Wizard, Samurai
  // The cases are listed in the order of the animators, so one index serves both. A stored 2 hides
  // the deck just as a missing key does.
  for (size_t i = 0; i < 3; ++i) {
    GameObject* deck = gm->cardDeckAnimators[i]->gameObject();
    EXPECT_EQ(deck->activeSelf(), cases[i].shown) << cases[i].key << " " << cases[i].stored;
    EXPECT_EQ(deck->transform()->parent()->gameObject()->activeSelf(), cases[i].shown) << "its frame";
  }
}

TEST_F(BattleFlow, ANewBattleStartsWithNoRunGoldAndButtonsPricedForIt) {
  ASSERT_TRUE(LoadFixture());
  // 50 would pay for both buttons, so a balance carried over would show up as an enabled button as
  // well as in the text.
  Settings::SetInt("gold", 50);  // what the last battle left
  Start();
  Frames(1);
  auto* tetris = TetrisWeaponManager::instance.get();
  ASSERT_NE(tetris, nullptr);
  EXPECT_EQ(Settings::GetInt("gold", -1), 0);
  EXPECT_EQ(ui()->coinsTxt->text(), "0");
  EXPECT_FALSE(tetris->BuyButton->interactable) << "Buy costs 3";
  EXPECT_FALSE(tetris->RerollButton->interactable) << "Reroll costs 1";
}

TEST_F(BattleFlow, LevelChoiceComesFromStoredProgressAndIsClamped) {
  // With five levels the index is held to 0..4, so 9 becomes 4 and -3 becomes 0. NextLevelIndex
  // wins over Arena_Match_Index when both are stored (1 over 3); without it the match index 2 is
  // used. The number in front of the log tag is the match index, not the level.
  struct Case {
    bool hasNext;
    int next;
    int match;
    int expected;
    const char* line;
  } cases[] = {
      {true, 9, 0, 4, "0[GameManager] Current level index is 4."},
      {true, -3, 0, 0, "0[GameManager] Current level index is 0."},
      {false, 0, 2, 2, "2[GameManager] Current level index is 2."},
      {true, 1, 3, 1, "3[GameManager] Current level index is 1."},
  };
  for (const Case& c : cases) {
    // The framework has already run SetUp once, so each case first tears that battle down and then
    // starts from empty settings and content; the last one is left for the framework's own
    // TearDown.
    TearDown();
    SetUp();
    const EnemySO* a = Kind("A");
    for (int i = 0; i < 5; ++i) Level({{{a, 1}}});
    if (c.hasNext) Settings::SetInt("NextLevelIndex", c.next);
    Settings::SetInt("Arena_Match_Index", c.match);
    Log::Capture log;
    GameManager* gm = Start();
    EXPECT_EQ(gm->currentLevelIndex(), c.expected) << c.line;
    EXPECT_TRUE(log.Contains(c.line)) << c.line;
  }
}

TEST_F(BattleFlow, SpawnInterleavesKindsByPassesIntoOwnColumnsAndDepths) {
  const EnemySO* a = Kind("A", 31);
  const EnemySO* b = Kind("B", 32);
  const EnemySO* c = Kind("C", 33);
  Level({{{a, 3}, {b, 1}, {c, 2}}});
  GameManager* gm = Start();
  Seconds(1);
  Transform* wave = gm->enemyParent->transform()->Find("Wave 1");
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(wave->childCount(), 6);
  std::string order;
  std::vector<float> xs;
  for (int i = 0; i < 6; ++i) {
    Transform* root = wave->GetChild(i);
    auto* eb = root->gameObject()->GetComponentInChildren<EnemyBehaviour>();
    order += static_cast<char>('A' + static_cast<int>(eb->health) - 31);
    xs.push_back(root->position().x);
    EXPECT_NEAR(root->position().z, 0.84f + 0.01f * i, 1e-5f);
    EXPECT_GE(root->position().y, 3.0f - 1e-4f);
    EXPECT_LE(root->position().y, 3.5f + 1e-4f);
  }
  // Counts 3, 1 and 2 are dealt out in passes: A B C, then A C since B is used up, then A. The
  // letters come from the health values, 31 reading back as A.
  EXPECT_EQ(order, "ABCACA");
  // The columns are handed out in shuffled order, so only the sorted set is fixed: six enemies
  // over -1.5 to 1.5 stand 3 / 5 = 0.6 apart.
  std::sort(xs.begin(), xs.end());
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(xs[static_cast<size_t>(i)], -1.5f + 0.6f * i, 1e-4f);
}

TEST_F(BattleFlow, ShuffledPositionsCoverBothEndsAndOneEnemyTakesTheMiddle) {
  EXPECT_TRUE(GameManager::GenerateShuffledXPositions(-1.5f, 1.5f, 0).empty());
  // A single enemy takes the midpoint, (3 + 3.5) / 2 = 3.25 in the next line; a step of span /
  // (count - 1) would divide by zero here.
  EXPECT_EQ(GameManager::GenerateShuffledXPositions(-1.5f, 1.5f, 1), std::vector<float>{0});
  EXPECT_EQ(GameManager::GenerateShuffledXPositions(3, 3.5f, 1), std::vector<float>{3.25f});
  std::vector<float> xs = GameManager::GenerateShuffledXPositions(-1.5f, 1.5f, 4);
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{-1.5f, -0.5f, 0.5f, 1.5f}));
}

TEST_F(BattleFlow, BlockedSpawnWaitsUntilTheSpotClears) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  // Start is not used, because the blocker must be in place before the first frame can try to
  // spawn.
  BuildBattleScene(content);
  GameObject* enemies = FindObjectByName("Enemies");
  GameObject* holder = CreateGameObject("Earlier", enemies->transform());
  GameObject* blocker = CreateGameObject("Blocker", holder->transform());
  blocker->transform()->SetPosition({0.2f, 3.4f, 0});
  Frames(1);
  GameManager* gm = GameManager::Instance.get();
  // The blocker is at x = 0.2: 0.6 is only 0.4 away and counts as taken, 0.8 is 0.6 away and
  // counts as clear.
  EXPECT_FALSE(gm->IsSpawnPositionClear(0.6f));
  EXPECT_TRUE(gm->IsSpawnPositionClear(0.8f));
  Seconds(1);
  EXPECT_EQ(gm->spawnSequenceIndex(), 0);  // the single enemy wants x = 0, 0.2 from the blocker
  // Only the height changes, and that is enough to free the spot. Eight frames are about 0.13 s,
  // in which the waiting spawn tries again and succeeds.
  blocker->transform()->SetPosition({0.2f, 2.9f, 0});
  Frames(8);
  EXPECT_EQ(gm->spawnSequenceIndex(), 1);
}

TEST_F(BattleFlow, EachWaveStartsOnceThePreviousHasPlacedItsLastEnemy) {
  const EnemySO* a = Kind("A");
  Level({{{a, 3}}, {{a, 2}}});
  GameManager* gm = Start();
  Fight();  // standing enemies would block the columns of the next wave
  // 3 enemies 0.1 s apart: wave 2 begins right after, without any kill.
  Seconds(0.2f);
  // waveSpawnFinished counts waves from 0, so 1 is the second wave. spawnSequenceIndex runs on
  // across waves: 3 after the first, 3 + 2 = 5 after the second.
  EXPECT_FALSE(gm->waveSpawnFinished(1));
  EXPECT_EQ(gm->spawnSequenceIndex(), 3);
  Seconds(0.8f);
  EXPECT_TRUE(gm->waveSpawnFinished(1));
  EXPECT_EQ(gm->spawnSequenceIndex(), 5);
  EXPECT_EQ(gm->totalKills(), 0);
  EXPECT_EQ(gm->enemyParent->transform()->Find("Wave 2")->childCount(), 2);
}

TEST_F(BattleFlow, WaveTextAndSliderFollowTheKills) {
  const EnemySO* a = Kind("A");
  Level({{{a, 5}}, {{a, 3}}, {{a, 4}}});
  GameManager* gm = Start();
  Seconds(0.5f);
  EXPECT_EQ(WaveText(), "Wave 1/3");
  // Kills so far, in rising order; the last kill of a wave moves the counter on.
  struct Case {
    // Waves of 5, 3 and 4 end at 5, 8 and 12 kills, and progress is taken within the wave: at 7
    // kills it is (7 - 5) / 3. The last wave has no successor, so at 12 the text stays and the
    // slider is full.
    int kills;
    const char* text;
    float progress;
  } cases[] = {
      {4, "Wave 1/3", 4.0f / 5}, {5, "Wave 2/3", 0}, {6, "Wave 2/3", 1.0f / 3},
      {7, "Wave 2/3", 2.0f / 3}, {8, "Wave 3/3", 0}, {11, "Wave 3/3", 3.0f / 4},
      {12, "Wave 3/3", 1},
  };
  // One enemy serves for every raise, since the count goes by raises and not by enemies that die.
  // The loop below ends only because each raise adds one to totalKills.
  EnemyBehaviour* any = Enemies().front();
  for (const Case& c : cases) {
    while (gm->totalKills() < c.kills) EnemyBehaviour::OnEnemyDestroyed.Raise(any);
    EXPECT_EQ(WaveText(), c.text) << c.kills << " kills";
    EXPECT_NEAR(ui()->sliderComponent()->value(), c.progress, 1e-5f) << c.kills << " kills";
  }
  EnemyBehaviour::OnEnemyDestroyed.Raise(nullptr);  // a missing enemy is not a kill
  EXPECT_EQ(gm->totalKills(), 12);
}

// Kills are raised without coins, so the run gold holds the rewards alone.
TEST_F(BattleFlow, EachClearedWaveButTheLastPaysItsRewardOnceAndFlushesIt) {
  const EnemySO* a = Kind("A");
  Level({{{a, 2}}, {{a, 1}}, {{a, 1}}});
  // Two rewards for three waves: 5 after two kills, 5 + 7 = 12 after three, and nothing more when
  // the fourth kill ends the last wave.
  content.prices.WaweCoins = {5, 7};
  GameManager* gm = Start();
  Seconds(0.5f);
  EnemyBehaviour* any = Enemies().front();
  struct Case {
    int kills;
    int gold;
  } cases[] = {{1, 0}, {2, 5}, {3, 12}, {4, 12}};
  for (const Case& c : cases) {
    while (gm->totalKills() < c.kills) EnemyBehaviour::OnEnemyDestroyed.Raise(any);
    Frames(3);
    EXPECT_EQ(Settings::GetInt("gold", -1), c.gold) << c.kills << " kills";
    if (c.gold > 0) {
      EXPECT_EQ(Flushed("gold"), c.gold) << c.kills << " kills";
    }
    EXPECT_EQ(ui()->coinsTxt->text(), std::to_string(c.gold)) << c.kills << " kills";
    Seconds(1);  // a reward paid twice would show by now
    EXPECT_EQ(Settings::GetInt("gold", -1), c.gold) << c.kills << " kills";
    // A cleared wave leaves the battle paused in the weapon phase; Fight closes it so that the
    // next case runs.
    Fight();
    Frames(2);
  }
}

TEST_F(BattleFlow, EveryLandingCoinAddsOneRunGoldAndReachesTheDisk) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  Start();
  Fight();
  Seconds(0.3f);
  ASSERT_EQ(Enemies().size(), 1u);
  EnemyBehaviour* e = Enemies().front();
  e->coinDropCountRange = {3, 3};
  e->ApplyDamage(1e6f);
  int gold = 0;
  for (int frame = 0; frame < 180; ++frame) {
    Frames(1);
    // Only frames in which the gold changed are checked, so each rise must already be in the store
    // when its frame ends.
    if (Settings::GetInt("gold", 0) == gold) continue;
    gold = Settings::GetInt("gold", 0);
    EXPECT_EQ(Flushed("gold"), gold) << "a landed coin is on disk in the frame it lands";
  }
  EXPECT_EQ(gold, 3);
  EXPECT_EQ(ui()->coinsTxt->text(), "3");
}

TEST_F(BattleFlow, PauseRequestsNest) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  GameManager* gm = Start();
  gm->PauseGameForRoguelike();
  gm->PauseGameForRoguelike();
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_TRUE(AudioSystem::paused());
  // Two pauses need two resumes, so one screen closing does not start time under another.
  gm->ResumeGameAfterRoguelike();
  EXPECT_EQ(Time::timeScale, 0);
  gm->ResumeGameAfterRoguelike();
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(AudioSystem::paused());
  // Time is stopped here without a pause request. The extra resume must start it and still leave
  // the depth at 0, not at -1.
  Time::timeScale = 0;
  gm->ResumeGameAfterRoguelike();  // resume without a pause still resumes
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(gm->pauseDepth(), 0);
}

TEST_F(BattleFlow, FortressDamageAndHealing) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  GameManager* gm = Start();
  // Zero and negative amounts change nothing; 100 + 50 then shows that the starting health is no
  // upper limit.
  for (int heal : {0, -5}) gm->HealFortress(heal);
  EXPECT_EQ(gm->health, 100);
  gm->HealFortress(50);
  EXPECT_EQ(gm->health, 150);
  EXPECT_EQ(ui()->healthTxt->text(), "150");
}

// The fixture level: waves of 2, 1 and 1 Grunts; wave 2 offers a roguelike
// choice; WaweCoins pays 5 for wave 1 only.
TEST_F(BattleFlow, ClearedWavesPayPauseOpenTheirPhasesAndTheLastOneWins) {
  ASSERT_TRUE(LoadFixture());
  Settings::SetInt("Arena_Match_Index", 0);
  Settings::SetInt("battlesTotal", 10);
  Log::Capture log;
  GameManager* gm = Start();
  auto* tetris = TetrisWeaponManager::instance.get();
  EXPECT_TRUE(TetrisWeaponManager::isTetrisScene);
  Fight();
  Seconds(0.5f);

  // Every wave has spawned by now: kill them one wave at a time.
  // Wave 1 down: reward paid and flushed, battle paused, weapon phase open.
  for (EnemyBehaviour* e : Enemies()) e->coinDropCountRange = {2, 2};
  KillWave("Wave 1");
  Seconds(2.5f);
  EXPECT_EQ(Settings::GetInt("gold", 0), 2 * 2 + 5) << "two Grunts of two coins, then the wave's 5";
  EXPECT_EQ(Flushed("gold"), 2 * 2 + 5);
  EXPECT_EQ(Time::timeScale, 0);
  // One phase opened when the battle began and one after wave 1.
  EXPECT_EQ(tetris->phasesOpened, 2);
  Fight();
  Frames(2);
  EXPECT_EQ(Time::timeScale, 1);

  // Wave 2 down: no reward entry (logged), the roguelike board, then a phase.
  Seconds(0.5f);
  KillWave("Wave 2");
  Seconds(2.5f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[GameManager] WaweCoins has no entry for wave 2"));
  EXPECT_TRUE(log.Contains("RoguelikeManager: Running roguelike options for wave 2."));
  ASSERT_TRUE(ui()->roguelikeBoard->activeSelf());
  ui()->SetRougelikeBoardActive(false);
  Seconds(0.5f);
  EXPECT_EQ(tetris->phasesOpened, 3);
  Fight();
  Seconds(0.5f);
  KillWave("Wave 3");
  Seconds(1.5f);  // coins land, the kill is counted, the win starts

  EXPECT_EQ(Settings::GetInt("Arena_Match_Index", -1), 1);
  EXPECT_EQ(Settings::GetInt("battlesCompleted", -1), 1);
  EXPECT_EQ(Flushed("NextLevelIndex"), 1);
  EXPECT_EQ(Flushed("Arena_Match_Index"), 1);
  EXPECT_EQ(Flushed("battlesCompleted"), 1);
  // Progress is already on disk at this point, while the report and the win board follow only
  // during the next two seconds.
  EXPECT_TRUE(Analytics::reports().empty());
  Seconds(2.0f);
  ASSERT_EQ(Analytics::reports().size(), 1u);
  EXPECT_EQ(Analytics::reports()[0]["completed"], true);
  EXPECT_EQ(Analytics::reports()[0]["score"], 50);
  EXPECT_EQ(Analytics::reports()[0]["level"], 1);
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_TRUE(ui()->winBoard->activeSelf());
  // goldMain, unlike the run's gold, gets the fixture's WinCoin of 70.
  EXPECT_EQ(Flushed("goldMain"), 70);
  EXPECT_FALSE(ui()->loseBoard->activeSelf());
  (void)gm;
}

TEST_F(BattleFlow, WinOnTheLastMatchOfAnArenaAdvancesTheArena) {
  // The match index moves on by one, and when it reaches the total the arena advances and the
  // index returns to 0: 9 + 1 = 10 of 10 turns arena 2 into 3, while 3 + 1 = 4 of 10 stays in
  // arena 2. A total of 0 also advances, since 1 is already past it.
  struct Case {
    int match, total, arena, expectArena, expectMatch;
  } cases[] = {{9, 10, 2, 3, 0}, {3, 10, 2, 2, 4}, {0, 0, 0, 1, 0}, {0, 1, 5, 6, 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    const EnemySO* a = Kind("A");
    Level({{{a, 1}}});
    Settings::SetInt("Arena_Match_Index", c.match);
    Settings::SetInt("battlesTotal", c.total);
    Settings::SetInt("Arena_Index", c.arena);
    Settings::SetInt("NextLevelIndex", 0);
    Start();
    Fight();
    Seconds(0.3f);
    KillAll();
    Seconds(2.2f);
    EXPECT_EQ(Flushed("Arena_Index"), c.expectArena) << c.match << "/" << c.total;
    EXPECT_EQ(Flushed("Arena_Match_Index"), c.expectMatch) << c.match << "/" << c.total;
  }
}

TEST_F(BattleFlow, FortressAtZeroLosesTwoRealSecondsLater) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  GameManager* gm = Start();
  gm->health = 3;
  gm->TakeDamage(10);
  // 3 - 10 is held at 0, so neither the field nor the text goes negative.
  EXPECT_EQ(gm->health, 0);
  EXPECT_EQ(ui()->healthTxt->text(), "0");
  Log::Capture log;
  gm->PauseGameForRoguelike();  // real-time wait: a paused game still loses
  Seconds(1.9f);
  EXPECT_FALSE(log.Contains("[GameManager] Player has lost the level."));
  Seconds(0.2f);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[GameManager] Player has lost the level."));
  EXPECT_TRUE(ui()->loseBoard->activeSelf());
  EXPECT_FALSE(gm->enabled());
  ASSERT_EQ(Analytics::reports().size(), 1u);
  EXPECT_EQ(Analytics::reports()[0]["completed"], false);
  EXPECT_EQ(Analytics::reports()[0]["score"], 30);
  EXPECT_EQ(Analytics::reports()[0]["level"], 0);
}

// Content that names a missing kind or template costs those enemies, not the
// level: the positions that cannot spawn leave the wave at once.
TEST_F(BattleFlow, EnemiesThatCannotSpawnStillLetTheLevelBeWon) {
  struct Case {
    const char* name;
    bool missingKind;
  } cases[] = {{"missing kind", true}, {"missing template", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const EnemySO* a = Kind("A");
    const EnemySO* broken = c.missingKind ? nullptr : Kind("Broken", 30, "NoSuchTemplate");
    Level({{{a, 2}, {broken, 2}}});
    Log::Capture log;
    GameManager* gm = Start();
    Fight();
    Seconds(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[SpawnWave] EnemySO or prefab missing at index 1 in wave 1."));
    ASSERT_EQ(Enemies().size(), 2u);
    // Positions that cannot spawn are counted as kills, so together with the two real ones they
    // reach the level's four and the win can start.
    EXPECT_EQ(gm->totalKills(), 2) << "the two that cannot appear";
    EXPECT_EQ(WaveText(), "Wave 1/1");
    KillAll();
    Seconds(1.5f);
    EXPECT_TRUE(gm->winStarted());
    EXPECT_EQ(Settings::GetInt("battlesCompleted", 0), 1);
  }
}

TEST_F(BattleFlow, OnceTheLoseHasStartedClearingTheLevelDoesNotWin) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  GameManager* gm = Start();
  Fight();
  Seconds(0.3f);
  gm->TakeDamage(500);
  // One frame lets the defeat begin before the last enemy dies.
  Frames(1);
  KillAll();
  Seconds(5);
  EXPECT_TRUE(gm->loseStarted());
  EXPECT_FALSE(gm->winStarted());
  EXPECT_FALSE(Settings::HasKey("battlesCompleted"));
  EXPECT_TRUE(ui()->loseBoard->activeSelf());
  EXPECT_FALSE(ui()->winBoard->activeSelf());
}

TEST_F(BattleFlow, ContinueOnTheWinPanelTakesThePlayerToTheLobbyWithTimeRunning) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  SceneManager::Register(3, "Game", [this](Scene&) { BuildBattleScene(content); });
  SceneManager::Register(-1, "Lobby", [](Scene&) { CreateGameObject("LobbyStandIn"); });
  ASSERT_TRUE(SceneManager::LoadSceneNow("Game"));
  Frames(1);
  Fight();
  Seconds(0.3f);
  KillAll();
  Seconds(3);
  ASSERT_TRUE(ui()->winBoard->activeSelf());
  // The win stops time; unless leaving restarts it, the lobby would open frozen.
  ASSERT_EQ(Time::timeScale, 0);
  Click(ui()->winBoard->transform()->FindDeep("ContinueButton"));
  Frames(2);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Lobby");
  EXPECT_NE(FindObjectByName("LobbyStandIn"), nullptr);
  EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(BattleFlow, NextLevelResetsTheRunKeysAndReloadsTheBattle) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  // A second level must exist, or index 1 would be clamped back to 0.
  Level({{{a, 2}}});
  SceneManager::Register(3, "Game", [this](Scene&) { BuildBattleScene(content); });
  ASSERT_TRUE(SceneManager::LoadSceneNow("Game"));
  Frames(1);
  GameManager* first = GameManager::Instance.get();
  ASSERT_NE(first, nullptr);
  // Kept by value: the reload destroys the first manager, so its pointer must not be used
  // afterwards, and a new object could even get the same address.
  const ObjectId firstId = first->instanceId();
  for (auto& k : GameManager::DeckActiveKeys) Settings::SetInt(k, 1);
  for (auto& k : GameManager::HeroKeys) Settings::SetInt(k, 1);
  first->NextLevel();
  EXPECT_EQ(Flushed("NextLevelIndex"), 1);
  for (auto& k : GameManager::DeckActiveKeys) EXPECT_EQ(Flushed(k), 0) << k;
  for (auto& k : GameManager::HeroKeys) EXPECT_EQ(Flushed(k), 0) << k;
  Frames(2);
  GameManager* second = GameManager::Instance.get();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->instanceId() == firstId);
  EXPECT_EQ(second->currentLevelIndex(), 1);
  EXPECT_EQ(EnemyBehaviour::OnEnemyDestroyed.count(), 1u);  // the old coordinator let go
}

// A wave cleared as the fortress falls must not leave its reward board over
// the defeat board: Retry would sit under it.
TEST_F(BattleFlow, AWaveClearedAsTheFortressFallsLeavesNoBoardOverTheDefeat) {
  struct Case {
    const char* name;
    bool killFirst;  // the last kill lands in the same frame as the fatal blow
  } cases[] = {{"cleared after the fall", false}, {"cleared in the same frame", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(LoadFixture());
    GameManager* gm = Start();
    auto* tetris = TetrisWeaponManager::instance.get();
    Fight();
    Seconds(0.5f);
    KillWave("Wave 1");
    Seconds(2.5f);
    ASSERT_EQ(tetris->phasesOpened, 2);
    Fight();
    Seconds(0.5f);

    // Wave 2 is the one that offers a roguelike choice.
    if (c.killFirst) {
      KillWave("Wave 2");
      gm->TakeDamage(500);
    } else {
      gm->TakeDamage(500);
      Frames(1);
      KillWave("Wave 2");
    }
    Seconds(5);
    EXPECT_TRUE(ui()->loseBoard->activeSelf());
    EXPECT_FALSE(ui()->roguelikeBoard->activeSelf());
    // Still 2, as after wave 1: the cleared wave opened no weapon phase behind the defeat board.
    EXPECT_EQ(tetris->phasesOpened, 2);
    EXPECT_FALSE(TetrisWeaponManager::isTetrisScene);
  }
}
}  // namespace
}  // namespace gk::test
