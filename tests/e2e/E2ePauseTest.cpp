// The pause menu holds the game and nothing else: a battle paused in any of
// its phases leaves the same trace as one never paused, apart from the
// pause's own lines. The 2x speed plays the same battle in less time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;

// The trace without the pause's own lines: its hold and its board.
std::vector<std::string> GameLines(const GameRun& r) {
  std::vector<std::string> out;
  std::istringstream lines(r.traceText);
  size_t i = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    const nlohmann::json& e = r.events.at(i);
    const std::string ev = e.value("ev", "");
    if (ev == "pause") continue;
    if (ev == "panel" && e.value("path", "").find("PauseLayer/") == 0) continue;
    out.push_back(line);
  }
  return out;
}

TEST(E2ePause, APauseInAnyPhaseResumesToTheSameBattle) {
  const GameRun plain = Play(1, "win_level1.jsonl", "pause-none");
  ASSERT_EQ(plain.exitCode, 0) << Tail(plain);
  const GameRun plainLoss = Play(1, "lose_idle.jsonl", "pause-none-loss");
  ASSERT_EQ(plainLoss.exitCode, 0) << Tail(plainLoss);
  const struct {
    const char* script;
    const GameRun* reference;
  } cases[] = {{"pause_weapon_phase.jsonl", &plain},
               {"pause_fight.jsonl", &plain},
               {"pause_roguelike.jsonl", &plain},
               {"pause_win_delay.jsonl", &plain},
               {"pause_lose_delay.jsonl", &plainLoss}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const GameRun r = Play(1, c.script, "pause");
    ASSERT_EQ(r.exitCode, 0) << Tail(r);
    // The menu really opened and closed, and the game stood meanwhile.
    const long held = Find(r, {{"ev", "pause"}, {"held", true}});
    const long freed = Find(r, {{"ev", "pause"}, {"held", false}});
    ASSERT_GE(held, 0);
    ASSERT_GT(freed, held);
    EXPECT_GE(Find(r, {{"ev", "panel"}, {"path", "PauseLayer/PauseBoard"}, {"shown", true}}), held);
    EXPECT_EQ(r.events[static_cast<size_t>(held)]["t"], r.events[static_cast<size_t>(freed)]["t"])
        << "no game time passes while held";
    // Line for line, times and frames included: the battle never noticed.
    const std::vector<std::string> a = GameLines(*c.reference), b = GameLines(r);
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) {
        ADD_FAILURE() << "first difference at line " << i << ":\n  " << a[i] << "\n  " << b[i];
        break;
      }
    fs::remove_all(r.dataDir);
  }
  fs::remove_all(plain.dataDir);
  fs::remove_all(plainLoss.dataDir);
}

TEST(E2ePause, TwiceTheSpeedWinsTheSameBattleSooner) {
  const GameRun slow = Play(1, "win_level1.jsonl", "speed-1");
  const GameRun fast = Play(1, "win_level1_fast.jsonl", "speed-2");
  ASSERT_EQ(slow.exitCode, 0) << Tail(slow);
  ASSERT_EQ(fast.exitCode, 0) << Tail(fast);
  EXPECT_GE(Find(fast, {{"ev", "speed"}, {"factor", 2}}), 0) << "the trace shows the speed";
  const nlohmann::json winBoard = {{"ev", "panel"}, {"path", "HUD/WinBoard"}, {"shown", true}};
  const long slowWin = Find(slow, winBoard), fastWin = Find(fast, winBoard);
  ASSERT_GE(slowWin, 0) << Tail(slow);
  ASSERT_GE(fastWin, 0) << Tail(fast);
  auto count = [](const GameRun& r, const char* sound) {
    int n = 0;
    for (const auto& e : r.events) n += e.value("ev", "") == "sound" && e.value("id", "") == sound;
    return n;
  };
  EXPECT_EQ(count(fast, "EnemyKill"), count(slow, "EnemyKill"));
  const auto slowDisk = Disk(slow), fastDisk = Disk(fast);
  for (const char* key : {"NextLevelIndex", "Arena_Match_Index", "battlesCompleted", "goldMain"})
    EXPECT_EQ(DiskInt(fastDisk, key), DiskInt(slowDisk, key)) << key;
  EXPECT_EQ(DiskInt(fastDisk, "Settings_GameSpeed"), 2) << "remembered for the next battle";
  // The fights themselves run at twice the pace; the real-time parts around
  // them (boards, the win delay) keep theirs.
  const double slowT = slow.events[static_cast<size_t>(slowWin)]["t"];
  const double fastT = fast.events[static_cast<size_t>(fastWin)]["t"];
  EXPECT_LT(fastT, slowT * 0.8) << slowT << " vs " << fastT;
  fs::remove_all(slow.dataDir);
  fs::remove_all(fast.dataDir);
}

TEST(E2eSettings, TheLobbysSettingsBoardStoresItsSwitchesWhenItCloses) {
  const GameRun r = Play(1, "settings_in_lobby.jsonl", "settings", "Lobby");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);
  const long mute = Find(r, {{"ev", "store"}, {"key", "Settings_Mute"}, {"value", 1}});
  ASSERT_GE(mute, 0) << Tail(r);
  const long closed = Find(r, {{"ev", "panel"}, {"path", "SettingsCanvas/SettingsBoard"}, {"shown", false}},
                           static_cast<size_t>(mute));
  EXPECT_GE(Find(r, {{"ev", "flush"}}, static_cast<size_t>(mute)), mute);
  EXPECT_GT(closed, mute);
  // What the next run starts with.
  const auto disk = Disk(r);
  EXPECT_EQ(DiskInt(disk, "Settings_Mute"), 1);
  EXPECT_EQ(DiskInt(disk, "Settings_ReduceFlashes"), 1);
  EXPECT_EQ(DiskInt(disk, "Settings_GameSpeed"), 1);
  fs::remove_all(r.dataDir);
}

}  // namespace
}  // namespace gk::test
