/*
 * Runs the weapon phase around a battle: it opens the board, handles the gold-priced actions and
 * turns the per-kind settings into deck values. StartTetrisWawe opens the phase and Fight closes
 * it. The weaponSettings vector is the shared state, and UnlockedWeapons splits it into two
 * pointer lists from which the Select methods draw at random. Each Select method stores the drawn
 * index for OpenNewWeapon, UpgradeWeapon or ReduceCooldown, so the pick has to come before the
 * apply. Changed settings reach the spawned weapons through WeaponsSettingCheck, which also
 * rebuilds the total power.
 */
#include "weapongrid/TetrisWeaponManager.h"

#include <algorithm>

#include "battle/GameManager.h"
#include "battle/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameClock.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/PriceCheck.h"
#include "weapongrid/RandomWeaponSpawner.h"
#include "weapongrid/StaticWeapon.h"

namespace gk {

namespace {

const PriceSO* Prices() { return PriceCheck::instance ? PriceCheck::instance->priceSO : nullptr; }
int Gold() { return keys::Gold.Get(); }

// An empty list gives null and leaves index at its former value, so callers must test the result
// before they rely on the stored index.
template <class T>
T* PickFrom(std::vector<T*>& list, int& index) {
  if (list.empty()) return nullptr;
  index = Random::Range(0, static_cast<int>(list.size()));
  return list[static_cast<size_t>(index)];
}

}  // namespace

std::string TetrisWeaponManager::UnlockKeyT(int k) {
  return keys::WeaponUnlockKey(SlotWeaponTypeName(static_cast<SlotWeaponType>(k)));
}

bool TetrisWeaponManager::IsUnlockedT(int k) {
  std::string key = UnlockKeyT(k);
  return Settings::GetInt(key, keys::WeaponUnlockedDefault(key)) == 1;
}

void TetrisWeaponManager::Awake() {
  if (instance && instance.get() != this) {
    // Start checks this flag, so a second manager does not open a phase even if Start still
    // reaches it after Destroy.
    _duplicate = true;
    Destroy(gameObject());
    return;
  }
  instance = this;
  Ref<TetrisWeaponManager> self(this);
  auto bind = [&self](Button* b, void (TetrisWeaponManager::*fn)()) {
    if (!b) return;
    // The listener holds a Ref and tests it on each click instead of capturing a raw this, which
    // could outlive the manager.
    b->onClick.AddListener([self, fn] {
      if (self) (self.get()->*fn)();
    });
  };
  bind(FightButton.get(), &TetrisWeaponManager::Fight);
  bind(RerollButton.get(), &TetrisWeaponManager::Reroll);
  bind(BuyButton.get(), &TetrisWeaponManager::Buy);
  bind(ShuffleButton.get(), &TetrisWeaponManager::Shuffle);
  UnlockedWeapons();
}

void TetrisWeaponManager::Start() {
  if (_duplicate) return;
  isTetrisScene = true;
  UIRefleshGame();
  StartTetrisWawe();
}

// Rebuilds both lists from scratch, so indices drawn earlier no longer match them. A kind counts
// as unlocked by its stored key or by its Unlocked flag; the flag alone keeps a kind opened during
// the run unlocked across rebuilds. A stored damage replaces defaultDamage, which otherwise serves
// as its own fallback.
void TetrisWeaponManager::UnlockedWeapons() {
  weaponUnlockedSettings.clear();
  weaponLockedSettings.clear();
  for (WeaponSetting& s : weaponSettings) {
    const int k = static_cast<int>(s.WeaponType);
    s.defaultDamage = Settings::GetFloat(keys::WeaponDamageKey(UnlockKeyT(k)), s.defaultDamage);
    if (IsUnlockedT(k) || s.Unlocked) {
      s.Unlocked = true;
      weaponUnlockedSettings.push_back(&s);
    } else {
      weaponLockedSettings.push_back(&s);
    }
  }
}

void TetrisWeaponManager::StartTetrisWawe() {
  isTetrisScene = true;
  ++phasesOpened;
  if (TetrisCancas) TetrisCancas->sortingOrder = 10;
  if (AnimatorController) AnimatorController->SetBool("UpTetrisBool", true);
  UIRefleshGame();
  if (InventoryManager* inv = inventoryManager.get()) {
    inv->SpawnWeapons();
    inv->SameSelectedAll();
    inv->FillAllDrags();
  }
}

void TetrisWeaponManager::Fight() {
  if (AnimatorController) AnimatorController->SetBool("UpTetrisBool", false);
  if (TetrisCancas) TetrisCancas->sortingOrder = 2;
  // Runs while isTetrisScene is still true, so the decks get their count, damage and interval
  // before they stop holding.
  WeaponsSettingCheck();
  isTetrisScene = false;
  if (inventoryManager) inventoryManager->ClearSameSelected();
}

void TetrisWeaponManager::UIRefleshGame() {
  const int gold = Gold();
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->uIManager) gm->uIManager->SetCoins(gold);
  const PriceSO* p = Prices();
  // Without a price record both prices are 0, so any gold of 0 or more enables the buttons.
  const int buy = p ? p->BuyPrice : 0;
  const int reroll = p ? p->RerollPrice : 0;
  if (BuyButton) BuyButton->interactable = gold >= buy;
  if (RerollButton) RerollButton->interactable = gold >= reroll;
  if (RerollButtonPrice) RerollButtonPrice->SetText(std::to_string(reroll));
  if (BuyButtonPrice) BuyButtonPrice->SetText(std::to_string(buy));
}

