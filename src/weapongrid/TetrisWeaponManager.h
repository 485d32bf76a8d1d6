#pragma once
// Opens and closes the weapon phase, owns the battle's per-kind weapon
// settings, sells battle weapons (Buy), rerolls the spawn row, shuffles the
// battle weapons and shows their total power.
#include <map>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class Animator;
class Button;
class Canvas;
class InventoryManager;
class RandomWeaponSpawner;
class StaticWeapon;
class Text;

class TetrisWeaponManager final : public Behaviour<TetrisWeaponManager> {
 public:
  static inline Ref<TetrisWeaponManager> instance;
  // The weapon phase is open: decks hold, enemies stand, pieces can be dragged.
  static inline bool isTetrisScene = false;

  Ref<Canvas> TetrisCancas;
  Ref<Transform> TetrisWeaponPanel;
  Ref<Animator> AnimatorController;
  Ref<InventoryManager> inventoryManager;
  Ref<RandomWeaponSpawner> randomWeaponSpawner;
  Ref<Button> FightButton;
  Ref<Button> RerollButton;
  Ref<Button> BuyButton;
  Ref<Button> ShuffleButton;
  Ref<Text> RerollButtonPrice;
  Ref<Text> BuyButtonPrice;
  std::vector<WeaponSetting> weaponSettings;
  std::map<int, WeaponSetting> weaponSettingsD;
  // Point into weaponSettings (never resized after creation); rebuilt on creation.
  std::vector<WeaponSetting*> weaponUnlockedSettings;
  std::vector<WeaponSetting*> weaponLockedSettings;
  std::vector<Ref<StaticWeapon>> spawnedWeapons;
  int unlockWeaponR = 0;
  int upgradeWeaponR = 0;
  int upgradeCooldownWeaponR = 0;
  float Power = 0;
  Ref<Text> PowerText;
  int phasesOpened = 0;  // phases opened in this scene

  void Awake() override;
  void Start() override;

  static std::string UnlockKeyT(int k);
  static bool IsUnlockedT(int k);
  void StartTetrisWawe();
  void Fight();
  void Buy();
  void Reroll();
  void Shuffle();
  void UIRefleshGame();
  void UnlockedWeapons();
  void WeaponsSettingCheck();
  void PowerFunc(float power, bool restore);
  SlotWeaponsSO* GetSlotWeapon();
  void GetStaticWeapons(StaticWeapon* staticWeapon);
  WeaponSetting* SelectWeaponforUnlock();
  WeaponSetting* SelectWeaponforUpgrade();
  WeaponSetting* SelectWeaponforReduceCooldown();
  void OpenNewWeapon();
  void UpgradeWeapon();
  void ReduceCooldown();
  Routine WaitForAnimation();

 private:
  bool _duplicate = false;
};

}  // namespace gk
