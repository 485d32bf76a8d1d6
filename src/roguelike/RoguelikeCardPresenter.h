#pragma once
// The card half of the roguelike board: fills the offered slots from the
// manager's options, takes the first click, animates the pick and closes the
// board. Opening and closing the panel itself stay with UIManager. Lives next
// to UIManager (not on the board) so its close routines outlive the board.
#include <string>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace gk {

class RoguelikeManager;
class UIManager;
struct RoguelikeOption;

class RoguelikeCardPresenter final : public Behaviour<RoguelikeCardPresenter> {
 public:
  Ref<UIManager> uiManager;
  Ref<RoguelikeManager> roguelikeManager;

  void ShowRoguelikeOptions();
  void SetRoguelikeOption(int index, RoguelikeOption* option);
  void OnOfferedCardClicked(GameObject* deckName);
  void AnimateSelectedRoguelike(GameObject* selected);
  Routine HideRoguelikeCardsSequentially(Ref<GameObject> selected);
  Routine RoguelikeTime();

  // Caption of a slot for its option.
  static std::string CaptionFor(const RoguelikeOption& option);

  int selectedRoguelikeIndex() const { return _selectedOfferedIndex; }

 private:
  int _selectedOfferedIndex = -1;
};

}  // namespace gk
