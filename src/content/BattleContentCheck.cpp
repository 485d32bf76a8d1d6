/*
 * Registers the "battle" content check, which loads the battle data afresh and reports what would
 * make a level unplayable or run past a table. A load error ends the check with a single fault;
 * entries the loader skipped are reported and the check goes on. Enemies and levels are then
 * checked by themselves, and last the levels against the weapon catalogue, if that loads. The
 * helpers append to one shared list and carry on after a fault, so a single run shows as many
 * problems as it can.
 */
#include "content/BattleContentCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/BattleContent.h"
#include "content/BattleTemplates.h"
#include "data/ContentCheck.h"
#include "weapongrid/WeaponData.h"

namespace gk {

namespace {

// Faults name their file with these; kLevels also stands in when a loader error carries no file
// name.
const std::string kEnemies = "data/enemies.json";
const std::string kLevels = "data/levels.json";
const std::string kPrices = "data/prices.json";
const std::string kWeapons = "data/weapons.json";

// Loader errors read "<file>: <member>: <fault>"; split them back apart.
ContentFault SplitError(const std::string& error, const std::string& fallbackFile) {
  // Only the first two separators split, so a later ": " stays inside the fault text. "f: m: bad:
  // 3" gives f, m and "bad: 3"; "f: bad" gives an empty member.
  auto a = error.find(": ");
  if (a == std::string::npos) return {fallbackFile, "", error};
  auto b = error.find(": ", a + 2);
  if (b == std::string::npos) return {error.substr(0, a), "", error.substr(a + 2)};
  return {error.substr(0, a), error.substr(a + 2, b - a - 2), error.substr(b + 2)};
}

// A roguelike screen is the choice after a wave; the last wave has none.
bool ScreenOffers(const Wave& wave, OptionType type) {
  // Without the flag the options count for nothing, even if some are listed. An option type listed
  // twice on one screen still counts as one offer.
  if (!wave.RoguelikeBool) return false;
  return std::any_of(wave.roguelikeOptions.begin(), wave.roguelikeOptions.end(),
                     [&](const RoguelikeOption& o) { return o.type == type; });
}

// The most picks of `type` one battle of this level allows: one per screen.
int ScreensOffering(const Level& level, OptionType type) {
  // Comparing wi + 1 with the size leaves out the last wave and also copes with an empty list,
  // where size() - 1 would wrap around. Three waves give at most two screens.
  int n = 0;
  for (size_t wi = 0; wi + 1 < level.waves.size(); ++wi)
    if (ScreenOffers(level.waves[wi], type)) ++n;
  return n;
}

// With no screens at all the level stays 0, so it means something only when screens is above 0.
struct Reach {
  int screens = 0;
  size_t level = 0;  // the level that allows them
};

Reach MostScreens(const std::vector<Level>& levels, OptionType type) {
  Reach r;
  for (size_t li = 0; li < levels.size(); ++li) {
    int n = ScreensOffering(levels[li], type);
    // The strict comparison keeps the first level on a tie, so the fault names the earliest one
    // that reaches the maximum.
    if (n > r.screens) r = {n, li};
  }
  return r;
}

void CheckEnemies(const BattleContent& c, std::vector<ContentFault>& out) {
  if (c.enemies.empty()) out.push_back({kEnemies, "enemies", "no enemy kinds"});
  for (size_t i = 0; i < c.enemies.size(); ++i) {
    const EnemySO& e = *c.enemies[i];
    const std::string at = fmt::format("enemies[{}]", i);
    // Zero is refused for health and speed but allowed for attack, so a harmless enemy is valid
    // content.
    if (e.health <= 0) out.push_back({kEnemies, at + ".health", "must be above 0"});
    if (e.attack < 0) out.push_back({kEnemies, at + ".attack", "must not be negative"});
    if (e.moveSpeed <= 0) out.push_back({kEnemies, at + ".moveSpeed", "must be above 0"});
    if (e.prefabName.empty())
      out.push_back({kEnemies, at + ".prefab", "missing: \"" + e.name + "\" could never spawn"});
    else if (!BattleTemplates::HasEnemyTemplate(e.prefabName))
      out.push_back({kEnemies, at + ".prefab", "unknown enemy template \"" + e.prefabName + "\""});
  }
}

void CheckLevels(const BattleContent& c, std::vector<ContentFault>& out) {
  if (c.levels.empty()) out.push_back({kLevels, "levels", "no levels"});
  // The longest level sets how many wave rewards the price table must hold; that test waits until
  // the loop has seen every level.
  size_t mostWaves = 0;
  for (size_t li = 0; li < c.levels.size(); ++li) {
    const Level& level = c.levels[li];
    const std::string lat = fmt::format("levels[{}]", li);
    const GridLevelData& g = level.gridLevelDatas;
    const std::string gat = lat + ".gridLevelDatas";
    if (g.Width <= 0) out.push_back({kLevels, gat + ".Width", "must be above 0"});
    if (g.Height <= 0) out.push_back({kLevels, gat + ".Height", "must be above 0"});
    if (g.CellSize <= 0) out.push_back({kLevels, gat + ".CellSize", "must be above 0"});
    // Stays 0 when either side is not positive, which skips the lock test below, as the bad side
    // is already reported. On a 5x4 grid 19 locked cells pass and 20 do not.
    const long cells = g.Width > 0 && g.Height > 0 ? static_cast<long>(g.Width) * g.Height : 0;
    if (g.LockCellCount < 0)
      out.push_back({kLevels, gat + ".LockCellCount", "must not be negative"});
    else if (cells > 0 && g.LockCellCount >= cells)
      out.push_back({kLevels, gat + ".LockCellCount",
                     fmt::format("{} locked cells leave none free on a {}x{} grid", g.LockCellCount, g.Width,
                                 g.Height)});

    if (level.waves.empty()) out.push_back({kLevels, lat + ".waves", "no waves: the level cannot be played"});
    mostWaves = std::max(mostWaves, level.waves.size());
    for (size_t wi = 0; wi < level.waves.size(); ++wi) {
      const Wave& wave = level.waves[wi];
      const std::string wat = fmt::format("{}.waves[{}]", lat, wi);
      for (size_t ei = 0; ei < wave.enemies.size(); ++ei) {
        const EnemyCount& ec = wave.enemies[ei];
        // An unresolved enemy with a count of 0 adds nothing to the wave, so it is let through.
        if (ec.enemy || ec.count == 0) continue;
        // The loader leaves an unknown name unresolved; the entry still counts, so the level can't be won.
        out.push_back({kLevels, fmt::format("{}.enemies[{}].enemy", wat, ei),
                       "no such enemy kind: its enemies still count, so the level could never be won"});
      }
      // The last wave shows no choice, so it may have the roguelike flag set with an empty option
      // list. Option types are still checked on each wave, flag or not.
      const bool last = wi + 1 == level.waves.size();
      if (wave.RoguelikeBool && !last && wave.roguelikeOptions.empty())
        out.push_back({kLevels, wat + ".roguelikeOptions", "a roguelike choice with nothing to choose"});
      for (size_t oi = 0; oi < wave.roguelikeOptions.size(); ++oi) {
        int t = static_cast<int>(wave.roguelikeOptions[oi].type);
        // The type is checked as a number because the enum may hold a value read from the file
        // that has no option behind it; 0 to 3 are accepted.
        if (t < 0 || t > 3)
          out.push_back({kLevels, fmt::format("{}.roguelikeOptions[{}].type", wat, oi),
                         fmt::format("no option type {}", t)});
      }
    }
  }
  // Rewards fall between waves, so five waves need four: three entries give 3 + 1 < 5 and a fault.
  // Adding 1 on the left avoids an unsigned subtraction from an empty table.
  if (mostWaves > 1 && c.prices.WaweCoins.size() + 1 < mostWaves)
    out.push_back({kPrices, "WaweCoins",
                   fmt::format("holds {} rewards but a level has {} waves (needs {})",
                               c.prices.WaweCoins.size(), mostWaves, mostWaves - 1)});
  for (size_t i = 0; i < c.prices.WaweCoins.size(); ++i)
    if (c.prices.WaweCoins[i] < 0)
      out.push_back({kPrices, fmt::format("WaweCoins[{}]", i), "a reward must not be negative"});
  const std::pair<const char*, int> prices[] = {{"WinCoin", c.prices.WinCoin},
                                                {"BuyPrice", c.prices.BuyPrice},
                                                {"RerollPrice", c.prices.RerollPrice},
                                                {"UnlockSlotPrice", c.prices.UnlockSlotPrice}};
  for (auto& [name, value] : prices)
    if (value < 0) out.push_back({kPrices, name, "must not be negative"});
}

// Rules that need both the levels and the weapon catalogue.
void CheckWeaponReach(const BattleContent& c, const WeaponCatalogue& w, std::vector<ContentFault>& out) {
  // The three maxima are taken separately and may come from different levels, so each fault names
  // the level of its own option type.
  const Reach upgrades = MostScreens(c.levels, OptionType::UpgradeCard);
  const Reach cooldowns = MostScreens(c.levels, OptionType::ReduceCooldown);
  const Reach unlocks = MostScreens(c.levels, OptionType::OpenNewWeapon);

  const bool anyWeaponOption = upgrades.screens + cooldowns.screens + unlocks.screens > 0;
  if (anyWeaponOption && w.weaponSettings.empty())
    out.push_back({kWeapons, "weaponSettings", "roguelike options pick weapons, but there are none"});

  // Arrow starts unlocked on a fresh install; every other kind is there to be unlocked.
  int lockable = 0;
  // Counts the weapons that can still be locked when a battle starts. With two of them, a level
  // with three unlock screens is reported, since the third could have nothing left to offer.
  for (const auto& s : w.weaponSettings)
    if (!s.Unlocked && s.WeaponType != SlotWeaponType::Arrow) ++lockable;
  if (unlocks.screens > lockable)
    out.push_back({kLevels, fmt::format("levels[{}]", unlocks.level),
                   fmt::format("{} screens offer to unlock a weapon but only {} can start locked",
                               unlocks.screens, lockable)});

  for (size_t i = 0; i < w.weaponSettings.size(); ++i) {
    const WeaponSetting& s = w.weaponSettings[i];
    const SlotWeaponsSO* so = s.slotWeaponsSO;
    if (!so) continue;  // the weapon validator reports it
    // Settings point at their weapon record, so its index for the fault path is found by comparing
    // addresses.
    size_t bi = 0;
    while (bi < w.battleWeapons.size() && w.battleWeapons[bi].get() != so) ++bi;
    const std::string at = fmt::format("battleWeapons[{}]", bi);
    // Takes the worst case, where every upgrade pick of a battle goes to the same weapon. A weapon
    // starting at level 1 with four upgrade screens reaches 5, so its damage and icon tables need
    // at least five entries.
    const int topLevel = s.Level + upgrades.screens;
    const int topCooldown = s.LevelCountdawn + cooldowns.screens;
    const std::string why =
        fmt::format("levels[{}] lets {} reach", upgrades.level, SlotWeaponTypeName(s.WeaponType));
    if (static_cast<int>(so->Damage.size()) < topLevel)
      out.push_back(
          {kWeapons, at + ".Damage",
           fmt::format("{} level {} but the table holds {} entries", why, topLevel, so->Damage.size())});
    if (static_cast<int>(so->levelToIconIndex.size()) < topLevel)
      out.push_back({kWeapons, at + ".levelToIconIndex",
                     fmt::format("{} level {} but only {} levels have an icon", why, topLevel,
                                 so->levelToIconIndex.size())});
    // Cooldown has its own level counter and its own count of screens, so the message is built
    // from cooldowns.level and not from the upgrade text above.
    if (static_cast<int>(so->Countdawn.size()) < topCooldown)
      out.push_back({kWeapons, at + ".Countdawn",
                     fmt::format("levels[{}] lets {} reach cooldown level {} but the table holds {} entries",
                                 cooldowns.level, SlotWeaponTypeName(s.WeaponType), topCooldown,
                                 so->Countdawn.size())});
  }

  // The spawn row offers the first four pieces, each drawn with its own cell sprite.
  const size_t offered = std::min<size_t>(w.pieces.size(), 4);
  // With fewer than four pieces only those present are checked. Icons in selectedIcons pair with
  // pieces by index, and the size test comes first so that a short list is not read past its end.
  for (size_t i = 0; i < offered; ++i) {
    if (w.pieces[i]->icon.empty()) out.push_back({kWeapons, fmt::format("pieces[{}].icon", i), "missing"});
    if (i >= w.selectedIcons.size() || w.selectedIcons[i].empty())
      out.push_back({kWeapons, fmt::format("selectedIcons[{}]", i),
                     fmt::format("no cell sprite for offered piece \"{}\"", w.pieces[i]->name)});
  }
}

}  // namespace

void RegisterBattleContentCheck() {
  ContentCheck::Register("battle", [](std::vector<ContentFault>& out) {
    BattleContent c;
    std::string error;
    // Template names are checked during the load through the callback. After a failure the content
    // may be incomplete, so nothing further is checked.
    if (!c.Load("data", error, [](const std::string& n) { return BattleTemplates::HasEnemyTemplate(n); })) {
      out.push_back(SplitError(error, kLevels));
      return;
    }
    // These entries did not stop the load, but each is still reported as a fault of its own.
    for (const std::string& fault : c.skipped) out.push_back(SplitError(fault, kLevels));
    CheckEnemies(c, out);
    CheckLevels(c, out);
    WeaponCatalogue w;
    if (w.Load("data", error))
      CheckWeaponReach(c, w, out);  // a malformed file is the weapon check's to report
  });
}

}  // namespace gk
