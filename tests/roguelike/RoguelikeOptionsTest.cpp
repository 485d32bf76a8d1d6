// Filling in, showing and picking the roguelike options of one screen.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/roguelike/RoguelikeFixture.h"

namespace gk::test {
namespace {

struct CardCase {
  const char* name;
  OptionType type;
  int arrowLevel, arrowCooldown, healthAmount;
  int oldLevel, newLevel;
  const char* caption;
  const char* picture;  // first image of the slot
  const char* badge;    // the slot's buttonImage
  int litPips;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class RoguelikeCardTest : public RoguelikeTest, public ::testing::WithParamInterface<CardCase> {};

// One option per screen: the weapon it concerns comes from the weapon phase
// (only Arrow is unlocked, Axe and Stone are locked).
TEST_P(RoguelikeCardTest, FillsInTheOptionAndItsCard) {
  const CardCase& c = GetParam();
  Build({}, c.arrowLevel, c.arrowCooldown);
  Open({Option(c.type, c.healthAmount)});
  Frames(1);

  const RoguelikeOption& o = rm->CurrentOptions.at(0);
  EXPECT_EQ(o.oldLevel, c.oldLevel);
  EXPECT_EQ(o.newLevel, c.newLevel);
  EXPECT_EQ(ui->offeredCardSlotTxt[0]->text(), c.caption);
  EXPECT_EQ(Slot(0)->nameText->text(), c.caption);
  std::string picture = c.picture;
  if (c.type == OptionType::OpenNewWeapon) {
    // The unlock card shows the picked locked kind's unlock art.
    ASSERT_TRUE(rm->weaponSetting.slotWeaponsSO);
    EXPECT_FALSE(rm->weaponSetting.Unlocked);
    picture = rm->weaponSetting.slotWeaponsSO->openNewWeaponSprite;
  }
  EXPECT_EQ(FirstImage(0)->sprite, picture);
  EXPECT_EQ(Slot(0)->buttonImage->sprite, c.badge[0] ? std::string(c.badge) : picture);
  EXPECT_EQ(LitPips(0), c.litPips);
  EXPECT_TRUE(Slot(0)->gameObject()->activeSelf());
  EXPECT_FALSE(Slot(1)->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    ByType, RoguelikeCardTest,
    ::testing::Values(
        // Upgrade from level 2 shows the icon of level 2 (icon map {0,1,1,2,2}).
        CardCase{"UpgradeFromTwo", OptionType::UpgradeCard, 2, 1, 25, 2, 3, "2->3", "Arrow_1.svg", "", 2},
        CardCase{"UpgradeFromOne", OptionType::UpgradeCard, 1, 1, 25, 1, 2, "1->2", "Arrow_1.svg", "", 1},
        // Cooldown level 1 shows the icon of level 0.
        CardCase{"CooldownFromOne", OptionType::ReduceCooldown, 1, 1, 25, 1, 2, "Reduce CD -20%",
                 "Arrow_0.svg", "", 1},
        CardCase{"CooldownFromFour", OptionType::ReduceCooldown, 1, 4, 25, 4, 5, "Reduce CD -20%",
                 "Arrow_2.svg", "", 4},
        CardCase{"Unlock", OptionType::OpenNewWeapon, 1, 1, 25, 0, 0, "OpenNewWeapon", "", "", 0},
        // A heal shows the health card in the art window and the empty card picture as its badge.
        CardCase{"Heal", OptionType::HealthUp, 1, 1, 40, 0, 0, "Health +40", "ui/icon_heal.svg",
                 "ui/star.svg", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoguelikeTest, TitleKeepsItsTwoLinesAndTheLogTellsTheSteps) {
  Build();
  Log::Capture log;
  Open({Option(OptionType::UpgradeCard)}, 3);
  Frames(1);
  EXPECT_EQ(ui->roguelikeText->text(), "Wave 3 complete!\nChoose an option:");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "RoguelikeManager: Running roguelike options for wave 3."));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "RoguelikeManager: Prepared roguelike options for display."));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[UIManager] Setting offered slot {i} active: True"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[UIManager] Setting offered slot {i} active: False"));
  EXPECT_TRUE(BoardActive());
  EXPECT_FALSE(driver->done);
}

struct HealCase {
  const char* name;
  bool enable, limitOne;
  int defaultAmount;
  std::vector<int> authored;  // healthAmount of each HealthUp option on the screen
  std::vector<bool> filled;   // got the health card
  std::vector<int> amount;    // healthAmount after the fill-in
};

void PrintTo(const HealCase& c, std::ostream* os) { *os << c.name; }

class RoguelikeHealTest : public RoguelikeTest, public ::testing::WithParamInterface<HealCase> {};

