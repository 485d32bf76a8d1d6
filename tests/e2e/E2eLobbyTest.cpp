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

namespace gk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct LobbyRun {
  int exitCode = -1;
  std::string text;
  std::vector<json> events;
  fs::path dir;
};

LobbyRun PlayRoundTrip(const std::string& tag) {
  LobbyRun r;
  r.dir = fs::temp_directory_path() / ("gridkeep-e2e-lobby-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(r.dir);
  fs::create_directories(r.dir);
  const fs::path script = fs::path(GRIDKEEP_SOURCE_DIR) / "tests/e2e/scripts/lobby_round_trip.jsonl";
  const std::string cmd =
      "SDL_AUDIODRIVER=dummy '" + (fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep").string() +
      "' --headless --seed 1 --data-dir '" + r.dir.string() + "' --scene Game --script '" + script.string() +
      "' --trace '" + (r.dir / "trace.jsonl").string() + "' > '" + (r.dir / "out.txt").string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(r.dir / "trace.jsonl", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  r.text = ss.str();
  std::istringstream lines(r.text);
  for (std::string line; std::getline(lines, line);) r.events.push_back(json::parse(line));
  return r;
}

long Find(const LobbyRun& r, const json& want, long from = 0) {
  for (size_t i = static_cast<size_t>(std::max(0L, from)); i < r.events.size(); ++i) {
    bool all = true;
    for (auto& [k, v] : want.items())
      if (!r.events[i].contains(k) || r.events[i][k] != v) all = false;
    if (all) return static_cast<long>(i);
  }
  return -1;
}

std::string Tail(const LobbyRun& r) { return r.text.substr(r.text.size() > 3000 ? r.text.size() - 3000 : 0); }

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
  SqliteSettingsStore store((r.dir / "settings.sqlite3").string());
  ASSERT_TRUE(store.Load(disk, error)) << error;
  EXPECT_EQ(std::get<int>(disk.at("goldMain")), 0);
  EXPECT_EQ(std::get<int>(disk.at("Arrow_level")), 2);
  EXPECT_EQ(std::get<int>(disk.at("NextLevelIndex")), 1);
  EXPECT_TRUE(disk.count("leaderboard"));

  LobbyRun again = PlayRoundTrip("b");
  ASSERT_EQ(again.exitCode, 0) << Tail(again);
  EXPECT_TRUE(r.text == again.text) << "one seed and script give the same trace";
  fs::remove_all(r.dir);
  fs::remove_all(again.dir);
}

}  // namespace
}  // namespace gk::test
