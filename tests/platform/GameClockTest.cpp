// The player's hold freezes the game world and nothing else; the rules' pause
// nests; the speed factor rides on the scaled clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/GameClock.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

// Put on both a frozen and a running object, so the same counts show which of the two the clock
// still drives.
struct Counter : Behaviour<Counter> {
  int updates = 0, lates = 0;
  std::vector<std::string> log;
  void Update() override { ++updates; }
  void LateUpdate() override { ++lates; }
  // The two waits run one after the other: the real-time wait begins only when the scaled one is
  // over, so "real" comes at least a second after the start.
  Routine Waits() {
    co_await WaitSeconds(0.5f);
    log.push_back("scaled");
    co_await WaitRealSeconds(0.5f);
    log.push_back("real");
  }
};

class GameClockTest : public test::EngineTest {
 protected:
  void TearDown() override {
    // Holds, pauses and speed are static, so they are cleared here or the next test would start
    // frozen or fast.
    GameClock::Reset();
    test::EngineTest::TearDown();
  }
};

TEST_F(GameClockTest, HoldFreezesTheGameWorldButNotWhatRunsWhilePaused) {
  GameObject* game = CreateGameObject("Game");
  auto* c = game->AddComponent<Counter>();
  GameObject* board = CreateGameObject("PauseBoard");
  // Set on the board alone; the button below it has to keep running through its parent.
  board->runsWhilePaused = true;
  GameObject* button = CreateGameObject("Button", board->transform());
  auto* menu = button->AddComponent<Counter>();
  Frames(1);
  StartRoutine(c, c->Waits());
  // Both tweens ignore the time scale, so the only thing that can tell them apart during the hold
  // is runsWhilePaused.
  Tweens::MoveX(game->transform(), 10, 1).SetUnscaled(true);
  Tweens::MoveX(button->transform(), 10, 1).SetUnscaled(true);
  Frames(15);  // a quarter of a second
  const double time = Time::time, unscaled = Time::unscaledTime;
  const long frame = Time::frameCount;
  const float x = game->transform()->position().x;
  const int updates = c->updates, menuUpdates = menu->updates;
  const float buttonX = button->transform()->position().x;

  GameClock::Hold("menu");
  Frames(120);  // two seconds held: every wait above would have ended
  EXPECT_EQ(Time::time, time);
  EXPECT_EQ(Time::unscaledTime, unscaled);
  EXPECT_EQ(Time::frameCount, frame);
  EXPECT_EQ(c->updates, updates);
  EXPECT_EQ(game->transform()->position().x, x) << "a real-time tween of the game stands too";
  EXPECT_TRUE(c->log.empty());
  // One update for each of the 120 held frames, with LateUpdate keeping pace.
  EXPECT_EQ(menu->updates, menuUpdates + 120);
  EXPECT_EQ(menu->lates, menuUpdates + 120);
  EXPECT_FLOAT_EQ(button->transform()->position().x, 10) << "the board's tween ran on";
  EXPECT_GT(button->transform()->position().x, buttonX);

  GameClock::Release("menu");
  // 15 frames before the hold and 15 after it make 30/60 = 0.5 s, just enough for the scaled wait.
  // The real-time wait then needs 30 frames more.
  Frames(15);  // the scaled wait ends half a second of game time after it began
  EXPECT_EQ(c->log, std::vector<std::string>{"scaled"});
  Frames(30);
  EXPECT_EQ(c->log, (std::vector<std::string>{"scaled", "real"}));
  // 15 + 30 frames at 1/60 s are 0.75 s; the held frames add nothing. Real time did run through
  // the 120 held frames, about 2 s, and the check below allows a little less.
  EXPECT_NEAR(Time::unscaledTime, unscaled + 0.75, 1e-4);
  EXPECT_GT(Time::realTime, Time::unscaledTime + 1.9);
}

TEST_F(GameClockTest, HoldsOfOneReasonCountAndDifferentReasonsStack) {
  std::vector<std::pair<bool, std::string>> seen;
  Subscription watch =
      GameClock::onHoldChanged.Add([&](bool f, const std::string& r) { seen.emplace_back(f, r); });
  GameClock::Hold("menu");
  GameClock::Hold("focus");
  GameClock::Hold("menu");
  // Two holds for "menu" and one for "focus" are open before this. After this release and the
  // next, one "menu" hold is left, so the world stays frozen until that goes too.
  GameClock::Release("menu");
  GameClock::Release("focus");
  EXPECT_TRUE(GameClock::frozen());
  GameClock::Release("menu");
  EXPECT_FALSE(GameClock::frozen());
  GameClock::Release("menu");  // one release too many changes nothing
  EXPECT_FALSE(GameClock::frozen());
  // The hook fires only when the frozen state flips, on the first hold and the last release, and
  // passes the reason of that call.
  EXPECT_EQ(seen, (std::vector<std::pair<bool, std::string>>{{true, "menu"}, {false, "menu"}}));
}

TEST_F(GameClockTest, RulePauseNestsAndTheHoldLeavesItAlone) {
  // Push returns true only when it starts the pause, and pop returns true when time runs
  // afterwards, so callers can tell the outermost pair from a nested one.
  EXPECT_TRUE(GameClock::PushRulePause());
  EXPECT_FALSE(GameClock::PushRulePause());
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_TRUE(AudioSystem::paused());
  GameClock::Hold("menu");
  GameClock::Release("menu");
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_FALSE(GameClock::PopRulePause()) << "paused twice, resumed once: still paused";
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_TRUE(GameClock::PopRulePause());
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(AudioSystem::paused());
  EXPECT_TRUE(GameClock::PopRulePause()) << "a resume without a pause still runs time";
  EXPECT_EQ(GameClock::rulePauseDepth(), 0);
}

TEST_F(GameClockTest, SpeedMultipliesTheScaledClockOnly) {
  GameClock::SetSpeed(2);
  // 60 frames of 1/60 s make one unscaled second, which speed 2 turns into two scaled ones.
  Frames(60);
  EXPECT_NEAR(Time::time, 2.0, 1e-4);
  EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-4);
  GameClock::StopTime();
  Frames(1);
  EXPECT_EQ(Time::deltaTime, 0) << "time scale 0 stays 0 at any speed";
  GameClock::SetSpeed(0);  // refused
  EXPECT_EQ(GameClock::speed(), 2);
}

TEST_F(GameClockTest, SceneLoadRunsTheNewSceneAndKeepsTheSpeed) {
  SceneManager::Register(0, "A", [](Scene&) {});
  GameClock::SetSpeed(2);
  GameClock::PushRulePause();
  GameClock::Hold("menu");
  // The load drops the hold and the rule pause, so a new scene cannot begin frozen by the old one.
  // Speed is kept apart from timeScale, which is why timeScale reads 1 while the speed is still 2.
  SceneManager::LoadSceneNow("A");
  EXPECT_FALSE(GameClock::frozen());
  EXPECT_EQ(GameClock::rulePauseDepth(), 0);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(AudioSystem::paused());
  EXPECT_EQ(GameClock::speed(), 2);
}

}  // namespace
}  // namespace gk
