#pragma once
// A place in the hero line-up; hides itself when no hero is assigned to it.
#include <string>

#include "platform/Object.h"

namespace gk {

class CardSlot final : public Behaviour<CardSlot> {
 public:
  std::string heroName;
  void Awake() override {
    if (heroName.empty()) gameObject()->SetActive(false);
  }
};

}  // namespace gk
