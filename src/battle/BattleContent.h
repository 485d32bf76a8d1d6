#pragma once
// The battle's data assets, loaded once from content/data and shared by every
// battle scene of the process.
#include <memory>
#include <string>
#include <vector>

#include "battle/LevelData.h"
#include "weapongrid/PriceCheck.h"

namespace gk {

struct BattleContent {
  std::vector<std::unique_ptr<EnemySO>> enemies;
  std::vector<Level> levels;
  PriceSO prices;
  // Faults the game survives by leaving one entry out ("<file>: <member>:
  // <fault>"), each already logged as a warning.
  std::vector<std::string> skipped;

  // Reads data/enemies.json, data/levels.json and data/prices.json under dir
  // (absolute, or relative to the content dir). False with `error` naming
  // file, member and fault when a file is malformed.
  bool Load(const std::string& dir, std::string& error, const TemplateExists& templateExists = {});
  const EnemySO* FindEnemy(const std::string& name) const;

  // The process-wide catalogue, loaded from the content dir on first use.
  // Null (with the error logged) when the content is malformed; the program
  // loads it before its first frame and stops there if it is.
  static BattleContent* Shared();
  static void ResetShared();
};

PriceSO ParsePrices(const nlohmann::json& j, const std::string& file);

}  // namespace gk
