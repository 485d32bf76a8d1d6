#pragma once
// Card and hero records: what a deck fires and how heroes group their cards.
// Records are data assets shared by reference; run-time edits last until the
// assets are reloaded and are never stored.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace gk {

// The numbers are stored in the data files and pick the attack routine.
enum class AttackType : int {
  Wizard_MagicBall = 0,
  Wizard_WizStone = 1,
  Wizard_Dagger = 2,
  Wizard_WindPush = 3,
  Inventor_FireBomb = 4,
  Inventor_Piercing_Cogs = 5,
  Inventor_Dagger = 6,
  Inventor_Drone = 7,
  Samurai_Hammer = 8,
  Samurai_Blades = 9,
  Samurai_ArrowRain = 10,
  Samurai_Shiruken_Spinning = 11,
};

inline constexpr int kAttackTypeCount = 12;
inline constexpr std::array<std::string_view, kAttackTypeCount> kAttackTypeNames = {
    "Wizard_MagicBall",  "Wizard_WizStone",        "Wizard_Dagger",     "Wizard_WindPush",
    "Inventor_FireBomb", "Inventor_Piercing_Cogs", "Inventor_Dagger",   "Inventor_Drone",
    "Samurai_Hammer",    "Samurai_Blades",         "Samurai_ArrowRain", "Samurai_Shiruken_Spinning"};

// Empty for a number outside the enumeration.
std::string_view AttackTypeName(AttackType t);
std::optional<AttackType> ParseAttackType(std::string_view name);

struct CardSO {
  std::string name;  // asset name, the key other records use
  std::string cardName;
  int baseDmg = 0;
  std::string artwork;         // sprite path
  Ref<GameObject> fireObject;  // template carrying a Bullet
  std::string fireObjectName;  // the template's name as authored
  AttackType attackType = AttackType::Wizard_MagicBall;
  int sessionLevel = 1;
  int defaultBaseDmg = 0;

  // The engine calls this when the asset is loaded.
  void OnEnable() { ResetRuntime(); }
  void ResetRuntime() {
    sessionLevel = 1;
    baseDmg = defaultBaseDmg;
  }
  void IncrementSessionLevel() { sessionLevel += 1; }
};

struct HeroSO {
  std::string name;
  std::string heroName;
  Ref<GameObject> heroCard;
  std::string heroCardName;
  std::string heroImg;
  std::string cardImg;
  std::vector<CardSO*> heroCards;  // owned by the card library
  CardSO* heroCarcd = nullptr;
};

// Plain record of the hero line-up; nothing reads it beyond the default.
struct CardTypeSlot {
  Ref<GameObject> contentBoard;
  Ref<GameObject> slot;
  int unlockFee = 0;
  CardSO* cardSO = nullptr;
  Ref<GameObject> icon;
  Ref<GameObject> goldObj;
  int state = 2;  // slot state Empty
};

}  // namespace gk
