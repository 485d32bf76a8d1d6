/*
 * Turns data/lobby.json into a LobbyContent and checks the result for content faults. Load parses
 * the file and validates its shape, turning a ContentError raised on the way into a returned
 * message. Shared wraps Load in one process-wide instance kept in gShared and gSharedTried, while
 * the registered check loads a private copy and goes on to rules that span several members or
 * reach into the sprites and the battle's levels. Shape faults end the check early; rule faults
 * are gathered together.
 */
#include "lobby/LobbyContent.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "battle/BattleContent.h"
#include "data/ContentCheck.h"
#include "data/JsonFields.h"
#include "platform/Assets.h"
#include "platform/Log.h"

namespace gk {

namespace {

const std::string kFile = "data/lobby.json";

// Reads the array under key as 32-bit ints and reports a bad entry by its index. A fractional
// number such as 2.0 or a quoted "2" is refused, not converted.
std::vector<int> IntArray(const nlohmann::json& obj, const char* key, const std::string& path) {
  std::vector<int> out;
  const auto& a = jsonf::ArrayMember(obj, key, kFile, path, true);
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_number_integer())
      jsonf::Fault(kFile, fmt::format("{}.{}[{}]", path, key, i), "expected an integer");
    // The value is read as 64 bits first so that 3000000000 is caught here; narrowing it straight
    // to int would lose the overflow.
    int64_t n = a[i].get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX)
      jsonf::Fault(kFile, fmt::format("{}.{}[{}]", path, key, i), "out of the 32-bit range");
    out.push_back(static_cast<int>(n));
  }
  return out;
}

std::unique_ptr<LobbyContent> gShared;
// Kept apart from the pointer because a null gShared alone cannot tell a failed load from one not
// yet tried.
bool gSharedTried = false;

}  // namespace

