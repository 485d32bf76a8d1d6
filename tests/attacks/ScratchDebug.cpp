/*
 * Runs a one-card deck beside a single enemy for five half-second steps and prints its timer,
 * bullet counts and current card, then fires the same card directly so the counts can be compared.
 * It asserts nothing.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "attacks/CardDeckAnimator.h"
#include "tests/attacks/AttackFixture.h"
#include "weapongrid/StaticWeapon.h"
namespace gk::test {
TEST_F(AttackTest, ScratchDeck) {
  Time::fixedDeltaTime = 0.5f;
  CardSO card = Card(AttackType::Samurai_Blades);
  card.attackType = static_cast<AttackType>(12);
  GameObject* w = CreateGameObject("Weapon");
  auto* weapon = w->AddComponent<StaticWeapon>();
  weapon->isActive = true;
  auto* deck = CreateGameObject("Deck", w->transform())->AddComponent<CardDeckAnimator>();
  // The deck gets the address of a local, so the card must outlive the frames below.
  deck->cards = {&card};
  deck->staticWeapon = weapon;
  deck->GetNewSetting(1, 5, 2);
  Enemy({0, 2, 0});
  Frames(1, 0);
  for (int s = 0; s < 5; ++s) {
    Frames(1, 0.5f);
    std::printf("step %d timer %f bullets %zu all %zu cur %p\n", s, deck->timer, Bullets().size(),
                FindObjectsOfType<Bullet>(true).size(), (void*)deck->currentCycleCard());
  }
  Bullet::Fire(&card, {0,0,0}, 1, 1);
  std::printf("direct %zu %zu\n", Bullets().size(), FindObjectsOfType<Bullet>(true).size());
  Time::fixedDeltaTime = 0.02f;
}
}
