#pragma once
// The controls a player can touch right now: objects that take a press, a
// click, a drag or a drop, found by raycasting a grid of points over the
// screen, so a control hidden behind a panel or off screen is not one.
// Scripts aim guided taps at them ("control" action, docs/automation.md).
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace gk {

class GameObject;

struct OnScreenControl {
  Ref<GameObject> object;
  std::string path;  // from the scene root
  Vec2 point;        // output pixels, origin bottom-left: a sampled point where it is topmost
};

// In the order the scan first meets them (top-left to bottom-right, rows of
// reference pixels), so a seed picks the same control in the same state.
std::vector<OnScreenControl> ControlsOnScreen();

}  // namespace gk
