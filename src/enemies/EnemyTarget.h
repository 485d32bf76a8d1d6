#pragma once
// The enemy zone: the enemies currently inside the area heroes may aim at.
#include <vector>

#include "platform/Object.h"
#include "platform/Physics2D.h"

namespace gk {

class EnemyTarget final : public Behaviour<EnemyTarget> {
 public:
  static inline Ref<EnemyTarget> instance;
  std::vector<Ref<Transform>> enemyList;

  void Awake() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void RemoveEnemy(Transform* enemyTransform);
};

}  // namespace gk
