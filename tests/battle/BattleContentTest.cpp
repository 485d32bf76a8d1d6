/*
 * Checks how battle data is read from JSON, through BattleContent::Load for whole directories and
 * through the single parsers for literal snippets. Faults come in two grades: a wrong shape in the
 * file or in a wave's own members throws ContentError, while a fault inside one of a wave's enemy
 * entries or options only drops that entry with a warning. Log::Capture has to stand before the
 * load, since the warnings are raised while it runs.
 */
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
  // Load returns true in spite of the faults checked below, which are warnings and leave the rest
  // of the content usable.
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
  // Levels count from 1 in these messages and entries from 0: "level 1 has 3 waves" speaks of
  // levels[0], whose three waves were checked above.
  for (const char* w : {"unknown template \"NoSuchTemplate\"", "unknown enemy \"Missing\"",
                        "level 2 wave 1 entry 0: template missing",
                        "level 2 wave 1 entry 1: enemy kind missing", "cannot appear and count as removed",
                        "level 1 has 3 waves but WaweCoins holds only 1", "level 3 has no waves"})
    EXPECT_TRUE(log.Contains(LogLevel::Warning, w)) << w;
}

TEST(BattleContent, MalformedFilesNameFileMemberAndFault) {
  using nlohmann::json;
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"levels": 3})", "levels.json: (root).levels: expected an array"},
      {R"({"levels": [{"waves": [{"RoguelikeBool": 1}]}]})",
       "levels.json: levels[0].waves[0].RoguelikeBool: expected true or false"},
      {R"({"levels": [{"waves": [{"enemies": {"enemy": "A"}}]}]})",
       "levels.json: levels[0].waves[0].enemies: expected an array"},
  };
  std::vector<std::unique_ptr<EnemySO>> kinds;
  for (const Case& c : cases) {
    try {
      ParseLevels(json::parse(c.text), "levels.json", kinds);
      // Reached only if the parser accepts the text; the failure is recorded without leaving the
      // loop, so the later cases still run.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ContentError& e) {
      // The whole text is compared, so a change in the path format or in the wording fails here.
      // Indices in the path count from 0.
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

// A fault inside one enemy entry or roguelike option leaves that entry out,
// keeps its neighbours, and is both logged and handed back.
TEST(BattleContent, AFaultInOneEntryLeavesOnlyThatEntryOut) {
  using nlohmann::json;
  struct Case {
    const char* wave;  // the one wave's members; each list holds a bad entry between two good ones
    size_t enemies, options;
    const char* fault;
  } cases[] = {
      {R"("enemies": [{"count": 1}, {"count": -1}, {"count": 2}])", 2, 0,
       "levels.json: levels[0].waves[0].enemies[1].count: must not be negative"},
      {R"("enemies": [{"count": 1}, {"count": "x"}, {"count": 2}])", 2, 0,
       "levels.json: levels[0].waves[0].enemies[1].count: expected an integer"},
      {R"("enemies": [{"count": 1}, 7, {"count": 2}])", 2, 0,
       "levels.json: levels[0].waves[0].enemies[1]: expected an object"},
      {R"("roguelikeOptions": [{"type": "HealthUp"}, {"type": "Bogus"}, {"type": 1}])", 0, 2,
       "levels.json: levels[0].waves[0].roguelikeOptions[1].type: unknown option type \"Bogus\""},
      {R"("roguelikeOptions": [{"type": "HealthUp"}, {"healthAmount": 5}, {"type": 1}])", 0, 2,
       "levels.json: levels[0].waves[0].roguelikeOptions[1].type: missing"},
  };
  // No kinds are known and the good entries name none, yet they are kept: a missing enemy name is
  // no reason for the parser to drop an entry.
  std::vector<std::unique_ptr<EnemySO>> kinds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Log::Capture log;
    std::vector<std::string> skipped;
    std::vector<Level> levels =
        ParseLevels(json::parse(std::string(R"({"levels": [{"waves": [{)") + c.wave + "}]}]}"), "levels.json",
                    kinds, &skipped);
    const Wave& wave = levels.at(0).waves.at(0);
    EXPECT_EQ(wave.enemies.size(), c.enemies);
    EXPECT_EQ(wave.roguelikeOptions.size(), c.options);
    if (c.enemies) {
      // The last entry has count 2, which proves the parser went on past the bad one in the
      // middle.
      EXPECT_EQ(wave.enemies.back().count, 2);
    }
    if (c.options) {
      // The last option is written as the number 1 and reads as UpgradeCard, so a type may be
      // given by name or by number.
      EXPECT_EQ(wave.roguelikeOptions.back().type, OptionType::UpgradeCard);
    }
    EXPECT_EQ(skipped, std::vector<std::string>{c.fault});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string(c.fault) + "; the entry is left out"));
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
  // A single warning fails this, so a shipped entry that would merely be left out is caught too.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
}  // namespace gk
