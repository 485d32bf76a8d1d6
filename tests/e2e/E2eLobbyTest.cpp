// The round trip a player makes: win level 1, Continue to the lobby, spend the
// win's gold on a card, Start the next battle. Judged by the trace and the
// settings database the run leaves behind.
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

TEST(E2eLobby, AWinPaysTheLobbyWhereTheGoldBuysACardAndStartOpensTheNextLevel) {
  LobbyRun r = PlayRoundTrip("a");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);

  const long lobby = Find(r, {{"ev", "scene"}, {"name", "Lobby"}});
  ASSERT_GE(lobby, 0) << "Continue leads to the lobby";
  EXPECT_GE(Find(r, {{"ev", "text"}, {"path", "LobbyCanvas/CoinsCounter/CoinsText"}, {"text", "100"}}, lobby),
            lobby)
      << "the lobby shows the gold the win paid";

  // The unlock the gold cannot reach changes nothing; the upgrade it can is paid, stored and flushed.
  const long spent = Find(r, {{"ev", "store"}, {"key", "goldMain"}, {"value", 0}}, lobby);
  ASSERT_GT(spent, lobby);
  const long level = Find(r, {{"ev", "store"}, {"key", "Arrow_level"}, {"value", 2}}, spent);
  ASSERT_GT(level, spent);
  EXPECT_EQ(Find(r, {{"ev", "store"}, {"key", "Bomb"}}, lobby), -1);
  EXPECT_GT(Find(r, {{"ev", "flush"}}, level), level);
  EXPECT_GE(Find(r,
                 {{"ev", "text"},
                  {"path", "LobbyCanvas/InventorBoard/Message/Text"},
                  {"text", "-100  •  Level Up!"}},
                 level),
            level);

  const long start = Find(r, {{"ev", "sound"}, {"id", "StartBattle"}}, level);
  ASSERT_GT(start, level);
  const long next = Find(r, {{"ev", "log"}, {"text", "1[GameManager] Current level index is 1."}}, start);
  EXPECT_GT(next, start) << "Start opens the battle of the next level";
  EXPECT_GT(Find(r, {{"ev", "scene"}, {"name", "Game"}, {"index", 3}}, start), start);

  std::map<std::string, SettingValue> disk;
  std::string error;
  SqliteSettingsStore store((r.dataDir / "settings.sqlite3").string());
  ASSERT_TRUE(store.Load(disk, error)) << error;
  EXPECT_EQ(std::get<int>(disk.at("goldMain")), 0);
  EXPECT_EQ(std::get<int>(disk.at("Arrow_level")), 2);
  EXPECT_EQ(std::get<int>(disk.at("NextLevelIndex")), 1);
  EXPECT_TRUE(disk.count("leaderboard"));

  LobbyRun again = PlayRoundTrip("b");
  ASSERT_EQ(again.exitCode, 0) << Tail(again);
  EXPECT_TRUE(r.traceText == again.traceText) << "one seed and script give the same trace";
  fs::remove_all(r.dataDir);
  fs::remove_all(again.dataDir);
}

}  // namespace
}  // namespace gk::test