TEST_P(RoguelikeHealTest, FillsInHealsByTheScreenRules) {
  const HealCase& c = GetParam();
  Build();
  rm->enableHealthUp = c.enable;
  rm->limitOneHealthUpPerScreen = c.limitOne;
  rm->defaultHealthUpAmount = c.defaultAmount;
  std::vector<RoguelikeOption> opts;
  for (int a : c.authored) opts.push_back(Option(OptionType::HealthUp, a));
  Open(opts);
  Frames(1);
  for (size_t i = 0; i < c.authored.size(); ++i) {
    SCOPED_TRACE(i);
    const RoguelikeOption& o = rm->CurrentOptions[i];
    EXPECT_EQ(o.targetCard == rm->healthUpCard, c.filled[i]);
    EXPECT_EQ(o.healthAmount, c.amount[i]);
    // An option left as authored is still offered, with the fallback picture.
    EXPECT_TRUE(Slot(i)->gameObject()->activeSelf());
    EXPECT_EQ(FirstImage(i)->sprite, c.filled[i] ? "ui/icon_heal.svg" : "ui/star.svg");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RoguelikeHealTest,
    ::testing::Values(HealCase{"ZeroAmountAndZeroDefaultHealsOne", true, true, 0, {0}, {true}, {1}},
                      HealCase{"ZeroAmountTakesTheDefault", true, true, 30, {-5}, {true}, {30}},
                      HealCase{"OnlyTheFirstOfAScreen", true, true, 25, {0, 0}, {true, false}, {25, 0}},
                      HealCase{"EveryOneWithoutTheLimit", true, false, 25, {0, 10}, {true, true}, {25, 10}},
                      HealCase{"DisabledKeepsTheAuthoredValues", false, true, 25, {0}, {false}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoguelikeTest, TwoUpgradeCardsShareTheLaterChoice) {
  // Two unlocked kinds, so each card picks on its own.
  Settings::SetInt("Axe", 1);
  Build();
  Open({Option(OptionType::UpgradeCard), Option(OptionType::UpgradeCard)});
  Frames(1);
  ASSERT_EQ(weapons->weaponUnlockedSettings.size(), 2u);
  WeaponSetting* remembered = weapons->weaponUnlockedSettings[static_cast<size_t>(weapons->upgradeWeaponR)];
  Seconds(0.6f);
  ClickSlot(0);
  EXPECT_EQ(remembered->Level, 2);
  int upgraded = 0;
  for (WeaponSetting* s : weapons->weaponUnlockedSettings) upgraded += s->Level - 1;
  EXPECT_EQ(upgraded, 1);
}

// Two options, three slots: the third is hidden and the shown cards pop in
// one after the other on real time while the battle is paused.
TEST_F(RoguelikeTest, CardsPopInOneAfterAnotherOnRealTime) {
  Build();
  ui->offeredCardSlotTxt[2]->SetText("stale");
  Open({Option(OptionType::UpgradeCard), Option(OptionType::ReduceCooldown)});
  Frames(1);
  EXPECT_FALSE(Slot(2)->gameObject()->activeSelf());
  EXPECT_EQ(ui->offeredCardSlotTxt[2]->text(), "");
  Seconds(0.1f);
  EXPECT_GT(Slot(0)->transform()->localScale().x, 0.1f);
  EXPECT_EQ(Slot(1)->transform()->localScale().x, 0.0f);
  Seconds(0.2f);
  EXPECT_GT(Slot(1)->transform()->localScale().x, 0.1f);
  Seconds(0.5f);
  EXPECT_NEAR(Slot(0)->transform()->localScale().x, 1.0f, 1e-3f);
  EXPECT_NEAR(Slot(1)->transform()->localScale().x, 1.0f, 1e-3f);
}

TEST_F(RoguelikeTest, FirstClickPicksAndTheBoardClosesSoTheBattleGoesOn) {
  Build();
  Open({Option(OptionType::UpgradeCard), Option(OptionType::ReduceCooldown),
        Option(OptionType::OpenNewWeapon)});
  Seconds(0.8f);
  Log::Capture log;
  ClickSlot(1);
  ClickSlot(0);  // lands while the first pick animates
  ClickSlot(2);

  int picks = 0;
  for (const auto& l : log.lines()) picks += l.text.find("Player picked") != std::string::npos ? 1 : 0;
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "RoguelikeManager: Player picked option 1 of type ReduceCooldown."));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[UIManager] OnOfferedCardClicked: Option 1"));
  EXPECT_TRUE(rm->SelectedRoguelikeOption);
  EXPECT_EQ(rm->SelectedCount, 1);
  const WeaponSetting& arrow = weapons->weaponSettings[0];
  EXPECT_EQ(arrow.LevelCountdawn, 2);
  EXPECT_EQ(arrow.Level, 1);
  EXPECT_FALSE(weapons->weaponSettings[1].Unlocked || weapons->weaponSettings[2].Unlocked);

  // The picked card's art lands in the first icon of the row.
  Image* icon = rm->SelectedSprites[0].get();
  EXPECT_EQ(icon->sprite, "Arrow_0.svg");
  EXPECT_EQ(icon->color.a, 1.0f);
  EXPECT_EQ(rm->SelectedSprites[1]->color.a, 0.0f);

  // Cards shrink away and the board closes about 1.35 s after the click.
  Seconds(1.0f);
  EXPECT_TRUE(BoardActive());
  EXPECT_FALSE(driver->done);
  Seconds(0.8f);
  EXPECT_FALSE(BoardActive());
  Frames(1);
  EXPECT_TRUE(driver->done);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(i)->transform()->localScale().x, 0.0f);
  EXPECT_NEAR(icon->transform()->localScale().x, 1.0f, 1e-3f);
  // The later close of the safety timer leaves it closed.
  Seconds(1.0f);
  EXPECT_FALSE(BoardActive());
}