void TetrisWeaponManager::Buy() {
  const PriceSO* p = Prices();
  const int price = p ? p->BuyPrice : 0;
  if (Gold() < price || !randomWeaponSpawner) return;
  // A failed spawn returns before the gold call, so the player's gold is touched only when a
  // weapon was placed.
  if (!randomWeaponSpawner->SpawnRandomWeapons()) return;
  if (GameManager::Instance) GameManager::Instance->InCreaseGold(price);
  UIRefleshGame();
}

void TetrisWeaponManager::Reroll() {
  const PriceSO* p = Prices();
  const int price = p ? p->RerollPrice : 0;
  if (Gold() < price) return;
  if (GameManager::Instance) GameManager::Instance->InCreaseGold(price);
  if (inventoryManager) inventoryManager->SpawnWeapons();
  UIRefleshGame();
  if (inventoryManager) inventoryManager->SameSelectedAll();
}

void TetrisWeaponManager::Shuffle() {
  if (randomWeaponSpawner) randomWeaponSpawner->Shuffle();
}

// With restore the old total is dropped before adding: PowerFunc(0, true), then 12 and 30 without
// restore, gives 42.
void TetrisWeaponManager::PowerFunc(float power, bool restore) {
  Power = (restore ? 0 : Power) + power;
  // A stored damage may hold anything; the label must not cast past int.
  if (PowerText) PowerText->SetText(std::to_string(static_cast<int>(std::clamp(Power, -1e9f, 1e9f))));
}

void TetrisWeaponManager::WeaponsSettingCheck() {
  PowerFunc(0, true);
  // Coverage has to be refreshed before the loop, since the settings pushed below depend on which
  // weapons a piece covers.
  if (randomWeaponSpawner) randomWeaponSpawner->ActivatesWeapons();
  for (auto& ref : spawnedWeapons) {
    StaticWeapon* w = ref.get();
    // Destroyed weapons stay in the list as empty refs and are skipped here.
    if (!w) continue;
    for (const WeaponSetting& s : weaponSettings)
      if (s.WeaponType == w->WeaponType) PowerFunc(w->GetWeaponSetting(s), false);
  }
}

// Draws with a throwaway index so that a purchase does not disturb the pending unlock or upgrade
// picks. The result is null when nothing is unlocked or the drawn setting has no battle weapon.
SlotWeaponsSO* TetrisWeaponManager::GetSlotWeapon() {
  int ignored = 0;
  WeaponSetting* s = PickFrom(weaponUnlockedSettings, ignored);
  return s ? s->slotWeaponsSO : nullptr;
}

void TetrisWeaponManager::GetStaticWeapons(StaticWeapon* staticWeapon) {
  spawnedWeapons.push_back(staticWeapon);
}

WeaponSetting* TetrisWeaponManager::SelectWeaponforUnlock() {
  return PickFrom(weaponLockedSettings, unlockWeaponR);
}
WeaponSetting* TetrisWeaponManager::SelectWeaponforUpgrade() {
  return PickFrom(weaponUnlockedSettings, upgradeWeaponR);
}
WeaponSetting* TetrisWeaponManager::SelectWeaponforReduceCooldown() {
  return PickFrom(weaponUnlockedSettings, upgradeCooldownWeaponR);
}

// Needs a preceding SelectWeaponforUnlock on the same locked list. The flag is set first because
// UnlockedWeapons reads it to move the setting to the unlocked list.
void TetrisWeaponManager::OpenNewWeapon() {
  if (unlockWeaponR < 0 || unlockWeaponR >= static_cast<int>(weaponLockedSettings.size())) return;
  weaponLockedSettings[static_cast<size_t>(unlockWeaponR)]->Unlocked = true;
  UnlockedWeapons();
  WeaponsSettingCheck();
}

// Raises the level that picks the damage entry; ReduceCooldown raises the separate level for the
// fire interval.
void TetrisWeaponManager::UpgradeWeapon() {
  if (upgradeWeaponR < 0 || upgradeWeaponR >= static_cast<int>(weaponUnlockedSettings.size())) return;
  weaponUnlockedSettings[static_cast<size_t>(upgradeWeaponR)]->Level += 1;
  WeaponsSettingCheck();
}

void TetrisWeaponManager::ReduceCooldown() {
  if (upgradeCooldownWeaponR < 0 || upgradeCooldownWeaponR >= static_cast<int>(weaponUnlockedSettings.size()))
    return;
  weaponUnlockedSettings[static_cast<size_t>(upgradeCooldownWeaponR)]->LevelCountdawn += 1;
  WeaponsSettingCheck();
}

// Waits first for the TetrisDown state to begin and then for it to play through, because
// normalizedTime read earlier would belong to another state. Both loops end at once if the
// animator is missing or destroyed.
Routine TetrisWeaponManager::WaitForAnimation() {
  Ref<Animator> anim = AnimatorController;
  while (anim && anim->GetCurrentAnimatorStateInfo(0).name != "TetrisDown") co_await WaitFrame();
  while (anim && anim->GetCurrentAnimatorStateInfo(0).normalizedTime < 1) co_await WaitFrame();
  isTetrisScene = true;
  GameClock::SetTimeScale(1);
  if (randomWeaponSpawner) randomWeaponSpawner->GetPossforWeapons();
}

}  // namespace gk
