#pragma once
// Developer scene: a few enemies stand in the enemy zone and a deck fires one
// attack every two seconds, so each attack can be watched and screenshotted.
#include <string>
#include <vector>

#include "attacks/CardSO.h"
#include "platform/Engine.h"

namespace gk {

class CardDeckAnimator;

class AttackGallery final : public Behaviour<AttackGallery> {
 public:
  // Set from the command line (--attack NAME, --count N) before the scene loads.
  static inline std::string attack = "Wizard_MagicBall";
  static inline int count = 3;

  struct Spot {
    Ref<GameObject> enemy;
    Vec3 home;
  };
  std::vector<Spot> spots;
  std::string enemyKind = "Goblin";
  float enemyHealth = 400;
  float enemyDrift = 0.15f;  // slow walk, so pushes and arcs read on screen
  Ref<CardDeckAnimator> deck;

  void Update() override;
  GameObject* SpawnEnemy(Vec3 at);
};

void BuildAttackGallery(Scene& scene);

}  // namespace gk
