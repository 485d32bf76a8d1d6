#pragma once
// One offered upgrade between waves, as authored in a wave's option list and
// filled in when its screen is prepared.
#include <string>
#include <string_view>

#include "attacks/CardSO.h"

namespace gk {

// Stored as its number in the level data.
enum class OptionType : int { OpenNewWeapon = 0, UpgradeCard = 1, ReduceCooldown = 2, HealthUp = 3 };

// Empty for a number outside the enumeration.
std::string_view OptionTypeName(OptionType t);

struct RoguelikeOption {
  std::string deckName;
  OptionType type = OptionType::OpenNewWeapon;
  CardSO* targetCard = nullptr;  // a card asset, owned by the card library
  std::string targetDeckName;
  HeroSO* targetHero = nullptr;
  int oldLevel = 0;
  int newLevel = 0;
  int healthAmount = 25;
  std::string overrideArtwork;  // sprite path
  std::string description;

  // The override when set, else the target card's picture, else empty.
  std::string GetArtwork() const {
    if (!overrideArtwork.empty()) return overrideArtwork;
    if (targetCard) return targetCard->artwork;
    return {};
  }
};

}  // namespace gk
