#pragma once
// Fire templates of the twelve attacks, the hero card pictures, and the card
// and hero records bound to them.
#include <string>

#include "attacks/CardSO.h"
#include "platform/Object.h"

namespace gk {

struct CardLibrary;

class AttackTemplates {
 public:
  // "Fire_<AttackType name>" for the attacks, "HeroCard_<hero>" for the cards.
  static bool HasTemplate(const std::string& name);
  // Built on first use into the template scene; null for an unknown name.
  static GameObject* Template(const std::string& name);
  static GameObject* FireTemplate(AttackType type);
  static std::string FireTemplateName(AttackType type);

  // The cards and heroes of content/data, loaded once and bound to this
  // engine's templates. Null (with the error logged) when the data is malformed.
  static CardLibrary* Cards();
  static void ResetCards();

  // Resource names of the hero portraits ("Sprites/Hero/Wizard", ...).
  static void RegisterHeroSpriteResources();
};

// Adds the card and hero check to the content check.
void RegisterAttackContentValidator();

}  // namespace gk
