#pragma once
// Puts the heroes' portraits on the images named "Character", choosing the
// hero by the image's height on the screen.
#include <string>

#include "platform/Object.h"

namespace gk {

class HeroSpriteUpdater final : public Behaviour<HeroSpriteUpdater> {
 public:
  std::string samuraiSprite;
  std::string wizardSprite;
  std::string inventorSprite;

  void Start() override { UpdateHeroSprites(); }
  void UpdateHeroSprites();
};

}  // namespace gk
