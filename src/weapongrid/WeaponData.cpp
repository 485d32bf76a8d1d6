/*
 * Turns data/weapons.json into the catalogue of pieces, battle weapons and per-kind settings, and
 * answers level lookups on those records. ParseWeapons reads the three lists in order through
 * Reader, which throws ContentError with the member path at the first fault; Load turns that into
 * an error string. Shared keeps one process-wide catalogue and loads it on first use. Records
 * refer to each other by raw pointers into objects the catalogue owns, so those pointers last only
 * as long as that catalogue. The content check loads its own copy and reports gaps that parsing
 * lets through.
 */
#include "weapongrid/WeaponData.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "data/ContentCheck.h"
#include "data/JsonFields.h"
#include "platform/Assets.h"
#include "platform/Log.h"

namespace gk {

namespace {

// Indexed by the enum's value, so the order must match SlotWeaponType. The texts are also part of
// stored keys, and renaming one would detach saved unlocks and damage.
constexpr std::array<std::string_view, kSlotWeaponTypeCount> kTypeNames = {"Arrow", "Axe", "Stone", "Bomb"};

// A piece covers at most this many cells, each within this many of its origin.
constexpr size_t kMaxShapeCells = 64;
constexpr int kMaxShapeExtent = 16;

std::unique_ptr<WeaponCatalogue> gShared;
// Tells a failed load from one not yet attempted; gShared is null in both cases.
bool gSharedTried = false;

// Reads optional members of one record, throwing with the member path.
struct Reader {
  // Held by reference, so the parsed document must outlive the reader.
  const nlohmann::json& j;
  std::string file;
  std::string path;

