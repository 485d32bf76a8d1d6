#pragma once
// `gridkeep balance`: plays every chosen level with the autoplay bot for many
// seeds and skills, each run a headless process of this program in a fresh
// data dir, several at once, and reports win rates and durations as a CSV, a
// plot and a table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gk {

struct BalanceRun {
  int level = 1;  // as the HUD shows it, from 1
  uint64_t seed = 0;
  double skill = 1;
  bool won = false;
  bool finished = false;  // a board came up (else the run broke off)
  int exitCode = 0;
  double duration = 0;  // seconds from the first frame to the end board
  int goldEarned = 0;
  int healthLeft = 0;
  int wavesReached = 0;
  int picks = 0;
  std::string hero;  // the hero picked on the roguelike board; empty for none
};

// What one run's trace says about it (the run's level, seed and skill are
// filled in by the caller).
void ReadBalanceTrace(std::string_view traceText, BalanceRun& out);

struct BalanceRow {
  int level = 0;
  double skill = 0;
  int runs = 0;
  double winRate = 0;
  double medianDuration = 0;
  double medianGold = 0;
  double medianHealth = 0;  // over the runs won
  int broken = 0;           // runs that never reached an end board
};
std::vector<BalanceRow> SummariseBalance(const std::vector<BalanceRun>& runs);

std::string BalanceCsv(const std::vector<BalanceRun>& runs);
std::string BalanceTable(const std::vector<BalanceRow>& rows);
// Draws win rate and median duration by level, a line per skill. False with
// a logged error when the PNG cannot be written.
bool WriteBalancePlot(const std::vector<BalanceRow>& rows, const std::string& contentDir,
                      const std::string& pngPath);

// "1-10", "3", "1,4-6" into level numbers; false on anything else.
bool ParseLevelList(std::string_view text, std::vector<int>& out);

// The subcommand; args start after "balance". Returns the exit code.
int RunBalance(int argc, char** argv);

}  // namespace gk
