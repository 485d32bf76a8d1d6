// Next and Retry reload the battle from a finished one, which left time
// stopped and the audio paused; the new battle must run all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

// One loaded battle scene of a run: where its events start and end.
struct Battle {
  size_t begin = 0, end = 0;
};

std::vector<Battle> Battles(const GameRun& r) {
  std::vector<Battle> out;
  for (size_t i = 0; i < r.events.size(); ++i)
    if (Matches(r.events[i], {{"ev", "scene"}, {"name", "Game"}})) {
      if (!out.empty()) out.back().end = i;
      out.push_back({i, r.events.size()});
    }
  return out;
}

bool InBattle(const GameRun& r, const Battle& b, const nlohmann::json& want) {
  long i = Find(r, want, b.begin);
  return i >= 0 && static_cast<size_t>(i) < b.end;
}

// An enemy walked down and struck: the fortress shows less than its full health.
bool FortressWasStruck(const GameRun& r, const Battle& b) {
  for (size_t i = b.begin; i < b.end; ++i) {
    const nlohmann::json& e = r.events[i];
    if (e.value("ev", "") == "text" && EndsWith(e.value("path", ""), "/HealthText") &&
        e.value("text", "") != "100")
      return true;
  }
  return false;
}

bool Panel(const GameRun& r, const Battle& b, const char* board) {
  return InBattle(r, b, {{"ev", "panel"}, {"path", std::string("HUD/") + board}, {"shown", true}});
}

TEST(E2eRestart, RetryAfterALossStartsABattleWhoseEnemiesReachTheFortress) {
  GameRun r = Play(1, "restart_after_loss.jsonl", "retry");
  ASSERT_EQ(r.exitCode, 0) << "a wait timed out: the battle after Retry froze\n" << Tail(r);
  std::vector<Battle> battles = Battles(r);
  ASSERT_EQ(battles.size(), 2u) << Tail(r);
  EXPECT_TRUE(Panel(r, battles[0], "LoseBoard"));
  EXPECT_TRUE(FortressWasStruck(r, battles[1]));
  EXPECT_TRUE(Panel(r, battles[1], "LoseBoard"));
  std::filesystem::remove_all(r.dataDir);
}

// Level 1 is won with the pieces of the win script; level 2 (after its
// five tutorial hints) with the developer key Z, which fills every free cell
// with a battle weapon for free, so wherever the offered pieces land they
// cover weapons. On levels 3 and 4 the pieces go, for seed 1, on cells
// without a weapon (FIGHT wants the spawn row empty), so those battles are lost.
TEST(E2eRestart, ThreeLevelRunWinNextWinNextLoseRetryNeverFreezes) {
  GameRun r = Play(1, "three_levels.jsonl", "three");
  ASSERT_EQ(r.exitCode, 0) << "a wait timed out: a battle after Next or Retry froze\n" << Tail(r);
  std::vector<Battle> battles = Battles(r);
  ASSERT_EQ(battles.size(), 4u) << Tail(r);
  struct Expect {
    const char* level;
    const char* board;
  } expected[] = {
      {"Lvl 1", "WinBoard"}, {"Lvl 2", "WinBoard"}, {"Lvl 3", "LoseBoard"}, {"Lvl 4", "LoseBoard"}};
  for (size_t i = 0; i < battles.size(); ++i) {
    SCOPED_TRACE(expected[i].level);
    EXPECT_TRUE(InBattle(r, battles[i], {{"ev", "text"}, {"text", expected[i].level}}));
    EXPECT_TRUE(Panel(r, battles[i], expected[i].board));
    EXPECT_FALSE(
        Panel(r, battles[i], std::string(expected[i].board) == "WinBoard" ? "LoseBoard" : "WinBoard"));
  }
  EXPECT_TRUE(FortressWasStruck(r, battles[3])) << "the battle after Retry runs";
  std::filesystem::remove_all(r.dataDir);
}

}  // namespace
}  // namespace gk::test
