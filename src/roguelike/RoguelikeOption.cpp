/*
 * Gives each option kind its name as a view of a string literal, which stays valid after the call.
 */
#include "roguelike/RoguelikeOption.h"

namespace gk {

std::string_view OptionTypeName(OptionType t) {
  switch (t) {
    case OptionType::OpenNewWeapon:
      return "OpenNewWeapon";
    case OptionType::UpgradeCard:
      return "UpgradeCard";
    case OptionType::ReduceCooldown:
      return "ReduceCooldown";
    case OptionType::HealthUp:
      return "HealthUp";
  }
  // A stored number such as 7 ends here, and TypeText then logs the number.
  return {};
}

}  // namespace gk
