#pragma once
// Templates of the battle: enemy kinds, the floating damage number.
#include <string>

#include "platform/Object.h"

namespace gk {

class UIManager;
class Canvas;

class BattleTemplates {
 public:
  static bool HasEnemyTemplate(const std::string& name);
  // Built on first use into the template scene; null for an unknown name.
  static GameObject* EnemyTemplate(const std::string& name);
  static GameObject* DamageNumberTemplate();
  // Points every built enemy template at this scene's HUD, so clones fly
  // their coins to its coin counter.
  static void WireEnemyTemplates(UIManager* ui, Canvas* canvas, Transform* coinFlyContainer,
                                 Transform* coinBar);
};

}  // namespace gk
