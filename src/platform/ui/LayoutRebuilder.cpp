#include "platform/ui/LayoutRebuilder.h"

#include "platform/ui/GridLayoutGroup.h"

namespace gk {

void LayoutRebuilder::ForceRebuildLayoutImmediate(Transform* rect) {
  if (!rect) return;
  // Depth first, parents before children: an outer grid sizes the cells an
  // inner grid lays out in.
  for (GridLayoutGroup* g : rect->gameObject()->GetComponentsInChildren<GridLayoutGroup>())
    if (g->isActiveAndEnabled()) g->Rebuild();
}

}  // namespace gk
