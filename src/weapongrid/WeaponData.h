#pragma once
// The weapon grid's records: pieces the player drags (WeaponSO), battle
// weapons per kind (SlotWeaponsSO) and the per-kind run setting. Records are
// loaded once from data/weapons.json and shared by reference; run-time edits
// last until a reload and are never stored.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attacks/CardSO.h"
#include "platform/Object.h"

namespace gk {

class PlacedWeapon;

// The value names double as stored keys ("Arrow", "Axe_Damage").
enum class SlotWeaponType : int { Arrow = 0, Axe = 1, Stone = 2, Bomb = 3 };
inline constexpr int kSlotWeaponTypeCount = 4;
// Empty for a number outside the enumeration.
std::string_view SlotWeaponTypeName(SlotWeaponType t);
std::optional<SlotWeaponType> ParseSlotWeaponType(std::string_view name);

// A board position or offset: x counts columns, y counts rows downward.
struct Vec2Int {
  int x = 0;
  int y = 0;
  bool operator==(const Vec2Int&) const = default;
  Vec2Int operator+(Vec2Int o) const { return {x + o.x, y + o.y}; }
};

// Occupancy of the board, indexed [x][y].
using PlacedWeaponGrid = std::vector<std::vector<Ref<PlacedWeapon>>>;

struct WeaponSO {
  std::string name;  // asset name: the key kinds are compared by as text
  std::string weaponName;
  std::string icon;  // sprite path
  int levelWeapon = 1;
  WeaponSO* nextLevelWeapon = nullptr;
  Vec2Int size{1, 1};
  std::vector<Vec2Int> shapeOffsets{{0, 0}};
};

struct SlotWeaponsSO {
  std::string name;  // asset name
  SlotWeaponType weaponName = SlotWeaponType::Arrow;
  std::vector<std::string> icons;
  std::vector<std::string> FadeOutIcons;
  std::string icon;
  std::string openNewWeaponSprite;
  std::string upgradeWeaponSprite;
  std::string reduceCooldownSprite;
  std::vector<int> levelToIconIndex{0, 1, 1, 2, 2};
  std::vector<float> Damage;
  std::vector<float> Countdawn;
  std::string description;
  AttackType attackType = AttackType::Wizard_MagicBall;
  Ref<GameObject> weaponType;  // firing template, resolved by the panel builder
  std::string weaponTypeName;  // the template's name as authored
  CardSO card;                 // the card the firing template's deck fires

  // Logs "GetNewIcon <level>". Empty when there are no icons.
  std::string GetNewIcon(int level) const;
  // Entry level - 1 of the icon map, held inside the icon lists.
  int IconIndexForLevel(int level) const;

  // Damage and fire interval at a level (entry level - 1). A level the table
  // does not reach takes the nearest entry, and an empty table gives 0 damage
  // or the deck's default interval; either is logged once per table, since
  // the content is then too short for the run.
  float DamageAt(int level) const;
  float CountdawnAt(int level) const;

 private:
  mutable bool _damageWarned = false;
  mutable bool _countdawnWarned = false;
};

struct WeaponSetting {
  SlotWeaponType WeaponType = SlotWeaponType::Arrow;
  SlotWeaponsSO* slotWeaponsSO = nullptr;
  bool Unlocked = false;
  int Level = 1;
  int LevelCountdawn = 1;
  float defaultDamage = 0;
};

// Entry `level` - 1 of a table; a level past either end takes the nearest
// entry, an empty table gives `empty`.
float TableEntry(const std::vector<float>& table, int level, float empty = 0);
// True when `level` has its own entry in the table.
bool TableHasLevel(const std::vector<float>& table, int level);

struct WeaponCatalogue {
  std::vector<std::unique_ptr<WeaponSO>> pieces;  // catalogue order
  std::vector<std::unique_ptr<SlotWeaponsSO>> battleWeapons;
  std::vector<WeaponSetting> weaponSettings;
  std::vector<std::string> selectedIcons;  // cell sprite per offered piece

  const WeaponSO* FindPiece(std::string_view name) const;
  SlotWeaponsSO* FindBattleWeapon(std::string_view name) const;

  // Reads weapons.json under dir. False with `error` naming file, member and
  // fault when the file is malformed.
  bool Load(const std::string& dir, std::string& error);

  // The process-wide catalogue, loaded from the content dir on first use
  // (null, with the error logged, when malformed). Tests may install their own.
  static WeaponCatalogue* Shared();
  static void SetShared(std::unique_ptr<WeaponCatalogue> catalogue);
  static void ResetShared();
};

// Throws ContentError naming file, member and fault.
WeaponCatalogue ParseWeapons(const nlohmann::json& j, const std::string& file);

// Adds the "weapons" validator to the content check.
void RegisterWeaponContentCheck();

}  // namespace gk
