#pragma once
// The pieces of the battlefield every battle-like scene needs.
#include <string>

#include "platform/Object.h"

namespace gk {

class Camera;

// The battle camera (orthographic size 5 at (0, 1): 192 reference pixels per
// unit) and the battlefield background behind everything.
struct Battlefield {
  Camera* camera;
  GameObject* background;
};
Battlefield BuildBattlefield();
// The area heroes may aim into: from the fortress up to just below the spawn band.
GameObject* BuildEnemyZone();

}  // namespace gk
