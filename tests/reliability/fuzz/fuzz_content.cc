// Content files: the first byte picks the reader (enemies, levels, prices),
// the rest is the file. Levels are read against the shipped enemies.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "battle/BattleContent.h"
#include "battle/LevelData.h"
#include "data/JsonFields.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace {

// Parsed on the first call and kept for the life of the process, so the reference stays valid and
// later inputs don't pay for the file again. If the parser rejects the file the list is empty, and
// levels are read against no enemies.
const std::vector<std::unique_ptr<gk::EnemySO>>& ShippedEnemies() {
  static const auto kinds = [] {
    std::ifstream in(GRIDKEEP_SOURCE_DIR "/content/data/enemies.json");
    // The false turns exceptions off: bad JSON gives a discarded value instead of a parse error,
    // which the catch below does not cover.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    try {
      return gk::ParseEnemies(j, "enemies.json", [](const std::string&) { return true; });
    } catch (const gk::ContentError&) {
      return std::vector<std::unique_ptr<gk::EnemySO>>{};
    }
  }();
  return kinds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gk::Log::SetStderrEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  // Skips the selector byte. The size check above keeps size - 1 from wrapping round.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  nlohmann::json j;
  gk::JsonFault fault;
  if (!gk::ParseJsonLimited(text, j, fault)) return 0;
  try {
    // The remainder maps each byte value to a reader: 7 % 3 is 1, so a leading 7 reads levels.
    switch (data[0] % 3) {
      case 0:
        gk::ParseEnemies(j, "enemies.json", [](const std::string&) { return true; });
        break;
      case 1: {
        auto levels = gk::ParseLevels(j, "levels.json", ShippedEnemies());
        gk::WarnAboutLevelFaults(levels, {1, 2, 3}, "levels.json");
        break;
      }
      default:
        gk::ParsePrices(j, "prices.json");
        break;
    }
  } catch (const gk::ContentError&) {
    // A fault the checker reports: fine.
  }
  return 0;
}