// Members are overwritten as they are read, so after a false return the object may hold a mix of
// new and old values. The lists filled by push_back are cleared first, which lets the same object
// be loaded again.
bool LobbyContent::Load(std::string& error) {
  nlohmann::json j;
  if (!Assets::LoadJson(kFile, j, error)) return false;
  try {
    jsonf::ExpectObject(j, kFile, "");
    matchesPerArena = IntArray(j, "matchesPerArena", "");
    levelOrderByGlobalMatch = IntArray(j, "levelOrderByGlobalMatch", "");
    arenas.clear();
    const auto& a = jsonf::ArrayMember(j, "arenas", kFile, "", true);
    for (size_t i = 0; i < a.size(); ++i) {
      std::string at = fmt::format("arenas[{}]", i);
      jsonf::ExpectObject(a[i], kFile, at);
      arenas.push_back({jsonf::RequiredString(a[i], "name", kFile, at),
                        jsonf::RequiredString(a[i], "picture", kFile, at)});
    }
    const auto& prices = jsonf::Member(j, "unlockPrices", kFile, "");
    jsonf::ExpectObject(prices, kFile, "unlockPrices");
    inventorUnlockPrices = IntArray(prices, "Inventor", "unlockPrices");
    wizardUnlockPrices = IntArray(prices, "Wizard", "unlockPrices");
    samuraiUnlockPrices = IntArray(prices, "Samurai", "unlockPrices");
    upgradePriceBase = jsonf::OptInt(j, "upgradePriceBase", 100, kFile, "");
    cardPrefKeys.clear();
    const auto& keys = jsonf::ArrayMember(j, "cardPrefKeys", kFile, "", true);
    for (size_t i = 0; i < keys.size(); ++i) {
      // A non-string entry becomes nullopt just like an unknown name, so both get the same
      // message. The dereference below relies on Fault not returning.
      auto k = keys[i].is_string() ? ParseSlotWeaponType(keys[i].get<std::string>()) : std::nullopt;
      if (!k)
        jsonf::Fault(kFile, fmt::format("cardPrefKeys[{}]", i),
                     "expected a weapon kind name (Arrow, Axe, Stone, Bomb)");
      cardPrefKeys.push_back(*k);
    }
    const auto& board = jsonf::Member(j, "leaderboard", kFile, "");
    jsonf::ExpectObject(board, kFile, "leaderboard");
    // Both numbers may be absent and then take 60 and 100, the same values the struct starts with.
    rankingRows = jsonf::OptInt(board, "rows", 60, kFile, "leaderboard");
    rankingUpdateInterval = jsonf::OptFloat(board, "updateInterval", 100, kFile, "leaderboard");
    namePool.clear();
    const auto& names = jsonf::ArrayMember(board, "namePool", kFile, "leaderboard", true);
    for (size_t i = 0; i < names.size(); ++i) {
      if (!names[i].is_string())
        jsonf::Fault(kFile, fmt::format("leaderboard.namePool[{}]", i), "expected a string");
      namePool.push_back(names[i].get<std::string>());
    }
  } catch (const ContentError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// The flag is set before loading, so a malformed file is read and logged once and later calls
// return null without another attempt. The pointer is borrowed: gShared keeps the ownership.
const LobbyContent* LobbyContent::Shared() {
  if (!gSharedTried) {
    gSharedTried = true;
    auto c = std::make_unique<LobbyContent>();
    std::string error;
    if (c->Load(error))
      gShared = std::move(c);
    else
      Log::Error(error);
  }
  return gShared.get();
}

// Makes the next Shared call read the file again. Pointers handed out earlier dangle after this.
void LobbyContent::ResetShared() {
  gShared.reset();
  gSharedTried = false;
}

void RegisterLobbyContentCheck() {
  ContentCheck::Register("lobby", [](std::vector<ContentFault>& out) {
    // A local copy is loaded so that the check neither uses nor replaces the shared instance.
    LobbyContent c;
    std::string error;
    nlohmann::json parsed;
    std::string parseError;
    // A file that does not parse is already reported by the content check itself.
    if (!Assets::LoadJson(kFile, parsed, parseError)) return;
    if (!c.Load(error)) {
      // Splits the message at its first two ": " marks. For "data/lobby.json:
      // unlockPrices.Wizard[2]: expected an integer", a is 15 and b is 39, which gives the file,
      // the member and the text from 41 on. With fewer than two marks the whole message is
      // reported without a member.
      auto a = error.find(": ");
      auto b = a == std::string::npos ? a : error.find(": ", a + 2);
      if (b == std::string::npos)
        out.push_back({kFile, "", error});
      else
        out.push_back({error.substr(0, a), error.substr(a + 2, b - a - 2), error.substr(b + 2)});
      return;
    }
    auto fault = [&](const std::string& member, const std::string& message) {
      out.push_back({kFile, member, message});
    };
    if (c.matchesPerArena.size() < 3) fault("matchesPerArena", "the lobby needs at least three arenas");
    for (size_t i = 0; i < c.matchesPerArena.size(); ++i)
      if (c.matchesPerArena[i] < 1)
        fault(fmt::format("matchesPerArena[{}]", i), "an arena needs at least one match");
    // After a win the battle moves on by the stored "battlesTotal", which the
    // lobby writes from the arena it is in; with unequal arenas the two disagree.
    for (size_t i = 1; i < c.matchesPerArena.size(); ++i)
      if (c.matchesPerArena[i] != c.matchesPerArena[0])
        fault(fmt::format("matchesPerArena[{}]", i),
              fmt::format("has {} matches but arena 0 has {}; the battle advances every arena after the same "
                          "number of wins",
                          c.matchesPerArena[i], c.matchesPerArena[0]));
    if (c.arenas.size() != c.matchesPerArena.size())
      fault("arenas", fmt::format("{} arenas are described but matchesPerArena has {}", c.arenas.size(),
                                  c.matchesPerArena.size()));
    for (size_t i = 0; i < c.arenas.size(); ++i)
      if (!std::filesystem::exists(Assets::FullPath("sprites/" + c.arenas[i].picture)))
        fault(fmt::format("arenas[{}].picture", i), "no sprite " + c.arenas[i].picture);
    int globalMatches = 0;
    // Negative counts, already faulted above, add nothing here, so they cannot cancel out real
    // matches. Three arenas of 10 need 30 entries.
    for (int m : c.matchesPerArena) globalMatches += std::max(0, m);
    if (static_cast<int>(c.levelOrderByGlobalMatch.size()) != globalMatches)
      fault("levelOrderByGlobalMatch", fmt::format("has {} entries but the arenas hold {} matches",
                                                   c.levelOrderByGlobalMatch.size(), globalMatches));
    // The battle plays one level further after every win and stays on the last.
    BattleContent battle;
    std::string battleError;
    // If the battle content does not load, levels is 0 and the comparison below is skipped.
    int levels = battle.Load("data", battleError) ? static_cast<int>(battle.levels.size()) : 0;
    for (size_t g = 0; g < c.levelOrderByGlobalMatch.size() && levels > 0; ++g) {
      // With 12 levels, global match 5 must play index 5 and global match 20 must play index 11.
      int want = std::min(static_cast<int>(g), levels - 1);
      if (c.levelOrderByGlobalMatch[g] != want)
        fault(fmt::format("levelOrderByGlobalMatch[{}]", g),
              fmt::format("is {} but after {} wins the battle plays level index {}",
                          c.levelOrderByGlobalMatch[g], g, want));
    }
    for (auto [hero, prices] :
         {std::pair{"Inventor", &c.inventorUnlockPrices}, std::pair{"Wizard", &c.wizardUnlockPrices},
          std::pair{"Samurai", &c.samuraiUnlockPrices}}) {
      std::string at = std::string("unlockPrices.") + hero;
      // The first price is read only once the size test has passed, so an empty list is reported
      // and not indexed.
      if (prices->size() != 4)
        fault(at, fmt::format("needs 4 prices, one per card, not {}", prices->size()));
      else if ((*prices)[0] != 0)
        fault(at + "[0]", "the first card is always free");
      for (size_t i = 0; i < prices->size(); ++i)
        if ((*prices)[i] < 0) fault(fmt::format("{}[{}]", at, i), "a price cannot be negative");
    }
    if (c.upgradePriceBase < 1) fault("upgradePriceBase", "must be 1 or more");
    if (c.cardPrefKeys.size() != 4) fault("cardPrefKeys", "a hero page shows four cards");
    if (c.rankingRows < 60)
      fault("leaderboard.rows", "the board needs 60 rows or more so the player ranks past 50");
    if (c.namePool.empty()) fault("leaderboard.namePool", "the board needs names to draw from");
    if (c.rankingUpdateInterval <= 0) fault("leaderboard.updateInterval", "must be above 0");
  });
}

}  // namespace gk
