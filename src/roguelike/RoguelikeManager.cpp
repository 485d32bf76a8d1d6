/*
 * Runs the choice between two waves as a coroutine. RunRoguelike fills in the wave's options in
 * place, copies them to CurrentOptions, lets the card presenter show them, opens the board and
 * suspends until the board is inactive. The click arrives during that wait: the presenter calls
 * ContinueRog, which looks up the picked index in mainOptions, places an icon and applies the
 * effect. SetActiveHero is a separate path, used by the hero picker, that stores its result in
 * Settings.
 */
#include "roguelike/RoguelikeManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/GameManager.h"
#include "battle/StoredKeys.h"
#include "battle/TweenRef.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "roguelike/RoguelikeCardPresenter.h"
#include "ui/UIManager.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

namespace {

// The name for the log, or the number for a value outside the enumeration.
std::string TypeText(OptionType t) {
  std::string_view n = OptionTypeName(t);
  return n.empty() ? std::to_string(static_cast<int>(t)) : std::string(n);
}

// Reads each slot's own active flag, which is already meaningful while the board around it is
// still closed.
bool AnySlotShown(const UIManager& ui) {
  for (const auto& slot : ui.offeredroguelikes)
    if (slot && slot->gameObject()->activeSelf()) return true;
  return false;
}

}  // namespace

// References assigned beforehand are kept; only empty ones are looked up. Without a presenter
// RunRoguelike logs an error and ends at once.
void RoguelikeManager::Start() {
  if (!gameManager) gameManager = FindObjectOfType<GameManager>();
  if (!cardPresenter && uiManager)
    cardPresenter = uiManager->gameObject()->GetComponent<RoguelikeCardPresenter>();
}

// Edits the option in place and returns false only when a weapon kind finds no weapon. Each weapon
// kind also overwrites weaponSetting, so after a screen is prepared it holds the choice of the
// last one filled in.
bool RoguelikeManager::FillIn(RoguelikeOption& option) {
  TetrisWeaponManager* weapons = TetrisWeaponManager::instance.get();
  switch (option.type) {
    case OptionType::OpenNewWeapon: {
      if (!weapons || weapons->weaponLockedSettings.empty()) return false;
      const WeaponSetting* ws = weapons->SelectWeaponforUnlock();
      if (!ws) return false;
      weaponSetting = *ws;
      option.oldLevel = 0;
      option.newLevel = 0;
      option.overrideArtwork = ws->slotWeaponsSO ? ws->slotWeaponsSO->openNewWeaponSprite : std::string();
      return true;
    }
    case OptionType::UpgradeCard: {
      if (!weapons || weapons->weaponUnlockedSettings.empty()) return false;
      const WeaponSetting* ws = weapons->SelectWeaponforUpgrade();
      if (!ws) return false;
      weaponSetting = *ws;
      const int L = ws->Level;
      // A weapon at level 3 offers 3 to 4 and takes the icon for 3.
      option.oldLevel = L;
      option.newLevel = L + 1;
      option.overrideArtwork = ws->slotWeaponsSO ? ws->slotWeaponsSO->GetNewIcon(L) : std::string();
      return true;
    }
    case OptionType::ReduceCooldown: {
      if (!weapons || weapons->weaponUnlockedSettings.empty()) return false;
      const WeaponSetting* ws = weapons->SelectWeaponforReduceCooldown();
      if (!ws) return false;
      weaponSetting = *ws;
      // With C = 3 the levels become 3 and 4 and the icon is number 2. C = 0 and C = 1 both use
      // icon 0.
      const int C = ws->LevelCountdawn;
      option.oldLevel = C;
      option.newLevel = C + 1;
      // The icon map takes levels from 0 up.
      option.overrideArtwork =
          ws->slotWeaponsSO ? ws->slotWeaponsSO->GetNewIcon(std::max(0, C - 1)) : std::string();
      return true;
    }
    case OptionType::HealthUp:
      if (!enableHealthUp || (limitOneHealthUpPerScreen && _healthFilledThisScreen)) return true;
      option.targetCard = healthUpCard;
      // A positive authored amount is kept. Otherwise the default applies, raised to 1 if it is
      // lower, so the heal is at least 1.
      if (option.healthAmount <= 0) option.healthAmount = std::max(1, defaultHealthUpAmount);
      _healthFilledThisScreen = true;
      return true;
  }
  return true;  // an unknown kind is shown with its deck name and applies nothing
}

// An index outside the current screen is simply not offered; before the first screen the list is
// empty and the answer is false for all.
bool RoguelikeManager::IsOptionOffered(int index) const {
  return index >= 0 && static_cast<size_t>(index) < _offered.size() && _offered[static_cast<size_t>(index)];
}

