// The roguelike choice inside a running battle scene: picked with the pointer,
// applied to the fortress, and the battle going on to the weapon phase.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "roguelike/RoguelikeButton.h"
#include "roguelike/RoguelikeManager.h"
#include "tests/battle/BattleFixture.h"
#include "tests/platform/ui/UiTestUtil.h"

namespace gk::test {
namespace {

class RoguelikeBattle : public BattleTest {};

// The fixture level: waves of 2, 1 and 1 Grunts; wave 2 offers one heal of 20.
TEST_F(RoguelikeBattle, HealPickedWithThePointerHealsAndTheWeaponPhaseOpens) {
  ASSERT_TRUE(LoadFixture());
  GameManager* gm = Start();
  auto* tetris = TetrisWeaponManager::instance.get();
  RoguelikeManager* rm = gm->roguelikeManager.get();
  ASSERT_TRUE(rm);
  ASSERT_EQ(ui()->offeredroguelikes.size(), 3u);
  Fight();
  Seconds(0.5f);
  KillWave("Wave 1");
  Seconds(2.5f);
  Fight();
  Frames(2);
  Seconds(0.5f);
  KillWave("Wave 2");
  Seconds(2.5f);

  ASSERT_TRUE(ui()->roguelikeBoard->activeSelf());
  EXPECT_EQ(ui()->roguelikeText->text(), "Wave 2 complete!\nChoose an option:");
  EXPECT_EQ(Time::timeScale, 0);
  RoguelikeButton* card = ui()->offeredroguelikes[0].get();
  EXPECT_TRUE(card->gameObject()->activeSelf());
  EXPECT_FALSE(ui()->offeredroguelikes[1]->gameObject()->activeSelf());
  EXPECT_EQ(card->nameText->text(), "Health +20");
  const int phases = tetris->phasesOpened;
  const int health = gm->health;

  Log::Capture log;
  Click(card->transform());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "RoguelikeManager: Player picked option 0 of type HealthUp."));
  EXPECT_EQ(gm->health, health + 20);
  EXPECT_EQ(ui()->healthTxt->text(), std::to_string(health + 20));
  EXPECT_EQ(rm->SelectedSprites[0]->sprite, rm->mainOptions[0].GetArtwork());
  EXPECT_EQ(rm->SelectedSprites[0]->color.a, 1.0f);

  Seconds(2.2f);
  EXPECT_FALSE(ui()->roguelikeBoard->activeSelf());
  EXPECT_EQ(tetris->phasesOpened, phases + 1);
  EXPECT_TRUE(TetrisWeaponManager::isTetrisScene);
  Fight();
  Frames(2);
  EXPECT_EQ(Time::timeScale, 1);
}

}  // namespace
}  // namespace gk::test
