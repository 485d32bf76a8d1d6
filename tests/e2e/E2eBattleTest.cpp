// Black-box runs of the real program: headless, seeded, driven by a script,
// judged only by its trace and the settings database it leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The lobby gold a win pays, as the shipped price data authors it.
int ShippedWinCoin() {
  std::ifstream in(fs::path(GRIDKEEP_SOURCE_DIR) / "content/data/prices.json");
  return json::parse(in).at("WinCoin").get<int>();
}

// The battle weapons stand on random free cells, so the script is tied to a
// seed: a first traced run with seed 1 swept a one-cell piece over every free
// cell and the power readout rose on Cell 2 0, Cell 1 1 and Cell 3 3 (Spawn 1 is
// two cells wide, so it goes to Cell 0 1 to cover Cell 1 1). A change
// of content that moves them makes this test fail on the power, not pass.
TEST(E2eBattle, ScriptedPlayerWinsLevelOneAndStoresTheWin) {
  GameRun r = Play(1, "win_level1.jsonl", "win");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);

  EXPECT_GE(Find(r, {{"ev", "sound"}, {"id", "Fire"}}), 0) << "battle weapons fire with a sound";
  EXPECT_GE(Find(r, {{"ev", "sound"}, {"id", "EnemyDamage"}}), 0);
  const long pick =
      Find(r, {{"ev", "log"}, {"text", "RoguelikeManager: Player picked option 0 of type UpgradeCard."}});
  EXPECT_GE(pick, 0) << "a roguelike pick";
  const long win = Find(r, {{"ev", "panel"}, {"path", "HUD/WinBoard"}, {"shown", true}});
  ASSERT_GE(win, 0) << Tail(r);
  EXPECT_FALSE(PanelShown(r, "LoseBoard"));
  EXPECT_GT(win, pick);

  // Every key of the win is written and a flush follows it.
  for (const char* key : {"Arena_Match_Index", "battlesCompleted", "NextLevelIndex", "goldMain"}) {
    const long w = Find(r, {{"ev", "store"}, {"key", key}});
    ASSERT_GE(w, 0) << key;
    EXPECT_GE(Find(r, {{"ev", "flush"}}, static_cast<size_t>(w)), w) << key;
  }
  auto disk = Disk(r);
  EXPECT_EQ(DiskInt(disk, "NextLevelIndex"), 1);
  EXPECT_EQ(DiskInt(disk, "Arena_Index"), -999);  // match 1 of 10: the arena is kept, not rewritten
  EXPECT_EQ(DiskInt(disk, "Arena_Match_Index"), 1);
  EXPECT_EQ(DiskInt(disk, "battlesCompleted"), 1);
  EXPECT_EQ(DiskInt(disk, "goldMain"), ShippedWinCoin()) << "the lobby gold holds the win reward alone";
  fs::remove_all(r.dataDir);
}

// FIGHT opens only once the trays are empty, so the pieces go to cells that
// hold no battle weapon (seed 1, see above).
TEST(E2eBattle, PlayerWhosePiecesCoverNoWeaponLoses) {
  GameRun r = Play(1, "lose_idle.jsonl", "lose");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);
  const long lost = Find(r, {{"ev", "log"}, {"text", "[GameManager] Player has lost the level."}});
  ASSERT_GE(lost, 0) << Tail(r);
  EXPECT_GE(Find(r, {{"ev", "panel"}, {"path", "HUD/LoseBoard"}, {"shown", true}}, static_cast<size_t>(lost)),
            lost);
  EXPECT_EQ(Find(r, {{"ev", "sound"}, {"id", "Fire"}}), -1) << "no weapon is covered, so nothing fires";
  EXPECT_FALSE(PanelShown(r, "WinBoard"));
  EXPECT_GE(
      Find(r, {{"ev", "analytics"},
               {"report", {{"completed", false}, {"event", "game_finished"}, {"level", 0}, {"score", 30}}}}),
      0);
  auto disk = Disk(r);
  EXPECT_EQ(DiskInt(disk, "battlesCompleted"), -999) << "a loss stores no progress";
  EXPECT_EQ(DiskInt(disk, "goldMain"), -999);
  EXPECT_EQ(r.events.back().value("ev", ""), "quit");
  fs::remove_all(r.dataDir);
}

TEST(E2eBattle, OneSeedAndScriptGiveTheSameTraceByteForByte) {
  GameRun a = Play(1, "replay_short.jsonl", "replay-a");
  GameRun b = Play(1, "replay_short.jsonl", "replay-b");
  ASSERT_EQ(a.exitCode, 0) << Tail(a);
  ASSERT_EQ(b.exitCode, 0) << Tail(b);
  // The run must have got as far as the fight, or the comparison proves little.
  EXPECT_GE(Find(a, {{"ev", "sound"}, {"id", "EnemyDamage"}}), 0);
  EXPECT_GT(a.events.size(), 30u);
  EXPECT_TRUE(a.traceText == b.traceText) << "traces differ";
  fs::remove_all(a.dataDir);
  fs::remove_all(b.dataDir);
}

}  // namespace
}  // namespace gk::test