Routine RoguelikeManager::RunRoguelike(int waveNumber, std::vector<RoguelikeOption>& options) {
  Log::Info(fmt::format("RoguelikeManager: Running roguelike options for wave {0}.", waveNumber));
  _healthFilledThisScreen = false;
  // Kept the same length as the options, since slot, option and flag share one index.
  _offered.assign(options.size(), false);
  for (size_t i = 0; i < options.size(); ++i) {
    _offered[i] = FillIn(options[i]);
    if (!_offered[i])
      Log::Warning(
          fmt::format("RoguelikeManager: Option {0} of type {1} has no weapon to work on; it is not offered.",
                      i, TypeText(options[i].type)));
  }
  // Cleared before the cards appear; left true from the last screen, it would make
  // OnOfferedCardClicked ignore every click.
  SelectedRoguelikeOption = false;
  Log::Info("RoguelikeManager: Prepared roguelike options for display.");
  // Copied after the fill-in, because the presenter reads levels and artwork from CurrentOptions
  // and not from the wave's list.
  CurrentOptions = options;

  Ref<UIManager> ui = uiManager;
  Ref<RoguelikeCardPresenter> cards = cardPresenter;
  if (!ui || !ui->roguelikeBoard || !cards) {
    Log::Error(
        fmt::format("RoguelikeManager: No roguelike board to show; wave {0} has no choice.", waveNumber));
    co_return;
  }
  ui->SetRougelikeText(fmt::format("Wave {0} complete!\nChoose an option:", waveNumber));
  cards->ShowRoguelikeOptions();
  // Comes after the cards are filled, as it judges slots by their picture, and before the check
  // below, which counts what is left.
  ui->DisableSlotsWithoutImage();
  // A board without a card could never be closed by a pick.
  if (!AnySlotShown(*ui)) {
    Log::Warning(
        fmt::format("RoguelikeManager: Wave {0} has no option to offer; the choice is skipped.", waveNumber));
    co_return;
  }
  ui->SetRougelikeBoardActive(true);
  // Taken after ShowRoguelikeOptions so that it includes the artwork changes made there.
  // ContinueRog reads this copy.
  mainOptions = CurrentOptions;

  // Also ends when the UI manager or the board is destroyed, so the routine cannot hang on them.
  // It watches the board and not the pick: closing the board without a click ends the screen with
  // nothing applied.
  co_await WaitUntil([ui] { return !ui || !ui->roguelikeBoard || !ui->roguelikeBoard->activeSelf(); });
}

// Called by the presenter on the accepted click, while RunRoguelike is still waiting, so the
// effect is in place before the board closes.
void RoguelikeManager::ContinueRog() {
  const int i = cardPresenter ? cardPresenter->selectedRoguelikeIndex() : -1;
  if (i < 0 || static_cast<size_t>(i) >= mainOptions.size()) {
    Log::Warning(fmt::format("RoguelikeManager: Picked slot {0} has no option; nothing is applied.", i));
    return;
  }
  const RoguelikeOption option = mainOptions[static_cast<size_t>(i)];
  Log::Info(fmt::format("RoguelikeManager: Player picked option {0} of type {1}.", i, TypeText(option.type)));

  // SelectedCount is the number of earlier picks, so with 2 made this one gets the third icon. A
  // negative count falls back to the first.
  const size_t slot = static_cast<size_t>(std::max(0, SelectedCount));
  if (Image* icon = slot < SelectedSprites.size() ? SelectedSprites[slot].get() : nullptr) {
    icon->color = Color(1, 1, 1, 1);
    icon->sprite = option.GetArtwork();
    Transform* t = icon->transform();
    TweenRef<Transform> tr(t);
    // The icon grows and settles within 0.6 s: 0.2 delay, 0.25 up, 0.15 back. Unscaled time lets
    // it play even if the game clock is stopped.
    Tweens::Scale(t, Vec3::one() * 1.15f, 0.25f)
        .SetDelay(0.2f)
        .SetEase(Ease::OutBack)
        .SetUnscaled()
        .OnComplete([tr] {
          if (tr) Tweens::Scale(tr.get(), Vec3::one(), 0.15f).SetEase(Ease::InOutSine).SetUnscaled();
        });
  } else {
    Log::Warning(fmt::format("RoguelikeManager: No icon left for pick {0}; it is applied without one.",
                             SelectedCount + 1));
  }
  // Advances even when no icon was left, so the pick number in the log stays right.
  SelectedCount += 1;

  TetrisWeaponManager* weapons = TetrisWeaponManager::instance.get();
  // A kind outside the enumeration matches no case: the pick is counted but has no effect.
  switch (option.type) {
    case OptionType::OpenNewWeapon:
    case OptionType::UpgradeCard:
    case OptionType::ReduceCooldown:
      if (!weapons) {
        Log::Warning("RoguelikeManager: No weapon phase manager; the pick is not applied.");
        break;
      }
      if (option.type == OptionType::OpenNewWeapon)
        weapons->OpenNewWeapon();
      else if (option.type == OptionType::UpgradeCard)
        weapons->UpgradeWeapon();
      else
        weapons->ReduceCooldown();
      break;
    case OptionType::HealthUp:
      if (gameManager) gameManager->HealFortress(std::max(1, option.healthAmount));
      break;
  }
}

// Keeps the name in memory and sets two stored flags for that hero. The deck key is the one
// HeroPicker::ActiveChoice looks for, which hides the hero row on later screens. Flags of other
// heroes are not cleared here, so a caller checks first that none is active, as HeroPicker::Pick
// does.
void RoguelikeManager::SetActiveHero(const std::string& deckName) {
  _activeHeroDeckName = deckName;
  Settings::SetInt(keys::HeroKey(deckName), 1);
  Settings::SetInt(keys::DeckActiveKey(deckName), 1);
  Settings::Flush();
}

}  // namespace gk
