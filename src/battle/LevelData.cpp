/*
 * Turns parsed JSON into enemy kinds and levels, and warns about levels that load but will not
 * play as written. ParseEnemies has to run first: ParseLevels resolves enemy names to raw pointers
 * into its result, and WarnAboutLevelFaults follows those pointers. A fault normally leaves the
 * parser as a ContentError and ends the whole load, but inside a wave's enemy entries and
 * roguelike options it costs only that entry. The last pass changes nothing and only logs.
 */
#include "battle/LevelData.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace gk {

void EnemySO::Attack() const { Log::Info(fmt::format("{0} attacks with power {1}", name, attack)); }
void EnemySO::OnDestroyed() const { Log::Info(name + " has been destroyed!"); }

namespace {

using json = nlohmann::json;
using namespace jsonf;

// The position of a name in kNames is cast straight to OptionType, so the list must keep the order
// of the enumerators: "UpgradeCard" is found at 1 and becomes value 1. Fault has to throw, as
// nothing is returned after it.
OptionType ParseOptionType(const json& v, const std::string& file, const std::string& path) {
  static const char* kNames[] = {"OpenNewWeapon", "UpgradeCard", "ReduceCooldown", "HealthUp"};
  if (v.is_string()) {
    for (int i = 0; i < 4; ++i)
      if (v.get<std::string>() == kNames[i]) return static_cast<OptionType>(i);
    Fault(file, path, "unknown option type \"" + v.get<std::string>() + "\"");
  }
  if (v.is_number_integer()) return static_cast<OptionType>(v.get<int>());
  Fault(file, path, "expected an option type name");
}

// One entry of a list: a fault inside it leaves the entry out, with a warning,
// so one bad line of content costs that line and not the whole game.
template <class Parse>
void SkipOnFault(std::vector<std::string>* skipped, Parse&& parse) {
  // Only ContentError is caught; any other exception still ends the load. The callers append to
  // their list as the last step of parse, so a fault leaves no half-read entry behind.
  try {
    parse();
  } catch (const ContentError& e) {
    Log::Warning(std::string(e.what()) + "; the entry is left out");
    if (skipped) skipped->push_back(e.what());
  }
}

}  // namespace

std::vector<std::unique_ptr<EnemySO>> ParseEnemies(const json& j, const std::string& file,
                                                   const TemplateExists& templateExists) {
  ExpectObject(j, file, "(root)");
  const json& list = ArrayMember(j, "enemies", file, "(root)", true);
  std::vector<std::unique_ptr<EnemySO>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string path = fmt::format("enemies[{}]", i);
    const json& e = list[i];
    ExpectObject(e, file, path);
    auto so = std::make_unique<EnemySO>();
    const json& name = Member(e, "name", file, path);
    // Level entries use an empty enemy name for "none", so a kind without a name would be matched
    // by them.
    if (!name.is_string() || name.get<std::string>().empty()) Fault(file, path + ".name", "expected a name");
    so->name = name.get<std::string>();
    // ParseLevels looks kinds up by name, so names must be unique. A duplicate ends the load; it
    // is not skipped like a bad wave entry.
    for (auto& other : out)
      if (other->name == so->name) Fault(file, path + ".name", "duplicate enemy \"" + so->name + "\"");
    // The field's own initial value is handed over as the default, which keeps the defaults in
    // EnemySO alone, such as 100 for health.
    so->health = OptIntIn(e, "health", so->health, 0, kMaxHealth, file, path);
    so->attack = OptIntIn(e, "attack", so->attack, 0, kMaxAttack, file, path);
    so->moveSpeed = OptFloatIn(e, "moveSpeed", so->moveSpeed, 0, kMaxMoveSpeed, file, path);
    // Every coin is an object that flies to the counter.
    so->rewardedGold = OptIntIn(e, "rewardedGold", so->rewardedGold, 0, kMaxCoins, file, path);
    // Only the template's name is stored here; prefab stays unset. A missing or unknown template
    // brings a warning but keeps the kind, so levels that name it still resolve.
    so->prefabName = OptString(e, "prefab", "", file, path);
    if (so->prefabName.empty())
      Log::Warning(
          fmt::format("{0}: {1}: enemy \"{2}\" has no prefab; it cannot spawn", file, path, so->name));
    else if (templateExists && !templateExists(so->prefabName))
      Log::Warning(fmt::format("{0}: {1}.prefab: unknown template \"{2}\"; enemy \"{3}\" cannot spawn", file,
                               path, so->prefabName, so->name));
    // Each kind is its own heap object, so its address survives growth of the list. Levels keep
    // such addresses.
    out.push_back(std::move(so));
  }
  return out;
}

