/*
 * Keeps a list of the enemies inside a trigger zone, adding an enemy's transform when it enters
 * and removing it when it leaves. The first zone to wake becomes the shared instance, and a later
 * one destroys itself.
 */
#include "enemies/EnemyTarget.h"

#include <algorithm>

#include "enemies/EnemyBehaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace gk {

void EnemyTarget::Awake() {
  if (instance && instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  instance = this;
}

void EnemyTarget::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Enemy")) return;
  Log::Info("Enemy Entered");
  auto* eb = other->gameObject()->GetComponent<EnemyBehaviour>();
  if (!eb) return;
  Ref<Transform> t(eb->transform());
  // Listed once however often it enters, so the single erase in RemoveEnemy is enough.
  if (std::find(enemyList.begin(), enemyList.end(), t) == enemyList.end()) enemyList.push_back(t);
}

void EnemyTarget::OnTriggerExit2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Enemy")) return;
  auto* eb = other->gameObject()->GetComponent<EnemyBehaviour>();
  if (!eb) return;
  RemoveEnemy(eb->transform());
}

void EnemyTarget::RemoveEnemy(Transform* enemyTransform) {
  auto it = std::find(enemyList.begin(), enemyList.end(), Ref<Transform>(enemyTransform));
  if (it != enemyList.end()) enemyList.erase(it);
}

}  // namespace gk
