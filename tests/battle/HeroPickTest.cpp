// Picking a hero on the roguelike board brings that hero's deck into the
// battle: its slot and card show beside the top bar and its cards fire.
#include <gtest/gtest.h>

#include "attacks/Bullet.h"
#include "attacks/CardDeckAnimator.h"
#include "roguelike/RoguelikeManager.h"
#include "tests/battle/BattleFixture.h"
#include "tests/platform/ui/UiTestUtil.h"

namespace gk::test {
namespace {

class HeroPick : public BattleTest {
 protected:
  // Three waves of one enemy; the first two end with a roguelike screen.
  GameManager* StartThreeWaves() {
    const EnemySO* grunt = Kind("Grunt", 100000);  // outlives the hero's shots
    content.enemies.back()->attack = 0;            // and leaves the fortress standing
    Level({{{grunt, 1}}, {{grunt, 1}}, {{grunt, 1}}});
    RoguelikeOption heal;
    heal.type = OptionType::HealthUp;
    for (int w = 0; w < 2; ++w) {
      content.levels[0].waves[static_cast<size_t>(w)].RoguelikeBool = true;
      content.levels[0].waves[static_cast<size_t>(w)].roguelikeOptions = {heal};
    }
    content.prices.WaweCoins = {1, 1};
    return Start();
  }
  // Clears a wave and waits for its screen.
  void ClearWaveUntilTheBoardOpens(const std::string& wave) {
    Fight();
    for (int i = 0; i < 600 && !ui()->roguelikeBoard->activeSelf(); ++i) {
      KillWave(wave);
      Frames(1);
    }
    ASSERT_TRUE(ui()->roguelikeBoard->activeSelf());
    Seconds(1);  // the cards pop in
  }
  // Picks the heal, closing the board, and fights again.
  void PickTheUpgradeAndFight() {
    Click(Find("RoguelikeBoard/Options/Option 0"));
    for (int i = 0; i < 300 && ui()->roguelikeBoard->activeSelf(); ++i) Frames(1);
    ASSERT_FALSE(ui()->roguelikeBoard->activeSelf());
    Seconds(0.5f);
    Fight();
  }
  static Transform* Find(const std::string& path) {
    GameObject* hud = nullptr;
    for (const auto& g : Engine::scene().roots())
      if (g->name == "HUD") hud = g.get();
    return hud ? hud->transform()->Find(path) : nullptr;
  }
  static bool Shown(const std::string& hudPath) {
    Transform* t = Find(hudPath);
    return t && t->gameObject()->activeInHierarchy();
  }
};

TEST_F(HeroPick, APickedHeroJoinsTheBattleAndItsDeckFiresItsCards) {
  GameManager* gm = StartThreeWaves();
  ASSERT_EQ(gm->cardDeckAnimators.size(), 3u);
  for (const char* hero : {"Inventor", "Wizard", "Samurai"})
    EXPECT_FALSE(Shown(std::string("HeroLineup/HeroSlot ") + hero)) << hero << ": no hero before the pick";

  ClearWaveUntilTheBoardOpens("Wave 1");
  ASSERT_TRUE(Shown("RoguelikeBoard/HeroPick/Row"));
  Click(Find("RoguelikeBoard/HeroPick/Row/Hero Samurai"));
  EXPECT_EQ(Settings::GetInt("Deck_Samurai_Active", 0), 1);
  EXPECT_EQ(Settings::GetInt("Hero_Samurai", 0), 1);
  Click(Find("RoguelikeBoard/HeroPick/Row/Hero Wizard"));  // one hero per battle
  EXPECT_EQ(Settings::GetInt("Deck_Wizard_Active", 0), 0);

  PickTheUpgradeAndFight();
  CardDeckAnimator* samurai = gm->cardDeckAnimators[2].get();
  ASSERT_NE(samurai, nullptr);
  EXPECT_TRUE(samurai->gameObject()->activeInHierarchy());
  EXPECT_FALSE(gm->cardDeckAnimators[1]->gameObject()->activeInHierarchy());
  EXPECT_TRUE(Shown("HeroLineup/HeroSlot Samurai"));
  EXPECT_FALSE(Shown("HeroLineup/HeroSlot Wizard"));
  ASSERT_EQ(samurai->pool().size(), 4u) << "the Samurai's four cards";

  // Its cards fire in turn while the battle runs.
  std::vector<std::string_view> seen;
  for (int i = 0; i < 60 * 12 && seen.size() < 4; ++i) {
    CardSO* next = samurai->currentCycleCard();
    Frames(1);
    if (samurai->currentCycleCard() != next) seen.push_back(AttackTypeName(next->attackType));
  }
  EXPECT_EQ(seen, (std::vector<std::string_view>{"Samurai_Hammer", "Samurai_Blades", "Samurai_ArrowRain",
                                                 "Samurai_Shiruken_Spinning"}));

  // The next screen offers upgrades only.
  ClearWaveUntilTheBoardOpens("Wave 2");
  EXPECT_FALSE(Shown("RoguelikeBoard/HeroPick/Row"));
}

TEST_F(HeroPick, WithoutAPickNoHeroFightsAndTheNextScreenOffersThemAgain) {
  GameManager* gm = StartThreeWaves();
  ClearWaveUntilTheBoardOpens("Wave 1");
  PickTheUpgradeAndFight();
  for (auto& deck : gm->cardDeckAnimators) EXPECT_FALSE(deck->gameObject()->activeInHierarchy());
  ClearWaveUntilTheBoardOpens("Wave 2");
  EXPECT_TRUE(Shown("RoguelikeBoard/HeroPick/Row"));
}

}  // namespace
}  // namespace gk::test