// The returned levels point into kinds, which must therefore outlive them. Faults in a level, its
// grid or the body of a wave are thrown to the caller; only enemy entries and options are skipped
// one by one.
std::vector<Level> ParseLevels(const json& j, const std::string& file,
                               const std::vector<std::unique_ptr<EnemySO>>& kinds,
                               std::vector<std::string>* skipped) {
  ExpectObject(j, file, "(root)");
  const json& list = ArrayMember(j, "levels", file, "(root)", true);
  std::vector<Level> out;
  for (size_t li = 0; li < list.size(); ++li) {
    std::string lpath = fmt::format("levels[{}]", li);
    const json& lj = list[li];
    ExpectObject(lj, file, lpath);
    Level level;
    // Without this member the level keeps a grid of all zeros.
    if (lj.contains("gridLevelDatas")) {
      const json& g = lj.at("gridLevelDatas");
      std::string gpath = lpath + ".gridLevelDatas";
      ExpectObject(g, file, gpath);
      // Every cell is a few objects drawn and hit-tested each frame.
      level.gridLevelDatas.Width = OptIntIn(g, "Width", 0, 0, kMaxGridSide, file, gpath);
      level.gridLevelDatas.Height = OptIntIn(g, "Height", 0, 0, kMaxGridSide, file, gpath);
      level.gridLevelDatas.CellSize = OptIntIn(g, "CellSize", 0, 0, kMaxCellSize, file, gpath);
      // The upper bound is the cell count of the largest grid, 16 * 16 = 256.
      level.gridLevelDatas.LockCellCount =
          OptIntIn(g, "LockCellCount", 0, 0, kMaxGridSide * kMaxGridSide, file, gpath);
    }
    const json& waves = ArrayMember(lj, "waves", file, lpath, false);
    for (size_t wi = 0; wi < waves.size(); ++wi) {
      std::string wpath = fmt::format("{}.waves[{}]", lpath, wi);
      const json& wj = waves[wi];
      ExpectObject(wj, file, wpath);
      Wave wave;
      wave.goldAmountMultiplier = OptFloat(wj, "goldAmountMultiplier", 1, file, wpath);
      wave.RoguelikeBool = OptBool(wj, "RoguelikeBool", false, file, wpath);
      const json& entries = ArrayMember(wj, "enemies", file, wpath, false);
      for (size_t ei = 0; ei < entries.size(); ++ei) {
        std::string epath = fmt::format("{}.enemies[{}]", wpath, ei);
        const json& ej = entries[ei];
        // The lambda runs at once, inside the call, so capturing the loop's locals by reference
        // holds.
        SkipOnFault(skipped, [&] {
          ExpectObject(ej, file, epath);
          EnemyCount ec;
          ec.count = OptInt(ej, "count", 0, file, epath);
          // Zero and 1000 are accepted, -1 and 1001 are refused. The fault drops this entry alone,
          // and its enemies never enter the wave's declared total.
          if (ec.count < 0) Fault(file, epath + ".count", "must not be negative");
          if (ec.count > kMaxEnemiesPerEntry)
            Fault(file, epath + ".count", fmt::format("must be at most {}", kMaxEnemiesPerEntry));
          std::string kind = OptString(ej, "enemy", "", file, epath);
          for (auto& k : kinds)
            if (k->name == kind) ec.enemy = k.get();
          // An unknown kind is kept with a null enemy. SpawnWave later counts each of its enemies
          // as removed, so the wave can still end.
          if (!kind.empty() && !ec.enemy)
            Log::Warning(fmt::format("{0}: {1}.enemy: unknown enemy \"{2}\"", file, epath, kind));
          wave.enemies.push_back(ec);
        });
      }
      const json& options = ArrayMember(wj, "roguelikeOptions", file, wpath, false);
      for (size_t oi = 0; oi < options.size(); ++oi) {
        std::string opath = fmt::format("{}.roguelikeOptions[{}]", wpath, oi);
        const json& oj = options[oi];
        // Same rule as for enemies: an option with a missing or unknown type name is dropped and
        // the wave keeps the others.
        SkipOnFault(skipped, [&] {
          ExpectObject(oj, file, opath);
          RoguelikeOption o;
          o.type = ParseOptionType(Member(oj, "type", file, opath), file, opath + ".type");
          o.deckName = OptString(oj, "deckName", "", file, opath);
          o.targetDeckName = OptString(oj, "targetDeckName", "", file, opath);
          o.healthAmount = OptInt(oj, "healthAmount", o.healthAmount, file, opath);
          o.description = OptString(oj, "description", "", file, opath);
          wave.roguelikeOptions.push_back(o);
        });
      }
      level.waves.push_back(std::move(wave));
    }
    out.push_back(std::move(level));
  }
  return out;
}

