/*
 * Loads enemies, levels and prices from JSON and keeps one shared copy for the process. Load reads
 * all three files before parsing any, then parses enemies ahead of levels because levels are
 * checked against them. Parsing faults travel as ContentError and become a false return with a
 * message.
 */
#include "battle/BattleContent.h"

#include <nlohmann/json.hpp>

#include "data/EnemyLooks.h"
#include "platform/Assets.h"
#include "platform/Log.h"

namespace gk {

namespace {
std::unique_ptr<BattleContent> gShared;
// Set before the attempt, so a failed load gives null on later calls without another read or log
// until ResetShared.
bool gSharedTried = false;
}  // namespace

PriceSO ParsePrices(const nlohmann::json& j, const std::string& file) {
  auto fault = [&](const std::string& path, const std::string& what) {
    throw ContentError(file + ": " + path + ": " + what);
  };
  if (!j.is_object()) fault("(root)", "expected an object");
  PriceSO p;
  // A missing key is no fault: the field keeps its PriceSO default. A key of the wrong type
  // throws.
  auto readInt = [&](const char* key, int& into) {
    if (!j.contains(key)) return;
    if (!j.at(key).is_number_integer()) fault(key, "expected an integer");
    into = j.at(key).get<int>();
  };
  readInt("WinCoin", p.WinCoin);
  readInt("BuyPrice", p.BuyPrice);
  readInt("ShufflePrice", p.ShufflePrice);
  readInt("RerollPrice", p.RerollPrice);
  readInt("DecreaseCooldownPrice", p.DecreaseCooldownPrice);
  readInt("UnlockSlotPrice", p.UnlockSlotPrice);
  if (j.contains("WaweCoins")) {
    const auto& a = j.at("WaweCoins");
    if (!a.is_array()) fault("WaweCoins", "expected an array");
    for (size_t i = 0; i < a.size(); ++i) {
      // The path names the element: a string in third place is reported as WaweCoins[2].
      if (!a[i].is_number_integer()) fault("WaweCoins[" + std::to_string(i) + "]", "expected an integer");
      p.WaweCoins.push_back(a[i].get<int>());
    }
  }
  return p;
}

bool BattleContent::Load(const std::string& dir, std::string& error, const TemplateExists& templateExists) {
  auto read = [&](const char* name, nlohmann::json& out) {
    return Assets::LoadJson(dir + "/" + name, out, error);
  };
  nlohmann::json ej, lj, pj;
  if (!read("enemies.json", ej) || !read("levels.json", lj) || !read("prices.json", pj)) return false;
  try {
    // Each result is stored as soon as it parses, so a fault in levels.json leaves the new enemies
    // beside the old levels and prices. Shared discards such an object.
    enemies = ParseEnemies(ej, dir + "/enemies.json", templateExists);
    skipped.clear();
    levels = ParseLevels(lj, dir + "/levels.json", enemies, &skipped);
    prices = ParsePrices(pj, dir + "/prices.json");
  } catch (const ContentError& e) {
    error = e.what();
    return false;
  }
  WarnAboutLevelFaults(levels, prices.WaweCoins, dir + "/levels.json", templateExists);
  return true;
}

const EnemySO* BattleContent::FindEnemy(const std::string& name) const {
  for (auto& e : enemies)
    if (e->name == name) return e.get();
  return nullptr;
}

BattleContent* BattleContent::Shared() {
  if (!gSharedTried) {
    gSharedTried = true;
    auto c = std::make_unique<BattleContent>();
    std::string error;
    if (c->Load("data", error, [](const std::string& n) { return FindEnemyLook(n) != nullptr; }))
      gShared = std::move(c);
    else
      Log::Error(error);
  }
  return gShared.get();
}

void BattleContent::ResetShared() {
  // Destroys the catalogue, so pointers got earlier from Shared or its FindEnemy dangle
  // afterwards.
  gShared.reset();
  gSharedTried = false;
}

}  // namespace gk
