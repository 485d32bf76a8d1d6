// The round trip a player makes: win level 1, Continue to the lobby, where the
// win's gold is short of any paid card; Start, win level 2 (after its tutorial
// hints), Continue, unlock a card with the two wins' gold, Start the next
// battle. Judged by the trace and the settings database the run leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/SqliteSettingsStore.h"
#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using LobbyRun = GameRun;

LobbyRun PlayRoundTrip(const std::string& tag) { return Play(1, "lobby_round_trip.jsonl", "lobby-" + tag); }

TEST(E2eLobby, WinsPayTheLobbyWhereTheGoldUnlocksACardAndStartOpensTheNextLevel) {
  LobbyRun r = PlayRoundTrip("a");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);

  const long lobby = Find(r, {{"ev", "scene"}, {"name", "Lobby"}});
  ASSERT_GE(lobby, 0) << "Continue leads to the lobby";
  EXPECT_GE(Find(r, {{"ev", "text"}, {"path", "LobbyCanvas/CoinsCounter/CoinsText"}, {"text", "100"}}, lobby),
            lobby)
      << "the lobby shows the gold the win paid";
  // The 150 unlock is out of reach of one win: pressing it changes nothing.
  const long second = Find(r, {{"ev", "log"}, {"text", "1[GameManager] Current level index is 1."}}, lobby);
  ASSERT_GT(second, lobby) << "Start opens level 2";
  EXPECT_EQ(Find(r, {{"ev", "store"}, {"key", "goldMain"}}, lobby),
            Find(r, {{"ev", "store"}, {"key", "goldMain"}}, second))
      << "no gold was spent in the first visit";
  EXPECT_EQ(Find(r, {{"ev", "store"}, {"key", "Bomb"}}), Find(r, {{"ev", "store"}, {"key", "Bomb"}}, second));

  const long paid = Find(r, {{"ev", "store"}, {"key", "goldMain"}, {"value", 200}}, second);
  ASSERT_GT(paid, second) << "the second win pays another 100";
  const long back = Find(r, {{"ev", "scene"}, {"name", "Lobby"}}, paid);
  ASSERT_GT(back, paid);
  EXPECT_GT(Find(r, {{"ev", "text"}, {"path", "LobbyCanvas/CoinsCounter/CoinsText"}, {"text", "200"}}, back),
            back);

  // The unlock is paid, stored and flushed, and says what it did.
  const long spent = Find(r, {{"ev", "store"}, {"key", "goldMain"}, {"value", 50}}, back);
  ASSERT_GT(spent, back);
  const long unlocked = Find(r, {{"ev", "store"}, {"key", "Bomb"}, {"value", 1}}, spent);
  ASSERT_GT(unlocked, spent);
  const long level = Find(r, {{"ev", "store"}, {"key", "Bomb_level"}, {"value", 1}}, unlocked);
  ASSERT_GT(level, unlocked);
  EXPECT_GT(Find(r, {{"ev", "flush"}}, spent), spent);
  EXPECT_GT(Find(r, {{"ev", "flush"}}, level), level);
  EXPECT_GE(Find(r,
                 {{"ev", "text"},
                  {"path", "LobbyCanvas/InventorBoard/Message/Text"},
                  {"text", "-150  •  Unlocked!"}},
                 level),
            level);

  const long start = Find(r, {{"ev", "sound"}, {"id", "StartBattle"}}, level);
  ASSERT_GT(start, level);
  const long next = Find(r, {{"ev", "log"}, {"text", "2[GameManager] Current level index is 2."}}, start);
  EXPECT_GT(next, start) << "Start opens the battle of the next level";
  EXPECT_GT(Find(r, {{"ev", "scene"}, {"name", "Game"}, {"index", 3}}, start), start);

  std::map<std::string, SettingValue> disk;
  std::string error;
  SqliteSettingsStore store((r.dataDir / "settings.sqlite3").string());
  ASSERT_TRUE(store.Load(disk, error)) << error;
  EXPECT_EQ(std::get<int>(disk.at("goldMain")), 50);
  EXPECT_EQ(std::get<int>(disk.at("Bomb")), 1);
  EXPECT_EQ(std::get<int>(disk.at("Bomb_level")), 1);
  EXPECT_EQ(std::get<int>(disk.at("NextLevelIndex")), 2);
  EXPECT_TRUE(disk.count("leaderboard"));

  LobbyRun again = PlayRoundTrip("b");
  ASSERT_EQ(again.exitCode, 0) << Tail(again);
  EXPECT_TRUE(r.traceText == again.traceText) << "one seed and script give the same trace";
  fs::remove_all(r.dataDir);
  fs::remove_all(again.dataDir);
}

}  // namespace
}  // namespace gk::test
