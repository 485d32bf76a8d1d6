// Black-box runs of the real program: headless, seeded, driven by a script,
// judged only by its trace and the settings database it leaves behind.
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

struct GameRun {
  int exitCode = -1;
  std::string traceText;
  std::vector<json> events;
  fs::path dataDir;
};

fs::path Script(const std::string& name) {
  return fs::path(GRIDKEEP_SOURCE_DIR) / "tests/e2e/scripts" / name;
}

std::string Quote(const fs::path& p) {
  std::string q = "'";
  q += p.string();
  q += '\'';
  return q;
}

// Each run gets a fresh data directory so stored progress never leaks between runs.
GameRun Play(int seed, const std::string& script, const std::string& tag) {
  GameRun r;
  r.dataDir = fs::temp_directory_path() / ("gridkeep-e2e-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(r.dataDir);
  fs::create_directories(r.dataDir);
  const fs::path trace = r.dataDir / "trace.jsonl";
  const std::string cmd = "SDL_AUDIODRIVER=dummy " + Quote(fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep") +
                          " --headless --seed " + std::to_string(seed) + " --data-dir " + Quote(r.dataDir) +
                          " --scene Game --script " + Quote(Script(script)) + " --trace " + Quote(trace) +
                          " > " + Quote(r.dataDir / "out.txt") + " 2>&1";
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(trace, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  r.traceText = ss.str();
  std::istringstream lines(r.traceText);
  for (std::string line; std::getline(lines, line);) r.events.push_back(json::parse(line));
  return r;
}

bool Matches(const json& e, const json& want) {
  for (auto& [k, v] : want.items())
    if (!e.contains(k) || e[k] != v) return false;
  return true;
}

// Index of the first event with every member of want, or -1.
long Find(const GameRun& r, const json& want, size_t from = 0) {
  for (size_t i = from; i < r.events.size(); ++i)
    if (Matches(r.events[i], want)) return static_cast<long>(i);
  return -1;
}

bool PanelShown(const GameRun& r, const std::string& suffix) {
  for (const json& e : r.events)
    if (e.value("ev", "") == "panel" && e.value("shown", false)) {
      const std::string p = e.value("path", "");
      if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
        return true;
    }
  return false;
}

std::map<std::string, SettingValue> Disk(const GameRun& r) {
  std::map<std::string, SettingValue> out;
  std::string error;
  SqliteSettingsStore store((r.dataDir / "settings.sqlite3").string());
  EXPECT_TRUE(store.Load(out, error)) << error;
  return out;
}

int DiskInt(const std::map<std::string, SettingValue>& disk, const std::string& key) {
  auto it = disk.find(key);
  if (it == disk.end() || !std::holds_alternative<int>(it->second)) return -999;
  return std::get<int>(it->second);
}

// The lobby gold a win pays, as the shipped price data authors it.
int ShippedWinCoin() {
  std::ifstream in(fs::path(GRIDKEEP_SOURCE_DIR) / "content/data/prices.json");
  return json::parse(in).at("WinCoin").get<int>();
}

std::string Tail(const GameRun& r) {
  const size_t n = r.traceText.size();
  return r.traceText.substr(n > 3000 ? n - 3000 : 0);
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
