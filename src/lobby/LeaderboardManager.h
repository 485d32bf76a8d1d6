#pragma once
// The ranking tab's board of named players. The board is generated, not
// fetched: drawn at random on the first run and stored under "leaderboard",
// then nudged by a few random entries every interval. The player's own cups
// are drawn afresh each time so the player always ranks below the fiftieth.
//
// The stored text is outside input (an old version, a hand edit, a broken
// disk): ParseLeaderboard reads it with limits and never throws; anything it
// refuses regenerates the board with a warning and leaves every other key alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/StoredKeys.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace gk {

struct LeaderboardItem {
  int32_t index = 0;  // 1-based place shown on the board
  std::string name;
  int32_t cups = 0;  // never below 0
};

struct LeaderboardData {
  std::vector<LeaderboardItem> items;
};

// Limits on the stored text; past any of them the board is unusable.
inline constexpr size_t kLeaderboardMaxBytes = 256 * 1024;
inline constexpr int kLeaderboardMaxDepth = 8;
inline constexpr size_t kLeaderboardMaxItems = 4096;
inline constexpr size_t kLeaderboardMaxNameBytes = 64;

// Reads the stored form {"items":[{"index":1,"name":"..","cups":3},..]}.
// Members it does not know are ignored and missing ones keep their defaults;
// a member of the wrong type, a value outside 32 bits, or text past the limits
// gives nullopt and the reason. Negative cups read as 0.
std::optional<LeaderboardData> ParseLeaderboard(std::string_view text, std::string& error);
std::string SerializeLeaderboard(const LeaderboardData& data);

class LeaderboardManager final : public Behaviour<LeaderboardManager> {
 public:
  // Its authored length is the board's size; the entries are replaced at start-up.
  std::vector<LeaderboardItem> lBoardItems;
  Ref<Transform> content;  // the rows, in display order
  Ref<GameObject> youBoard;
  float updateInterval = 100;
  std::vector<std::string> namePool = DefaultNamePool();
  int32_t youCups = 0;
  static constexpr const char* YouKey = keys::YouCups.name;

  static std::vector<std::string> DefaultNamePool();

  void Start() override;
  void LoadOrGenerate();
  void PopulatePlaceholders();
  void PopulateYouBoard();
  Routine PeriodicUpdate();
  // One round of the periodic update without its wait (the routine's body).
  void ApplyRandomUpdates();

 private:
  void Store();
  static void FillRow(Transform* row, const std::string& place, const std::string& name,
                      const std::string& cups);
};

}  // namespace gk
