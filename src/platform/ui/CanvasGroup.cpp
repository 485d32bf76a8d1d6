/*
 * Combines the CanvasGroups on an object and above it by walking towards the top; a group with
 * ignoreParentGroups still counts itself before ending the walk, and disabled groups are passed
 * over.
 */
#include "platform/ui/CanvasGroup.h"

namespace gk {

// Groups of 0.5 and 0.8 give 0.4; no group gives 1.
float CanvasGroup::EffectiveAlpha(const GameObject* g) {
  float a = 1;
  for (; g; g = g->parentObject())
    if (auto* grp = g->GetComponent<CanvasGroup>(); grp && grp->enabled()) {
      a *= grp->alpha;
      if (grp->ignoreParentGroups) break;
    }
  return a;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* g) {
  for (; g; g = g->parentObject())
    if (auto* grp = g->GetComponent<CanvasGroup>(); grp && grp->enabled()) {
      if (!grp->blocksRaycasts) return false;
      if (grp->ignoreParentGroups) break;
    }
  return true;
}

bool CanvasGroup::Interactable(const GameObject* g) {
  for (; g; g = g->parentObject())
    if (auto* grp = g->GetComponent<CanvasGroup>(); grp && grp->enabled()) {
      if (!grp->interactable) return false;
      if (grp->ignoreParentGroups) break;
    }
  return true;
}

}  // namespace gk
