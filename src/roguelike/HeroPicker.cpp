/*
 * Hooks each hero's button to Pick at Awake, and on each enable either hides the row or resets it
 * for a fresh choice. The stored deck keys are the shared state: Pick goes through
 * RoguelikeManager::SetActiveHero, which sets the key that ActiveChoice reads back. A second tap
 * or a later screen therefore finds the choice already made.
 */
#include "roguelike/HeroPicker.h"

#include "battle/StoredKeys.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roguelike/RoguelikeManager.h"

namespace gk {

void HeroPicker::Awake() {
  Ref<HeroPicker> self(this);
  for (size_t i = 0; i < choices.size(); ++i)
    if (Button* b = choices[i].button.get())
      b->onClick.AddListener([self, i] {
        // The listener holds its own copy of i, and the self test covers a picker destroyed before
        // the click.
        if (self) self->Pick(static_cast<int>(i));
      });
}

int HeroPicker::ActiveChoice() const {
  for (size_t i = 0; i < choices.size(); ++i)
    if (Settings::GetInt(keys::DeckActiveKey(choices[i].heroName), 0) == 1) return static_cast<int>(i);
  // A key that was never stored reads as 0 and does not count. With several set, the lowest index
  // wins.
  return -1;
}

void HeroPicker::OnEnable() {
  // One hero per battle: once one fights, later screens offer only upgrades.
  const bool open = ActiveChoice() < 0;
  if (row && row->activeSelf() != open) row->SetActive(open);
  if (!open) return;
  if (title) title->SetText("Pick a hero to fight beside you");
  // Undoes the dimming and the disabled buttons that an earlier Pick leaves behind.
  for (Choice& c : choices) {
    if (c.button) c.button->interactable = true;
    if (c.portrait) c.portrait->color = Color::white();
    if (c.ring) c.ring->color = ringColor;
  }
}

void HeroPicker::Pick(int index) {
  if (index < 0 || index >= static_cast<int>(choices.size()) || ActiveChoice() >= 0) return;
  RoguelikeManager* rm = roguelikeManager.get();
  if (!rm) return;
  const std::string& hero = choices[static_cast<size_t>(index)].heroName;
  rm->SetActiveHero(hero);
  Log::Info("[HeroPicker] " + hero + " joins the battle.");
  if (title) title->SetText(hero + " joins the fight!");
  for (size_t i = 0; i < choices.size(); ++i) {
    Choice& c = choices[i];
    const bool chosen = static_cast<int>(i) == index;
    if (c.button) c.button->interactable = false;
    if (c.portrait) c.portrait->color = chosen ? Color::white() : Color(0.45f, 0.45f, 0.5f, 0.7f);
    if (c.ring) c.ring->color = chosen ? chosenRingColor : Color(0.3f, 0.32f, 0.4f, 0.7f);
  }
}

}  // namespace gk
