#pragma once
// Opacity and pointer blocking for a subtree. Alpha multiplies with the
// groups above; blocksRaycasts false lets the pointer through to whatever is
// under the subtree (how a dragged item lets a drop reach the cell below);
// interactable false makes the buttons and sliders inside ignore the pointer.
#include "platform/Object.h"

namespace gk {

class CanvasGroup final : public Behaviour<CanvasGroup> {
 public:
  float alpha = 1;
  bool blocksRaycasts = true;
  bool interactable = true;
  // Stops the walk up: groups above this one do not apply.
  bool ignoreParentGroups = false;

  // Products over the enabled groups on g and its ancestors.
  static float EffectiveAlpha(const GameObject* g);
  static bool BlocksRaycasts(const GameObject* g);
  static bool Interactable(const GameObject* g);
};

}  // namespace gk