  // Builds messages such as "data/weapons.json: pieces[2].name: missing"; an empty member leaves
  // just the record path.
  [[noreturn]] void Fault(const std::string& member, const std::string& what) const {
    throw ContentError(file + ": " + path + (member.empty() ? "" : "." + member) + ": " + what);
  }
  // An explicit null counts as absent, so the readers below leave the target's default in place.
  bool Has(const char* key) const { return j.contains(key) && !j.at(key).is_null(); }
  void String(const char* key, std::string& into) const {
    if (!Has(key)) return;
    if (!j.at(key).is_string()) Fault(key, "expected a string");
    into = j.at(key).get<std::string>();
  }
  void Int(const char* key, int& into) const {
    if (!Has(key)) return;
    // A number written as 3.0 is a float to the JSON library and is refused here, even though its
    // value is whole.
    if (!j.at(key).is_number_integer()) Fault(key, "expected an integer");
    into = ToInt(j.at(key), key);
  }
  void Float(const char* key, float& into) const {
    if (!Has(key)) return;
    if (!j.at(key).is_number()) Fault(key, "expected a number");
    into = ToFloat(j.at(key), key);
  }
  void Bool(const char* key, bool& into) const {
    if (!Has(key)) return;
    if (!j.at(key).is_boolean()) Fault(key, "expected true or false");
    into = j.at(key).get<bool>();
  }
  const nlohmann::json* Array(const char* key) const {
    if (!Has(key)) return nullptr;
    if (!j.at(key).is_array()) Fault(key, "expected an array");
    return &j.at(key);
  }
  void Strings(const char* key, std::vector<std::string>& into) const {
    const auto* a = Array(key);
    if (!a) return;
    into.clear();
    for (size_t i = 0; i < a->size(); ++i) {
      if (!(*a)[i].is_string()) Fault(std::string(key) + "[" + std::to_string(i) + "]", "expected a string");
      into.push_back((*a)[i].get<std::string>());
    }
  }
  void Floats(const char* key, std::vector<float>& into) const {
    const auto* a = Array(key);
    if (!a) return;
    into.clear();
    for (size_t i = 0; i < a->size(); ++i) {
      if (!(*a)[i].is_number()) Fault(std::string(key) + "[" + std::to_string(i) + "]", "expected a number");
      into.push_back(ToFloat((*a)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    }
  }
  // As with Strings and Floats, a present array replaces the default completely. An absent
  // levelToIconIndex keeps {0, 1, 1, 2, 2}, while an empty array leaves the map empty.
  void Ints(const char* key, std::vector<int>& into) const {
    const auto* a = Array(key);
    if (!a) return;
    into.clear();
    for (size_t i = 0; i < a->size(); ++i) {
      if (!(*a)[i].is_number_integer())
        Fault(std::string(key) + "[" + std::to_string(i) + "]", "expected an integer");
      into.push_back(ToInt((*a)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    }
  }
  // Serves both size and shape offsets. Each coordinate may run from -16 to 16, so 17 is a fault.
  Vec2Int Pair(const nlohmann::json& v, const std::string& member) const {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
      Fault(member, "expected a pair of integers [x, y]");
    const int x = ToInt(v[0], member), y = ToInt(v[1], member);
    if (std::abs(x) > kMaxShapeExtent || std::abs(y) > kMaxShapeExtent)
      Fault(member, fmt::format("must lie within {} cells of the origin", kMaxShapeExtent));
    return {x, y};
  }
  // Values a 32-bit int or a float holds; anything else is a fault, not a wrap.
  int ToInt(const nlohmann::json& v, const std::string& member) const {
    // Large unsigned values are mapped to INT64_MAX before the range test, because reading them as
    // signed could wrap: 18446744073709551615 would become -1 and pass.
    const int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX ? INT64_MAX : v.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) Fault(member, "out of the 32-bit range");
    return static_cast<int>(n);
  }
  float ToFloat(const nlohmann::json& v, const std::string& member) const {
    const double d = v.get<double>();
    // Written as a negated <= so that NaN, for which every ordered comparison is false, is refused
    // too.
    if (!(std::abs(d) <= jsonf::kMaxContentNumber)) Fault(member, "out of range");
    return static_cast<float>(d);
  }
  // An absent kind means Arrow, but a present one must match a name exactly, including case.
  SlotWeaponType Type(const char* key) const {
    if (!Has(key)) return SlotWeaponType::Arrow;
    if (!j.at(key).is_string()) Fault(key, "expected a weapon kind name");
    auto t = ParseSlotWeaponType(j.at(key).get<std::string>());
    if (!t)
      Fault(key, "unknown weapon kind '" + j.at(key).get<std::string>() + "' (Arrow, Axe, Stone or Bomb)");
    return *t;
  }
};

// An absent list reads as empty. Unlike Reader::Has, a null list is a fault, since it is present
// but not an array.
const nlohmann::json& RecordList(const nlohmann::json& j, const char* key, const std::string& file) {
  // Static because the function returns a reference, which a local array would leave dangling.
  static const nlohmann::json kEmpty = nlohmann::json::array();
  if (!j.contains(key)) return kEmpty;
  if (!j.at(key).is_array()) throw ContentError(file + ": " + key + ": expected an array");
  return j.at(key);
}

// Pieces and battle weapons must carry a name, as lookups and duplicate checks use it. Weapon
// settings have none, so ParseWeapons builds their reader directly.
Reader RecordReader(const nlohmann::json& rec, const std::string& file, const std::string& path) {
  if (!rec.is_object()) throw ContentError(file + ": " + path + ": expected an object");
  Reader r{rec, file, path};
  if (!r.Has("name")) r.Fault("name", "missing");
  return r;
}

}  // namespace

std::string_view SlotWeaponTypeName(SlotWeaponType t) {
  int i = static_cast<int>(t);
  return i >= 0 && i < kSlotWeaponTypeCount ? kTypeNames[static_cast<size_t>(i)] : std::string_view{};
}

std::optional<SlotWeaponType> ParseSlotWeaponType(std::string_view name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return static_cast<SlotWeaponType>(i);
  return std::nullopt;
}

// With the map {0, 1, 1, 2, 2}, level 3 reads position 2 and gives 1, while level 9 is held at
// position 4 and gives 2. Only the position is clamped; the entry is returned as stored.
int SlotWeaponsSO::IconIndexForLevel(int level) const {
  // The map is indexed with level - 1; out-of-range levels take the nearest entry
  // so a level past the authored map still shows the top icon.
  if (levelToIconIndex.empty()) return 0;
  int i = std::clamp(level - 1, 0, static_cast<int>(levelToIconIndex.size()) - 1);
  return levelToIconIndex[static_cast<size_t>(i)];
}

// Indexes the map with level itself, not level - 1: on the default map level 1 reads position 1. A
// level outside the map, or an entry outside the icons, falls back to the last icon.
std::string SlotWeaponsSO::GetNewIcon(int level) const {
  Log::Info("GetNewIcon " + std::to_string(level));
  if (icons.empty()) return {};
  if (level >= 0 && level < static_cast<int>(levelToIconIndex.size())) {
    int idx = levelToIconIndex[static_cast<size_t>(level)];
    if (idx >= 0 && idx < static_cast<int>(icons.size())) return icons[static_cast<size_t>(idx)];
  }
  return icons.back();
}

// With {10, 20, 30}, level 2 gives 20, level 7 gives 30 and level 0 gives 10.
float TableEntry(const std::vector<float>& table, int level, float empty) {
  if (table.empty()) return empty;
  const int i = std::clamp(level - 1, 0, static_cast<int>(table.size()) - 1);
  return table[static_cast<size_t>(i)];
}

bool TableHasLevel(const std::vector<float>& table, int level) {
  return level >= 1 && level <= static_cast<int>(table.size());
}

namespace {

// The deck's own default, so a kind without intervals still fires at a sane pace.
constexpr float kDefaultFireInterval = 2;

// Looks up a level and logs the first miss. The flag belongs to the record and covers one table,
// so later misses there stay silent, even for other levels. With three entries, level 5 logs
// "level 3" and returns the third entry.
float ReadTable(const SlotWeaponsSO& so, const std::vector<float>& table, const char* member, int level,
                float empty, bool& warned) {
  if (!warned && !TableHasLevel(table, level)) {
    warned = true;
    if (table.empty())
      Log::Warning(fmt::format("[StaticWeapon] {0} has no {1} entries; it uses {2} at every level.", so.name,
                               member, empty));
    else
      Log::Warning(
          fmt::format("[StaticWeapon] {0} has no {1} entry for level {2}; it uses the nearest, "
                      "level {3}.",
                      so.name, member, level, std::clamp(level, 1, static_cast<int>(table.size()))));
  }
  return TableEntry(table, level, empty);
}

}  // namespace

float SlotWeaponsSO::DamageAt(int level) const {
  return ReadTable(*this, Damage, "Damage", level, 0, _damageWarned);
}

float SlotWeaponsSO::CountdawnAt(int level) const {
  return ReadTable(*this, Countdawn, "Countdawn", level, kDefaultFireInterval, _countdawnWarned);
}

// The pointer stays valid while more pieces are added, because the vector holds unique_ptrs and
// growth moves only those. A linear scan returns the first match, and ParseWeapons refuses
// duplicates.
const WeaponSO* WeaponCatalogue::FindPiece(std::string_view name) const {
  for (auto& p : pieces)
    if (p->name == name) return p.get();
  return nullptr;
}

SlotWeaponsSO* WeaponCatalogue::FindBattleWeapon(std::string_view name) const {
  for (auto& w : battleWeapons)
    if (w->name == name) return w.get();
  return nullptr;
}

// Builds the whole catalogue locally, so a fault at any point throws without handing out a partial
// one. Order matters: piece links need all pieces, and settings need all battle weapons.
WeaponCatalogue ParseWeapons(const nlohmann::json& j, const std::string& file) {
  if (!j.is_object()) throw ContentError(file + ": (root): expected an object");
  WeaponCatalogue c;

  const auto& pieces = RecordList(j, "pieces", file);
  // Runs parallel to c.pieces: each record pushes one entry, empty when it has no next level.
  std::vector<std::string> nextNames;
  for (size_t i = 0; i < pieces.size(); ++i) {
    Reader r = RecordReader(pieces[i], file, "pieces[" + std::to_string(i) + "]");
    auto w = std::make_unique<WeaponSO>();
    r.String("name", w->name);
    // Tested before the record is added, otherwise it would find itself.
    if (c.FindPiece(w->name)) r.Fault("name", "duplicate piece '" + w->name + "'");
    r.String("weaponName", w->weaponName);
    r.String("icon", w->icon);
    r.Int("levelWeapon", w->levelWeapon);
    if (w->levelWeapon < 1) r.Fault("levelWeapon", "must be 1 or more");
    std::string next;
    r.String("nextLevelWeapon", next);
    nextNames.push_back(next);
    if (r.Has("size")) w->size = r.Pair(r.j.at("size"), "size");
    if (const auto* a = r.Array("shapeOffsets")) {
      if (a->size() > kMaxShapeCells)
        r.Fault("shapeOffsets", fmt::format("{} cells, more than {}", a->size(), kMaxShapeCells));
      // Drops the default {0, 0} cell, so an authored empty array really leaves an empty shape,
      // which the content check reports.
      w->shapeOffsets.clear();
      for (size_t k = 0; k < a->size(); ++k)
        w->shapeOffsets.push_back(r.Pair((*a)[k], "shapeOffsets[" + std::to_string(k) + "]"));
    }
    c.pieces.push_back(std::move(w));
  }
  // Links are resolved in a second pass, so a piece may name a next level that appears later in
  // the file.
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (nextNames[i].empty()) continue;
    const WeaponSO* next = c.FindPiece(nextNames[i]);
    if (!next)
      throw ContentError(file + ": pieces[" + std::to_string(i) + "].nextLevelWeapon: unknown piece '" +
                         nextNames[i] + "'");
    c.pieces[i]->nextLevelWeapon = const_cast<WeaponSO*>(next);
  }

  const auto& weapons = RecordList(j, "battleWeapons", file);
  for (size_t i = 0; i < weapons.size(); ++i) {
    Reader r = RecordReader(weapons[i], file, "battleWeapons[" + std::to_string(i) + "]");
    auto w = std::make_unique<SlotWeaponsSO>();
    r.String("name", w->name);
    if (c.FindBattleWeapon(w->name)) r.Fault("name", "duplicate battle weapon '" + w->name + "'");
    w->weaponName = r.Type("weaponName");
    r.Strings("icons", w->icons);
    r.Strings("FadeOutIcons", w->FadeOutIcons);
    r.String("icon", w->icon);
    r.String("openNewWeaponSprite", w->openNewWeaponSprite);
    r.String("upgradeWeaponSprite", w->upgradeWeaponSprite);
    r.String("reduceCooldownSprite", w->reduceCooldownSprite);
    r.Ints("levelToIconIndex", w->levelToIconIndex);
    r.Floats("Damage", w->Damage);
    r.Floats("Countdawn", w->Countdawn);
    // Only intervals that are present are tested here; an empty table passes, and CountdawnAt then
    // supplies the default interval.
    for (size_t k = 0; k < w->Countdawn.size(); ++k)
      if (w->Countdawn[k] <= 0)
        r.Fault("Countdawn[" + std::to_string(k) + "]", "a fire interval must be above 0");
    r.String("description", w->description);
    if (r.Has("attackType")) {
      std::string at;
      r.String("attackType", at);
      auto parsed = ParseAttackType(at);
      if (!parsed) r.Fault("attackType", "unknown attack kind '" + at + "'");
      w->attackType = *parsed;
    }
    r.String("weaponType", w->weaponTypeName);
    // The card is derived from the weapon's own fields, so the name and attackType have to be read
    // first. A weapon named "Bow" gets a card named "BowCard" whose cardName is "Bow".
    w->card.name = w->name + "Card";
    w->card.cardName = w->name;
    w->card.attackType = w->attackType;
    r.String("fireObject", w->card.fireObjectName);
    r.Int("baseDmg", w->card.defaultBaseDmg);
    w->card.ResetRuntime();
    c.battleWeapons.push_back(std::move(w));
  }

  const auto& settings = RecordList(j, "weaponSettings", file);
  for (size_t i = 0; i < settings.size(); ++i) {
    std::string path = "weaponSettings[" + std::to_string(i) + "]";
    if (!settings[i].is_object()) throw ContentError(file + ": " + path + ": expected an object");
    Reader r{settings[i], file, path};
    WeaponSetting s;
    s.WeaponType = r.Type("WeaponType");
    std::string so;
    r.String("slotWeaponsSO", so);
    if (!so.empty()) {
      // Points at a heap object owned by battleWeapons, so the link survives moving the catalogue
      // out of this function.
      s.slotWeaponsSO = c.FindBattleWeapon(so);
      if (!s.slotWeaponsSO) r.Fault("slotWeaponsSO", "unknown battle weapon '" + so + "'");
    }
    r.Bool("Unlocked", s.Unlocked);
    r.Int("Level", s.Level);
    r.Int("LevelCountdawn", s.LevelCountdawn);
    r.Float("defaultDamage", s.defaultDamage);
    // Levels count from 1, since the tables are read at level - 1. There is no upper limit; higher
    // levels take the last entry.
    if (s.Level < 1) r.Fault("Level", "must be 1 or more");
    if (s.LevelCountdawn < 1) r.Fault("LevelCountdawn", "must be 1 or more");
    c.weaponSettings.push_back(s);
  }

  Reader root{j, file, "(root)"};
  root.Strings("selectedIcons", c.selectedIcons);
  return c;
}

// The assignment happens only after a complete parse, so a failed load leaves the present records
// untouched. A successful one destroys them, and pointers taken from the old records must not be
// used afterwards.
bool WeaponCatalogue::Load(const std::string& dir, std::string& error) {
  nlohmann::json j;
  const std::string path = dir + "/weapons.json";
  if (!Assets::LoadJson(path, j, error)) return false;
  try {
    *this = ParseWeapons(j, path);
  } catch (const ContentError& e) {
    error = e.what();
    return false;
  }
  return true;
}

WeaponCatalogue* WeaponCatalogue::Shared() {
  if (!gSharedTried) {
    // Set before loading, so a malformed file is read and logged once and later calls simply
    // return null.
    gSharedTried = true;
    auto c = std::make_unique<WeaponCatalogue>();
    std::string error;
    if (c->Load("data", error))
      gShared = std::move(c);
    else
      Log::Error(error);
  }
  return gShared.get();
}

// Destroys the catalogue installed before, along with every record callers still point to. Marking
// the load as tried keeps Shared from reading the file, even when null is installed.
void WeaponCatalogue::SetShared(std::unique_ptr<WeaponCatalogue> catalogue) {
  gShared = std::move(catalogue);
  gSharedTried = true;
}

// Clearing the flag as well makes the next Shared call load from disk again.
void WeaponCatalogue::ResetShared() {
  gShared.reset();
  gSharedTried = false;
}

void RegisterWeaponContentCheck() {
  ContentCheck::Register("weapons", [](std::vector<ContentFault>& out) {
    const std::string file = "data/weapons.json";
    // A separate catalogue, so running the check neither fills nor replaces the shared one.
    WeaponCatalogue c;
    std::string error;
    if (!c.Load("data", error)) {
      // A load error ends the check, as there are no records to examine.
      out.push_back({file, "", error});
      return;
    }
    // Faults that load but break play.
    for (size_t i = 0; i < c.battleWeapons.size(); ++i) {
      const auto& w = *c.battleWeapons[i];
      std::string at = "battleWeapons[" + std::to_string(i) + "]";
      if (w.icons.empty()) out.push_back({file, at + ".icons", "no icons"});
      if (w.Damage.empty()) out.push_back({file, at + ".Damage", "no damage entries"});
      if (w.Countdawn.empty()) out.push_back({file, at + ".Countdawn", "no fire interval entries"});
      for (size_t k = 0; k < w.levelToIconIndex.size(); ++k) {
        int idx = w.levelToIconIndex[k];
        // An entry must fit both icon lists. With the map {0, 1, 1, 2, 2}, three icons and two
        // FadeOutIcons, positions 3 and 4 are reported.
        if (idx < 0 || idx >= static_cast<int>(w.icons.size()) ||
            idx >= static_cast<int>(w.FadeOutIcons.size()))
          out.push_back(
              {file, at + ".levelToIconIndex[" + std::to_string(k) + "]", "index outside the icon lists"});
      }
    }
    bool arrow = false;
    for (size_t i = 0; i < c.weaponSettings.size(); ++i) {
      const auto& s = c.weaponSettings[i];
      if (s.WeaponType == SlotWeaponType::Arrow) arrow = true;
      // The null test comes first because the kind comparison below reads through the pointer.
      if (!s.slotWeaponsSO)
        out.push_back({file, "weaponSettings[" + std::to_string(i) + "].slotWeaponsSO", "missing"});
      else if (s.slotWeaponsSO->weaponName != s.WeaponType)
        out.push_back({file, "weaponSettings[" + std::to_string(i) + "].slotWeaponsSO",
                       "battle weapon of another kind"});
    }
    if (!arrow)
      out.push_back({file, "weaponSettings", "no Arrow setting: a fresh install could buy nothing"});
    if (c.pieces.empty()) out.push_back({file, "pieces", "no pieces to offer"});
    for (size_t i = 0; i < c.pieces.size(); ++i)
      if (c.pieces[i]->shapeOffsets.empty())
        out.push_back({file, "pieces[" + std::to_string(i) + "].shapeOffsets", "empty shape"});
  });
}

}  // namespace gk
