#pragma once
// Clips the drawing and the raycasts of its subtree to its rect (axis-aligned
// on the screen).
#include "platform/Object.h"

namespace gk {

class RectMask final : public Behaviour<RectMask> {
 public:
};

}  // namespace gk
