#pragma once
// The lobby's authored content (data/lobby.json): arenas and their matches,
// the level each global match plays, card prices, and the ranking board.
#include <string>
#include <vector>

#include "weapongrid/WeaponData.h"

namespace gk {

struct ArenaInfo {
  std::string name;
  std::string picture;  // sprite path under content/sprites
};

struct LobbyContent {
  std::vector<int> matchesPerArena;
  std::vector<int> levelOrderByGlobalMatch;
  std::vector<ArenaInfo> arenas;
  std::vector<int> inventorUnlockPrices, wizardUnlockPrices, samuraiUnlockPrices;
  int upgradePriceBase = 100;
  std::vector<SlotWeaponType> cardPrefKeys;
  int rankingRows = 60;
  float rankingUpdateInterval = 100;
  std::vector<std::string> namePool;

  // Reads data/lobby.json. False with "<file>: <member>: <fault>" when it is malformed.
  bool Load(std::string& error);
  // Loaded once per process; null (with the error logged) when malformed.
  static const LobbyContent* Shared();
  static void ResetShared();
};

// Adds the lobby's content check: prices, arenas, the ranking board, and that
// the lobby's arenas and level order agree with the battle's win rules.
void RegisterLobbyContentCheck();

}  // namespace gk
