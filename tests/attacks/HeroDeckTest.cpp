// A hero's deck: no battle weapon owns it, so it fires on its own timer while
// the battle runs, each of its cards in turn, turning the card over to show
// which one fired.
#include <gtest/gtest.h>

#include <memory>

#include "attacks/CardDeckAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/attacks/AttackFixture.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk::test {
namespace {

class HeroDeck : public AttackTest {
 protected:
  void SetUp() override {
    AttackTest::SetUp();
    Time::fixedDeltaTime = 0.5f;
    // Kinds past the last launch nothing and only drift, so every shot stays countable.
    for (int k = 0; k < 3; ++k) {
      cards[k] = Card(static_cast<AttackType>(12 + k));
      cards[k].baseDmg = 7 + k;
      cards[k].artwork = "attacks/art" + std::to_string(k) + ".svg";
    }
    GameObject* d = CreateGameObject("WizardDeck");
    d->SetActive(false);
    GameObject* anim = CreateGameObject("card_anim", d->transform());
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Idle", 1, true);
    controller->AddState("Flip", 0.75f);
    controller->AddTransition("Flip", "Idle").hasExitTime = true;
    anim->AddComponent<Animator>()->SetController(controller);
    face = CreateGameObject("Card_face", anim->transform())->AddComponent<SpriteRenderer>();
    face->sprite = "heroes/card_back.svg";
    deck = d->AddComponent<CardDeckAnimator>();
    deck->deckType = CardDeckAnimator::DeckType::Wizard;
    deck->WizCardBackMat = back;
    deck->defaultBackSprite = "heroes/card_back.svg";
    deck->revertMaterialAfterFire = true;
    deck->revertDelay = 0.75f;
    deck->fireInterval = 2;
    deck->cards = {&cards[0], &cards[1], &cards[2]};
    d->SetActive(true);
    Enemy({0, 2, 0});
    Frames(1, 0);
  }
  void TearDown() override {
    Time::fixedDeltaTime = 0.02f;
    TetrisWeaponManager::isTetrisScene = false;
    AttackTest::TearDown();
  }
  CardSO cards[3];
  std::shared_ptr<Material> back = std::make_shared<Material>();
  SpriteRenderer* face = nullptr;
  CardDeckAnimator* deck = nullptr;
};

TEST_F(HeroDeck, FiresEachCardInTurnWithItsBaseDamage) {
  Frames(16, 0.5f);  // 8 s: four shots
  const int expected[] = {1, 1, 1};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    auto fired = BulletsOf(static_cast<AttackType>(12 + k));
    ASSERT_EQ(static_cast<int>(fired.size()), expected[k] + (k == 0 ? 1 : 0));
    EXPECT_FLOAT_EQ(fired[0]->damage(), 7.0f + k);
    EXPECT_EQ(fired[0]->chainCount, 1) << "one projectile per level of the run";
  }
}

TEST_F(HeroDeck, HoldsInTheWeaponPhaseAndWhilePaused) {
  TetrisWeaponManager::isTetrisScene = true;
  Frames(8, 0.5f);
  EXPECT_EQ(LiveCount(), 0);
  TetrisWeaponManager::isTetrisScene = false;
  deck->PauseFiring();
  Frames(8, 0.5f);
  EXPECT_EQ(LiveCount(), 0);
  deck->ResumeFiring();
  Frames(4, 0.5f);
  EXPECT_EQ(LiveCount(), 1);
}

TEST_F(HeroDeck, TheCardTurnsOverToShowWhatFiredThenShowsItsBackAgain) {
  EXPECT_EQ(face->sharedMaterial(), back);
  EXPECT_EQ(back->GetTexture("_BaseMap"), "heroes/card_back.svg");
  Frames(4, 0.5f);  // the first shot
  EXPECT_EQ(back->GetTexture("_BaseMap"), "attacks/art0.svg");
  EXPECT_EQ(deck->cardAnim->GetCurrentStateName(), "Flip");
  Frames(3, 0.5f);  // past the delay and the flip
  EXPECT_EQ(back->GetTexture("_BaseMap"), "heroes/card_back.svg");
  EXPECT_EQ(deck->cardAnim->GetCurrentStateName(), "Idle");
  Frames(1, 0.5f);  // the second shot shows the next card
  EXPECT_EQ(back->GetTexture("_BaseMap"), "attacks/art1.svg");
}

}  // namespace
}  // namespace gk::test
