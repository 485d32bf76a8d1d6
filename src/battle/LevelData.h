#pragma once
// Authored battle content: enemy kinds, levels with their waves, and the level
// list component the coordinator reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/JsonFields.h"
#include "platform/Object.h"
#include "roguelike/RoguelikeManager.h"

namespace gk {

// One enemy kind. The template is named in the data and resolved to a live
// template object when a battle scene is built.
struct EnemySO {
  std::string name;
  int health = 100;
  int attack = 10;
  float moveSpeed = 1;
  int rewardedGold = 0;
  std::string prefabName;
  Ref<GameObject> prefab;

  void Attack() const;
  void OnDestroyed() const;
};

struct EnemyCount {
  const EnemySO* enemy = nullptr;  // owned by the content catalogue
  int count = 0;
};

struct Wave {
  float goldAmountMultiplier = 1;
  bool RoguelikeBool = false;
  std::vector<EnemyCount> enemies;
  std::vector<RoguelikeOption> roguelikeOptions;
};

// Bounds on authored levels and enemies. Past them the loader refuses the
// value and --check-content reports it: a grid side of 100,000 or an enemy
// count of 2^31 would exhaust memory or stall every frame.
inline constexpr int kMaxGridSide = 16;
inline constexpr int kMaxCellSize = 1000;
inline constexpr int kMaxEnemiesPerEntry = 1000;
inline constexpr int kMaxHealth = 100000000;
inline constexpr int kMaxAttack = 1000000;
inline constexpr float kMaxMoveSpeed = 100;
inline constexpr int kMaxCoins = 100;

struct GridLevelData {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t CellSize = 0;
  int32_t LockCellCount = 0;
};

struct Level {
  std::vector<Wave> waves;
  GridLevelData gridLevelDatas;
};

class LevelManager final : public Behaviour<LevelManager> {
 public:
  std::vector<Level> levels;
};

using TemplateExists = std::function<bool(const std::string& name)>;

// Parses enemies.json. Throws ContentError on a malformed file; an unknown
// template name is only a warning (the kind then cannot spawn).
std::vector<std::unique_ptr<EnemySO>> ParseEnemies(const nlohmann::json& j, const std::string& file,
                                                   const TemplateExists& templateExists);

// Parses levels.json against the loaded kinds. Throws ContentError on a
// malformed file; logs a warning for each authoring fault that still loads.
// A fault inside one wave's enemy entry or roguelike option (a negative or
// mistyped count, an option without a known type) leaves that entry out with
// a warning, and the fault ("<file>: <member>: <fault>") goes into `skipped`.
std::vector<Level> ParseLevels(const nlohmann::json& j, const std::string& file,
                               const std::vector<std::unique_ptr<EnemySO>>& kinds,
                               std::vector<std::string>* skipped = nullptr);

// Warnings for faults that load but break play: unspawnable entries (which
// make the level unwinnable), too few wave rewards, levels without waves.
void WarnAboutLevelFaults(const std::vector<Level>& levels, const std::vector<int>& waweCoins,
                          const std::string& file, const TemplateExists& templateExists = {});

}  // namespace gk
