/*
 * Turns the manager's CurrentOptions into clickable cards and carries the click back.
 * ShowRoguelikeOptions clears the old pick and fills each offered slot through SetRoguelikeOption,
 * which hooks the slot's button. A click stores its index and then calls the manager's
 * ContinueRog, which reads that index to apply the option. After that the card pops, the cards
 * shrink one by one and the board goes inactive, which is what RunRoguelike waits for.
 */
#include "roguelike/RoguelikeCardPresenter.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/TweenRef.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roguelike/RoguelikeButton.h"
#include "roguelike/RoguelikeManager.h"
#include "ui/CaptionFit.h"
#include "ui/UIManager.h"

namespace gk {

std::string RoguelikeCardPresenter::CaptionFor(const RoguelikeOption& option) {
  switch (option.type) {
    case OptionType::OpenNewWeapon:
      return "OpenNewWeapon";
    case OptionType::UpgradeCard:
      // Levels 2 and 3 give "2->3".
      return fmt::format("{0}->{1}", option.oldLevel, option.newLevel);
    case OptionType::ReduceCooldown:
      return "Reduce CD -20%";
    case OptionType::HealthUp:
      // An amount of 0 reads "Health +1", matching the floor ContinueRog uses when it heals.
      return fmt::format("Health +{0}", std::max(1, option.healthAmount));
  }
  return option.deckName;
}

void RoguelikeCardPresenter::ShowRoguelikeOptions() {
  Log::Info("[UIManager] ShowRoguelikeOptions called");
  UIManager* ui = uiManager.get();
  if (!ui) return;
  RoguelikeManager* rm = roguelikeManager.get();
  std::vector<RoguelikeOption>* options = rm ? &rm->CurrentOptions : nullptr;
  const size_t n = options ? options->size() : 0;

  // A new screen: nothing is picked until a card is clicked.
  _selectedOfferedIndex = -1;

  // Cleared for every slot, so one that stays hidden keeps no caption from the last screen.
  for (auto& txt : ui->offeredCardSlotTxt)
    if (txt) txt->SetText("");

  // Slots past the end of the options are hidden as well. Without a manager n is 0, so the i < n
  // test also keeps rm from being used when null.
  for (size_t i = 0; i < ui->offeredroguelikes.size(); ++i) {
    RoguelikeButton* slot = ui->offeredroguelikes[i].get();
    if (!slot) continue;
    // An option the weapon phase could not fill in keeps its slot hidden.
    const bool a = i < n && rm->IsOptionOffered(static_cast<int>(i));
    Log::Info(std::string("[UIManager] Setting offered slot {i} active: ") + (a ? "True" : "False"));
    slot->gameObject()->SetActive(a);
    if (a) SetRoguelikeOption(static_cast<int>(i), &(*options)[i]);
  }
}

void RoguelikeCardPresenter::SetRoguelikeOption(int index, RoguelikeOption* option) {
  Log::Info("SetRoguelikeOption");
  UIManager* ui = uiManager.get();
  if (!ui || index < 0 || static_cast<size_t>(index) >= ui->offeredroguelikes.size() || !option) return;
  RoguelikeButton* slot = ui->offeredroguelikes[static_cast<size_t>(index)].get();
  if (!slot) return;

  std::string picture = option->GetArtwork();
  if (picture.empty()) picture = ui->emptyOfferedSprite;
  if (Image* first = slot->gameObject()->GetComponentInChildren<Image>(true)) first->sprite = picture;

  const size_t i = static_cast<size_t>(index);
  if (i < ui->offeredCardSlotTxt.size() && ui->offeredCardSlotTxt[i]) {
    // The option lives in CurrentOptions, so this change reaches mainOptions when RunRoguelike
    // copies the list after the cards are shown. The icon drawn for a pick then uses it through
    // GetArtwork.
    if (option->type == OptionType::HealthUp) option->overrideArtwork = ui->emptyOfferedSprite;
    ui->label = CaptionFor(*option);
    ui->offeredCardSlotTxt[i]->SetText(ui->label);
  }

  slot->GetSetting(option->overrideArtwork, option->oldLevel, ui->label);
  // Fitted only now, once both captions hold their new text. CaptionFit is optional on either of
  // them.
  for (Text* caption :
       {slot->nameText.get(), i < ui->offeredCardSlotTxt.size() ? ui->offeredCardSlotTxt[i].get() : nullptr})
    if (CaptionFit* fit = caption ? caption->gameObject()->GetComponent<CaptionFit>() : nullptr) fit->Fit();
  // The hide sequence of the previous screen shrank the slots to 0; without this reset a reused
  // card would stay invisible.
  slot->transform()->SetLocalScale(Vec3::one());

  if (auto* button = slot->gameObject()->GetComponent<Button>()) {
    // Slots are reused from screen to screen, so the old listener is dropped or they would pile
    // up.
    button->onClick.RemoveAllListeners();
    Ref<RoguelikeCardPresenter> self(this);
    Ref<GameObject> target(button->gameObject());
    button->onClick.AddListener([self, target, index] {
      if (!self) return;
      // Must come before the call below, because ContinueRog reads this index while that call
      // runs.
      self->_selectedOfferedIndex = index;
      self->OnOfferedCardClicked(target.get());
    });
  }
}

void RoguelikeCardPresenter::OnOfferedCardClicked(GameObject* deckName) {
  RoguelikeManager* rm = roguelikeManager.get();
  // The first click of a screen wins; later ones land while it animates.
  if (rm && rm->SelectedRoguelikeOption) return;
  Log::Info("[UIManager] OnOfferedCardClicked: " + (deckName ? deckName->name : std::string()));
  if (rm) rm->ContinueRog();
  AnimateSelectedRoguelike(deckName);
  // A second way to close the board, independent of the tween chain that starts the hide sequence.
  StartRoutine(this, RoguelikeTime());
}

void RoguelikeCardPresenter::AnimateSelectedRoguelike(GameObject* selected) {
  if (!selected) return;
  // Locks out further clicks until RunRoguelike clears the flag for the next screen.
  if (roguelikeManager) roguelikeManager->SelectedRoguelikeOption = true;
  Transform* t = selected->transform();
  // The completion callback runs later, so it holds refs it can test instead of raw pointers.
  TweenRef<Transform> tr(t);
  TweenRef<RoguelikeCardPresenter> self(this);
  TweenRef<GameObject> sel(selected);
  Tweens::Scale(t, Vec3::one() * 1.15f, 0.15f)
      .SetEase(Ease::OutBack)
      .SetUnscaled()
      .OnComplete([tr, self, sel] {
        if (tr) Tweens::Scale(tr.get(), Vec3::one() * 1.1f, 0.15f).SetEase(Ease::InOutSine).SetUnscaled();
        if (self) StartRoutine(self.get(), self->HideRoguelikeCardsSequentially(Ref<GameObject>(sel.get())));
      });
}

// The parameter is unused: the picked card shrinks along with the rest. With three slots the board
// closes about 1.35 s after the click: 0.15 for the pop, 0.7, three times 0.1, then 0.2. That is
// ahead of the 2 s in RoguelikeTime.
Routine RoguelikeCardPresenter::HideRoguelikeCardsSequentially(Ref<GameObject>) {
  Ref<UIManager> ui = uiManager;
  if (!ui) co_return;
  co_await WaitRealSeconds(0.7f);
  // Walk by index: the slot list may change while we wait between cards.
  for (size_t i = 0; ui && i < ui->offeredroguelikes.size(); ++i) {
    RoguelikeButton* slot = ui->offeredroguelikes[i].get();
    if (!slot) continue;
    // Not awaited: each shrink takes 0.15 s but the next starts after 0.1 s, so they overlap.
    Tweens::Scale(slot->transform(), Vec3{0, 0, 0}, 0.15f).SetEase(Ease::InBack).SetUnscaled();
    co_await WaitRealSeconds(0.1f);
  }
  co_await WaitRealSeconds(0.2f);
  if (ui) ui->SetRougelikeBoardActive(false);
}

// Waits in real time, so a paused or slowed game clock does not hold the board open.
Routine RoguelikeCardPresenter::RoguelikeTime() {
  co_await WaitRealSeconds(2);
  if (uiManager) uiManager->SetRougelikeBoardActive(false);
}

}  // namespace gk
