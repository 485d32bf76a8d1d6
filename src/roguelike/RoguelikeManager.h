#pragma once
// The roguelike choice between waves: fills in the wave's options from the
// weapon phase's weapons, shows them on the board, waits for the board to
// close and applies the option the player picked.
#include <string>
#include <vector>

#include "attacks/CardSO.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "roguelike/RoguelikeButton.h"
#include "roguelike/RoguelikeOption.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class GameManager;
class Image;
class RoguelikeCardPresenter;
class UIManager;

class RoguelikeManager final : public Behaviour<RoguelikeManager> {
 public:
  Ref<UIManager> uiManager;
  HeroSO* inventorSO = nullptr;  // hero and card records are owned by the card library
  HeroSO* wizardSO = nullptr;
  HeroSO* samuraiSO = nullptr;
  std::vector<CardSO*> inventorCards, wizardCards, samuraiCards;
  Ref<GameManager> gameManager;
  bool enableHealthUp = true;
  int defaultHealthUpAmount = 25;
  CardSO* healthUpCard = nullptr;
  bool limitOneHealthUpPerScreen = true;
  // The screen on display. Copies of the wave's filled-in records: the wave
  // list is only borrowed for the fill-in.
  std::vector<RoguelikeOption> mainOptions;
  std::vector<RoguelikeOption> CurrentOptions;
  std::vector<Ref<Image>> SelectedSprites;
  int SelectedCount = 0;
  // The record chosen for the option filled in last (a snapshot).
  WeaponSetting weaponSetting;
  bool SelectedRoguelikeOption = false;
  // Fills the card slots and takes the click; sits beside the UI manager.
  Ref<RoguelikeCardPresenter> cardPresenter;

  void Start() override;

  const std::string& ActiveHeroDeckName() const { return _activeHeroDeckName; }
  void SetActiveHeroDeckName(const std::string& v) { _activeHeroDeckName = v; }

  // Runs one screen for the wave numbered from 1; ends once the board is
  // inactive and the pick is applied. The list is read and filled in before
  // the first wait only.
  Routine RunRoguelike(int waveNumber, std::vector<RoguelikeOption>& options);
  void ContinueRog();
  void SetActiveHero(const std::string& deckName);

  // False for an option of this screen that could not be filled in (no
  // weapon to unlock or to upgrade): its slot stays hidden.
  bool IsOptionOffered(int index) const;

 private:
  // False when the weapon phase has no weapon the option needs.
  bool FillIn(RoguelikeOption& option);

  std::string _activeHeroDeckName;
  bool _healthFilledThisScreen = false;
  std::vector<bool> _offered;
};

}  // namespace gk
