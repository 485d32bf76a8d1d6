#pragma once
// The rock beds in front of the fortress: scenery that shivers while enemies
// walk over it.
namespace gk {
class GameObject;
// Builds the beds at the battlefield root; returns their parent.
GameObject* BuildRockBeds();
}  // namespace gk