struct ApplyCase {
  const char* name;
  OptionType type;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class RoguelikeApplyTest : public RoguelikeTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(RoguelikeApplyTest, PickAppliesItsEffectToTheRememberedWeapon) {
  Build();
  Open({Option(GetParam().type)});
  Frames(1);
  WeaponSetting chosen = rm->weaponSetting;
  Seconds(0.5f);
  ClickSlot(0);
  WeaponSetting* after = nullptr;
  for (auto& s : weapons->weaponSettings)
    if (s.WeaponType == chosen.WeaponType) after = &s;
  ASSERT_TRUE(after);
  switch (GetParam().type) {
    case OptionType::OpenNewWeapon:
      EXPECT_TRUE(after->Unlocked);
      EXPECT_EQ(weapons->weaponUnlockedSettings.size(), 2u);
      break;
    case OptionType::UpgradeCard:
      EXPECT_EQ(after->Level, chosen.Level + 1);
      break;
    default:
      EXPECT_EQ(after->LevelCountdawn, chosen.LevelCountdawn + 1);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(ByType, RoguelikeApplyTest,
                         ::testing::Values(ApplyCase{"Unlock", OptionType::OpenNewWeapon},
                                           ApplyCase{"Upgrade", OptionType::UpgradeCard},
                                           ApplyCase{"Cooldown", OptionType::ReduceCooldown}),
                         [](const auto& info) { return std::string(info.param.name); });

// An option the weapon phase cannot serve is not offered, its slot hidden;
// the others stay in their slots and a pick still finds its own option.
TEST_F(RoguelikeTest, OptionWithoutAWeaponIsNotOffered) {
  for (const char* k : {"Axe", "Stone"}) Settings::SetInt(k, 1);  // nothing left to unlock
  Build();
  Log::Capture log;
  Open({Option(OptionType::OpenNewWeapon), Option(OptionType::UpgradeCard)});
  Frames(1);
  EXPECT_FALSE(Slot(0)->gameObject()->activeSelf());
  EXPECT_TRUE(Slot(1)->gameObject()->activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Option 0 of type OpenNewWeapon has no weapon to work on"));
  Seconds(0.6f);
  ClickSlot(1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "RoguelikeManager: Player picked option 1 of type UpgradeCard."));
  int upgraded = 0;
  for (auto& s : weapons->weaponSettings) upgraded += s.Level - 1;
  EXPECT_EQ(upgraded, 1);
}

// With nothing to offer the board would wait for a pick that cannot come.
TEST_F(RoguelikeTest, ScreenWithNothingToOfferIsSkipped) {
  Settings::SetInt("Arrow", 0);  // no weapon unlocked
  Build();
  ASSERT_TRUE(weapons->weaponUnlockedSettings.empty());
  Log::Capture log;
  Open({Option(OptionType::UpgradeCard), Option(OptionType::ReduceCooldown)});
  Frames(1);
  EXPECT_TRUE(driver->done);
  EXPECT_FALSE(BoardActive());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Wave 1 has no option to offer; the choice is skipped."));
}

TEST_F(RoguelikeTest, PickBeyondTheLastIconIsAppliedWithoutOne) {
  Build({.slots = 3, .icons = 1, .pips = 5});
  rm->SelectedCount = 1;  // the only icon is taken
  rm->SelectedSprites[0]->sprite = "earlier.svg";
  Log::Capture log;
  Open({Option(OptionType::UpgradeCard)});
  Seconds(0.5f);
  ClickSlot(0);
  EXPECT_EQ(weapons->weaponSettings[0].Level, 2);
  EXPECT_EQ(rm->SelectedCount, 2);
  EXPECT_EQ(rm->SelectedSprites[0]->sprite, "earlier.svg");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No icon left for pick 2; it is applied without one."));
  Seconds(2.5f);
  EXPECT_TRUE(driver->done);
}

TEST_F(RoguelikeTest, SetActiveHeroStoresBothKeysAndFlushes) {
  Build();
  rm->SetActiveHero("Wizard");
  EXPECT_EQ(rm->ActiveHeroDeckName(), "Wizard");
  EXPECT_EQ(Settings::GetInt("Hero_Wizard"), 1);
  EXPECT_EQ(Settings::GetInt("Deck_Wizard_Active"), 1);
  EXPECT_EQ(Settings::pendingCount(), 0u);
}

}  // namespace
}  // namespace gk::test
