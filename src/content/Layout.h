#pragma once
// Builders the battle screens share: wireframe-style rects and the pieces of
// the battlefield every battle-like scene needs.
#include <string>

#include "platform/Object.h"

namespace gk {

class Camera;

// A rect measured from the parent's top-left corner, y down, in reference
// pixels of the 1080 x 1920 canvas, like the wireframes.
GameObject* UiRect(const std::string& name, Transform* parent, float x, float y, float w, float h);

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
