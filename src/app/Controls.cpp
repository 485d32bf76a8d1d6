/*
 * Lists the controls a player could touch by raycasting points 40 reference pixels apart and
 * grouping the samples by the object that handles the topmost hit; without an initialised engine
 * the list is empty.
 */
#include "app/Controls.h"

#include <algorithm>
#include <map>

#include "app/Script.h"
#include "app/Trace.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace gk {

namespace {
// Reference pixels between samples: finer than the smallest control the game draws.
constexpr float kStep = 40;
constexpr uint32_t kTouchable = kPointerDown | kPointerClick | kBeginDrag | kDrag | kDrop;
}  // namespace

std::vector<OnScreenControl> ControlsOnScreen() {
  std::vector<OnScreenControl> out;
  if (!Engine::initialized()) return out;
  struct Hits {
    size_t order;
    std::vector<Vec2> points;
  };
  std::map<GameObject*, Hits> found;
  // The map sorts by pointer, which varies between runs, so this list keeps the order of first
  // hits.
  std::vector<GameObject*> order;
  const Vec2 ref = Canvas::kReferenceResolution;
  for (float y = kStep / 2; y < ref.y; y += kStep)
    for (float x = kStep / 2; x < ref.x; x += kStep) {
      const Vec2 p = ReferenceToScreenPoint({x, y});
      std::vector<RaycastResult> hits = EventSystem::RaycastAll(p);
      if (hits.empty()) continue;
      GameObject* control = EventSystem::GetEventHandler(hits.front().gameObject.get(), kTouchable);
      if (!control) continue;
      auto [it, fresh] = found.try_emplace(control, Hits{order.size(), {}});
      if (fresh) order.push_back(control);
      it->second.points.push_back(p);
    }
  for (GameObject* g : order) {
    // Never empty: an entry is made together with its first point. Five samples give index 2, one
    // gives index 0.
    const std::vector<Vec2>& points = found[g].points;
    // The middle sample: away from the edges, where a neighbour's rect may begin.
    out.push_back({Ref<GameObject>(g), ObjectPath(*g), points[points.size() / 2]});
  }
  return out;
}

}  // namespace gk
