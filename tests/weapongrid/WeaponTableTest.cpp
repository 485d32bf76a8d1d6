// A kind's Damage and Countdawn tables at and past their ends: what a deck is
// given, and what the log says about content too short for the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "attacks/CardDeckAnimator.h"
#include "platform/Log.h"
#include "roguelike/RoguelikeCardPresenter.h"
#include "roguelike/RoguelikeOption.h"
#include "tests/weapongrid/WeaponGridFixture.h"

namespace gk::test {
namespace {

class WeaponTables : public WeaponGridTest {};

// The fixture's tables hold five entries each.
struct LevelCase {
  const char* name;
  int level, cooldownLevel;
  size_t damageEntry, intervalEntry;  // the entries the deck must be given
  int warnings;                       // one per table that was read past its end
};

TEST_F(WeaponTables, AWeaponAtOrPastItsTopLevelFiresWithTheLastAuthoredEntries) {
  const LevelCase cases[] = {
      {"first level", 1, 1, 0, 0, 0},
      {"top level of both tables", 5, 5, 4, 4, 0},
      {"past the top of both", 6, 9, 4, 4, 2},
      {"past the top of the damage only", 7, 2, 4, 1, 1},
  };
  Open();
  StaticWeapon* w = phase()->spawnedWeapons[0].get();
  DraggableWeapon* d = Offered("Single");
  DragTo(d, CellAt(w->gridPosition.x, w->gridPosition.y)->transform());
  WeaponSetting& setting = phase()->weaponSettings[static_cast<size_t>(w->WeaponType)];
  SlotWeaponsSO* so = setting.slotWeaponsSO;
  CardDeckAnimator* deck = w->cardDeckAnimator.get();
  ASSERT_NE(deck, nullptr);
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh tables each case, so each may warn once.
    auto fresh = std::make_unique<SlotWeaponsSO>();
    fresh->name = so->name;
    fresh->Damage = so->Damage;
    fresh->Countdawn = so->Countdawn;
    setting.slotWeaponsSO = fresh.get();
    setting.Level = c.level;
    setting.LevelCountdawn = c.cooldownLevel;
    Log::Capture log;
    phase()->WeaponsSettingCheck();
    phase()->WeaponsSettingCheck();  // a second read of the same tables says nothing new
    EXPECT_FLOAT_EQ(deck->damage, so->Damage[c.damageEntry]);
    EXPECT_FLOAT_EQ(deck->fireInterval, so->Countdawn[c.intervalEntry]);
    EXPECT_GT(deck->damage, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    EXPECT_EQ(log.Contains(LogLevel::Warning, "no Damage entry for level"), c.level > 5);
    setting.slotWeaponsSO = so;
  }
}

TEST(WeaponTableRead, AnEmptyTableGivesNoDamageAndTheDecksDefaultIntervalWithOneWarningEach) {
  SlotWeaponsSO so;
  so.name = "Bare";
  const float deckDefault = 2;  // a deck's fireInterval before any weapon sets it
  Log::Capture log;
  EXPECT_FLOAT_EQ(so.DamageAt(3), 0);
  EXPECT_FLOAT_EQ(so.CountdawnAt(3), deckDefault);
  EXPECT_FLOAT_EQ(so.CountdawnAt(1), deckDefault);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Bare has no Countdawn entries"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Bare has no Damage entries"));
}

// The cooldown card promises a cut by the percentage in its caption; every
// authored step of every kind's interval table must deliver it.
TEST(WeaponTableRead, ShippedCooldownStepsCutByThePercentageTheCardPromises) {
  RoguelikeOption cooldown;
  cooldown.type = OptionType::ReduceCooldown;
  const std::string caption = RoguelikeCardPresenter::CaptionFor(cooldown);
  const size_t minus = caption.find('-'), percent = caption.find('%');
  ASSERT_TRUE(minus != std::string::npos && percent != std::string::npos) << caption;
  const float promised = std::stof(caption.substr(minus + 1, percent - minus - 1)) / 100;

  WeaponCatalogue shipped;
  std::string error;
  ASSERT_TRUE(shipped.Load(std::string(GRIDKEEP_SOURCE_DIR) + "/content/data", error)) << error;
  ASSERT_FALSE(shipped.battleWeapons.empty());
  for (const auto& w : shipped.battleWeapons)
    for (size_t k = 1; k < w->Countdawn.size(); ++k) {
      SCOPED_TRACE(w->name + " step " + std::to_string(k));
      const float cut = 1 - w->Countdawn[k] / w->Countdawn[k - 1];
      EXPECT_NEAR(cut, promised, 0.005f);
    }
}

}  // namespace
}  // namespace gk::test
