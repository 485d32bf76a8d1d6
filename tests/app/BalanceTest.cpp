/*
 * Follows the balance tool from the inside out. First a trace text is read into a BalanceRun, then
 * a level list is parsed, then a handful of runs is folded into rows, each step on values in
 * memory. The last test runs the built program through the shell and checks the files it leaves,
 * so it needs the gridkeep binary to exist in GRIDKEEP_BINARY_DIR.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Balance.h"

namespace gk {
namespace {

namespace fs = std::filesystem;

// What a run is judged by comes from its trace alone: gold spent in the
// weapon phase must not count against the gold earned, and nothing after the
// end board (the bot stops there) may change the verdict.
TEST(BalanceTest, ARunIsReadFromItsTrace) {
  // The health of 100 and the LoseBoard at t 21 come after the WinBoard at 20.25, so reading on
  // would spoil both the 70 and the win. The line that is not JSON must be passed over, not end
  // the read with a fault.
  const std::string trace = R"({"t":0.0,"f":0,"ev":"text","path":"HUD/WaveText","text":"Wave 1/1"}
{"t":0.016667,"f":1,"ev":"store","key":"gold","type":"int","value":0}
{"t":0.016667,"f":1,"ev":"text","path":"HUD/WaveText","text":"Wave 1/3"}
{"t":5.0,"f":300,"ev":"store","key":"gold","type":"int","value":12}
{"t":6.0,"f":360,"ev":"store","key":"gold","type":"int","value":7}
{"t":9.4,"f":564,"ev":"log","level":"info","text":"[HeroPicker] Samurai joins the battle."}
{"t":9.5,"f":570,"ev":"log","level":"info","text":"RoguelikeManager: Player picked option 1 of type ReduceCooldown."}
{"t":11.0,"f":660,"ev":"text","path":"HUD/WaveText","text":"Wave 2/3"}
{"t":12.0,"f":720,"ev":"text","path":"TetrisCanvas/WeaponPanel/FortressWall/HealthPill/HealthText","text":"70"}
{"t":14.0,"f":840,"ev":"store","key":"gold","type":"int","value":10}
{"t":20.25,"f":1215,"ev":"panel","path":"HUD/WinBoard","shown":true}
{"t":21.0,"f":1260,"ev":"text","path":"TetrisCanvas/WeaponPanel/FortressWall/HealthPill/HealthText","text":"100"}
{"t":21.0,"f":1260,"ev":"panel","path":"HUD/LoseBoard","shown":true}
not json
{"t":21.5,"f":1290,"ev":"quit","code":0})";
  BalanceRun r;
  ReadBalanceTrace(trace, r);
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(r.won);
  // The time of the end board, not that of the quit event at 21.5.
  EXPECT_DOUBLE_EQ(r.duration, 20.25);
  EXPECT_EQ(r.goldEarned, 15);  // 0 -> 12, spend 5, 7 -> 10
  EXPECT_EQ(r.healthLeft, 70);
  EXPECT_EQ(r.wavesReached, 2);
  EXPECT_EQ(r.picks, 1);
  EXPECT_EQ(r.hero, "Samurai");

  // With no end board the duration falls back to the time of the last event read.
  BalanceRun cut;
  ReadBalanceTrace(R"({"t":3.5,"f":210,"ev":"text","path":"HUD/WaveText","text":"Wave 1/3"})", cut);
  EXPECT_FALSE(cut.finished);
  EXPECT_FALSE(cut.won);
  EXPECT_DOUBLE_EQ(cut.duration, 3.5);
}

TEST(BalanceTest, LevelListsAndTheirFaults) {
  // "5,1-2,2" shows that the result is sorted and a repeated level is kept once. Level 0, a
  // reversed range and trailing text are refused.
  const struct {
    const char* text;
    std::vector<int> levels;  // empty: refused
  } cases[] = {
      {"1-10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"3", {3}},
      {"5,1-2,2", {1, 2, 5}},
      {"", {}},
      {"0-3", {}},
      {"4-2", {}},
      {"1-", {}},
      {"a", {}},
      {"1;2", {}},
      {"2 x", {}},
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    const bool ok = ParseLevelList(c.text, got);
    // A refused text has an empty list in the table, so success is expected exactly when the list
    // is not empty.
    EXPECT_EQ(ok, !c.levels.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(got, c.levels) << c.text;
    }
  }
}

TEST(BalanceTest, RowsSummariseEachLevelAndSkill) {
  std::vector<BalanceRun> runs;
  for (int seed = 1; seed <= 4; ++seed) {
    BalanceRun r;
    r.level = 2;
    r.skill = 1;
    r.seed = static_cast<uint64_t>(seed);
    // Seeds 1 and 2 win, 3 loses and 4 never ends, so each figure below draws on a different set
    // of runs.
    r.finished = seed != 4;
    r.won = seed <= 2;
    r.duration = 10.0 * seed;
    r.goldEarned = seed;
    r.healthLeft = 50 + seed;
    runs.push_back(r);
  }
  const std::vector<BalanceRow> rows = SummariseBalance(runs);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].runs, 4);
  // 2 wins over all 4 runs: the unfinished one counts in the divisor.
  EXPECT_DOUBLE_EQ(rows[0].winRate, 0.5);
  EXPECT_DOUBLE_EQ(rows[0].medianDuration, 20);  // of the three that ended
  EXPECT_DOUBLE_EQ(rows[0].medianHealth, 51.5);  // of the two won
  EXPECT_EQ(rows[0].broken, 1);
}

// The whole tool, small: two levels, both skills, two seeds each, in
// parallel processes of the real program.
TEST(BalanceTest, ASmallBalanceRunWritesTheCsvThePlotAndTheTable) {
  // The process id keeps test processes running side by side out of each other's directory.
  const fs::path out = fs::temp_directory_path() / ("gridkeep-balance-" + std::to_string(::getpid()));
  fs::remove_all(out);
  // The output goes to a file beside the directory, not in it, and 2>&1 must follow the
  // redirection so that errors land there too.
  const std::string cmd = "SDL_AUDIODRIVER=dummy '" + (fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep").string() +
                          "' balance --levels 1-2 --seeds 2 --jobs 4 --out '" + out.string() + "' > '" +
                          (out.string() + ".txt") + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream said(out.string() + ".txt");
  std::stringstream text;
  text << said.rdbuf();
  // WEXITSTATUS means something only after a normal exit, hence the order of the two tests.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();

  std::ifstream csv(out / "balance.csv");
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(
      line,
      "level,seed,skill,won,duration,gold_earned,health_left,waves_reached,picks,hero,finished,exit_code");
  int rows = 0;
  while (std::getline(csv, line)) {
    ++rows;
    // The last two columns are finished and exit_code.
    EXPECT_TRUE(line.ends_with(",1,0")) << "every run reaches an end board and exits 0: " << line;
  }
  EXPECT_EQ(rows, 8);
  std::ifstream png(out / "balance.png", std::ios::binary);
  // A PNG file starts with one non-text byte and then the letters PNG, so the comparison skips the
  // first byte.
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_NE(text.str().find("|     2 |"), std::string::npos) << text.str();
  EXPECT_FALSE(fs::exists(out / "runs")) << "the runs' data dirs are cleaned up";
  fs::remove_all(out);
  fs::remove(out.string() + ".txt");
}

}  // namespace
}  // namespace gk