// Expects levels already parsed, with the enemy kinds they point to still alive.
void WarnAboutLevelFaults(const std::vector<Level>& levels, const std::vector<int>& waweCoins,
                          const std::string& file, const TemplateExists& templateExists) {
  for (size_t li = 0; li < levels.size(); ++li) {
    const Level& level = levels[li];
    // Leaving here also protects the message below, where size() - 1 would wrap around for an
    // empty list.
    if (level.waves.empty()) {
      Log::Warning(fmt::format("{0}: level {1} has no waves; it cannot be played", file, li + 1));
      continue;
    }
    // The last wave pays no reward, so n waves need n - 1 entries. Five waves with 3 rewards warn,
    // as 3 + 1 < 5; with 4 rewards they do not.
    if (waweCoins.size() + 1 < level.waves.size())
      Log::Warning(
          fmt::format("{0}: level {1} has {2} waves but WaweCoins holds only {3} rewards (needs {4})", file,
                      li + 1, level.waves.size(), waweCoins.size(), level.waves.size() - 1));
    for (size_t wi = 0; wi < level.waves.size(); ++wi) {
      const Wave& wave = level.waves[wi];
      // The entry number in the warning counts from 0 in the loaded list, while level and wave
      // count from 1. If the file's first entry was dropped while parsing, its second is reported
      // as entry 0.
      for (size_t ei = 0; ei < wave.enemies.size(); ++ei) {
        const EnemyCount& ec = wave.enemies[ei];
        // An entry with no enemies loses nothing by lacking a kind or template.
        if (ec.count <= 0) continue;
        bool noKind = !ec.enemy;
        // Without a templateExists callback only an empty template name is noticed; unknown names
        // pass silently.
        bool noTemplate = ec.enemy && (ec.enemy->prefabName.empty() ||
                                       (templateExists && !templateExists(ec.enemy->prefabName)));
        if (noKind || noTemplate)
          Log::Warning(fmt::format(
              "{0}: level {1} wave {2} entry {3}: {4} missing; its {5} enemies cannot appear and count "
              "as removed",
              file, li + 1, wi + 1, ei, noKind ? "enemy kind" : "template", ec.count));
      }
    }
  }
}

}  // namespace gk
