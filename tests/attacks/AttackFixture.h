/*
 * Gives attack tests a reset world and short calls to fill it and shoot. SetUp fixes the random
 * seed, time scale and static state and creates the zone; a test then places enemies, casts with
 * FireAt, steps frames and reads health or bullets. FireAt builds its card through Card, and the
 * bullet queries share one scene search.
 */
#pragma once
// A small battlefield for attack tests: an enemy zone, enemies that stand
// still, and the authored fire templates.
#include <algorithm>
#include <vector>

#include "attacks/Bullet.h"
#include "content/AttackTemplates.h"
#include "enemies/EnemyBehaviour.h"
#include "enemies/EnemyTarget.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "tests/platform/EngineFixture.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk::test {

class AttackTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Random::InitState(7);
    Time::timeScale = 1;
    TetrisWeaponManager::isTetrisScene = false;
    // Cleared before the new zone is created, so no pointer from an earlier test is left in place.
    EnemyTarget::instance = nullptr;
    zone = CreateGameObject("Zone")->AddComponent<EnemyTarget>();
  }
  void TearDown() override {
    Time::timeScale = 1;
    EngineTest::TearDown();
  }

  // An enemy body at `pos` (the component's object), listed in the zone.
  EnemyBehaviour* Enemy(Vec3 pos, float health = 1000, bool listed = true) {
    GameObject* root = CreateGameObject("EnemyRoot");
    root->transform()->SetPosition(pos);
    GameObject* body = CreateGameObject("Body", root->transform());
    body->SetTag("Enemy");
    auto* eb = body->AddComponent<EnemyBehaviour>();
    eb->health = health;
    // With no walking and no bobbing, an enemy's height changes only when an attack or the test
    // moves it.
    eb->moveSpeed = 0;
    eb->walkBobOffsetY = 0;
    if (listed) zone->enemyList.emplace_back(body->transform());
    return eb;
  }

  CardSO Card(AttackType t) {
    CardSO c;
    c.name = std::string(AttackTypeName(t));
    c.attackType = t;
    // A kind past the last has no art of its own; it borrows the magic ball's.
    bool known = static_cast<int>(t) >= 0 && static_cast<int>(t) < kAttackTypeCount;
    c.fireObject = AttackTemplates::FireTemplate(known ? t : AttackType::Wizard_MagicBall);
    return c;
  }

  void FireAt(AttackType t, Vec3 origin, int count, float damage = 10) {
    // The card is gone when this returns, while tests step frames afterwards, so an attack cannot
    // rely on this pointer later.
    CardSO c = Card(t);
    Bullet::Fire(&c, origin, damage, count);
  }

  static std::vector<Bullet*> Bullets() { return FindObjectsOfType<Bullet>(); }
  static std::vector<Bullet*> BulletsOf(AttackType t) {
    std::vector<Bullet*> out;
    for (Bullet* b : Bullets())
      if (b->attackType == t && !b->gameObject()->isDestroyed()) out.push_back(b);
    return out;
  }
  // Launchers carry a Bullet too and are counted until they are destroyed.
  static int LiveCount() {
    int n = 0;
    for (Bullet* b : Bullets())
      if (!b->gameObject()->isDestroyed()) ++n;
    return n;
  }

  EnemyTarget* zone = nullptr;
};

// Compares x and y only and ignores z. The limit is inclusive, so an eps of 0 asks for exact
// equality.
inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float eps = 1e-3f) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace gk::test
