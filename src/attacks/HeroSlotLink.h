#pragma once
// Ties a hero's place in the line-up (an interface slot with the portrait) to
// the hero's deck frame in the battlefield: the slot shows while the frame
// does, so the coordinator's deck switching moves both.
#include "platform/Object.h"

namespace gk {

class HeroSlotLink final : public Behaviour<HeroSlotLink> {
 public:
  Ref<GameObject> slot;

  void OnEnable() override { Show(true); }
  void OnDisable() override { Show(false); }

 private:
  void Show(bool on) {
    GameObject* g = slot.get();
    if (g && !g->isDestroyed() && g->activeSelf() != on) g->SetActive(on);
  }
};

}  // namespace gk
