#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "battle/BattleContent.h"
#include "content/BattleTemplates.h"
#include "platform/Log.h"

namespace gk {
namespace {

TEST(BattleContent, FixtureLoadsWithWarningsForEveryAuthoringFault) {
  BattleContent c;
  std::string error;
  Log::Capture log;
  ASSERT_TRUE(c.Load(std::string(GRIDKEEP_SOURCE_DIR) + "/tests/fixtures/battle", error,
                     [](const std::string& n) { return BattleTemplates::HasEnemyTemplate(n); }))
      << error;
  ASSERT_EQ(c.levels.size(), 3u);
  EXPECT_EQ(c.levels[0].waves.size(), 3u);
  EXPECT_EQ(c.levels[0].gridLevelDatas.Width, 4);
  EXPECT_EQ(c.levels[0].waves[1].roguelikeOptions.at(0).healthAmount, 20);
  EXPECT_EQ(c.prices.WinCoin, 70);
  EXPECT_EQ(c.FindEnemy("Grunt")->health, 30);
  EXPECT_EQ(c.FindEnemy("Grunt")->attack, 10);  // default
  for (const char* w :
       {"unknown template \"NoSuchTemplate\"", "unknown enemy \"Missing\"",
        "level 2 wave 1 entry 0: template missing", "level 2 wave 1 entry 1: enemy kind missing",
        "CAN NEVER BE WON", "level 1 has 3 waves but WaweCoins holds only 1", "level 3 has no waves"})
    EXPECT_TRUE(log.Contains(LogLevel::Warning, w)) << w;
}

TEST(BattleContent, MalformedFilesNameFileMemberAndFault) {
  using nlohmann::json;
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"levels": 3})", "levels.json: (root).levels: expected an array"},
      {R"({"levels": [{"waves": [{"enemies": [{"enemy": "A", "count": "x"}]}]}]})",
       "levels.json: levels[0].waves[0].enemies[0].count: expected an integer"},
      {R"({"levels": [{"waves": [{"RoguelikeBool": 1}]}]})",
       "levels.json: levels[0].waves[0].RoguelikeBool: expected true or false"},
      {R"({"levels": [{"waves": [{"roguelikeOptions": [{"type": "Bogus"}]}]}]})",
       "levels.json: levels[0].waves[0].roguelikeOptions[0].type: unknown option type \"Bogus\""},
      {R"({"levels": [{"waves": [{"enemies": [{"count": -1}]}]}]})",
       "levels.json: levels[0].waves[0].enemies[0].count: must not be negative"},
  };
  std::vector<std::unique_ptr<EnemySO>> kinds;
  for (const Case& c : cases) {
    try {
      ParseLevels(json::parse(c.text), "levels.json", kinds);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  try {
    ParseEnemies(json::parse(R"({"enemies": [{"name": "A", "moveSpeed": "fast"}]})"), "enemies.json", {});
    ADD_FAILURE();
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), "enemies.json: enemies[0].moveSpeed: expected a number");
  }
  try {
    ParsePrices(json::parse(R"({"WaweCoins": [1, "two"]})"), "prices.json");
    ADD_FAILURE();
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), "prices.json: WaweCoins[1]: expected an integer");
  }
}

TEST(BattleContent, ShippedContentLoads) {
  BattleContent c;
  std::string error;
  Log::Capture log;
  ASSERT_TRUE(c.Load(std::string(GRIDKEEP_SOURCE_DIR) + "/content/data", error, [](const std::string& n) {
    return BattleTemplates::HasEnemyTemplate(n);
  })) << error;
  EXPECT_FALSE(c.levels.empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
}  // namespace gk
