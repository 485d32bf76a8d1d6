/*
 * Leads the player through the weapon-panel hints and, apart from them, guards the FIGHT button.
 * TutorialStarter waits for the weapon phase and calls StartTutorial, which shows the first hint;
 * each confirming click then runs WaitAndClose, which swaps that hint for the next and stores the
 * finish flag after the last. The guard in FixedUpdate works whatever the level, until FIGHT is
 * first pressed. HandImages, HandButtons and HandCanvases run in parallel: one index means the
 * same step in all three.
 */
#include "tutorial/TutorialManager.h"

#include <algorithm>
#include <string>

#include "battle/StoredKeys.h"
#include "battle/TweenRef.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/TetrisWeaponManager.h"
#include "weapongrid/WeaponPiece.h"

namespace gk {

namespace {
void Show(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
}  // namespace

// Hints belong to level 1 alone, and only until the finish flag is stored.
bool TutorialManager::HintsDue(int levelIndex) { return keys::TutorialFinish.Get() != 1 && levelIndex == 1; }

void TutorialManager::Awake() {
  if (!Instance)
    Instance = this;
  else
    Destroy(gameObject());
  // StartMoving does nothing without a target, so hand has to be assigned before this runs; the
  // scene builder does so while the object is still inactive.
  target = hand ? hand->transform() : nullptr;
}

void TutorialManager::Start() {
  StartMoving();
  Show(handBuy, false);
  if (fightButton) {
    Ref<TutorialManager> self(this);
    fightButton->onClick.AddListener([self] {
      if (self) self->DestroyHandFight();
    });
  }
  Analytics::GameStarted(keys::NextLevelIndex.Get());
}

void TutorialManager::Update() {
  // Buy's hand follows the button's own state, so it comes and goes as buying becomes possible or
  // not.
  if (handBuy && buyButton) handBuy->SetActive(buyButton->interactable);
  // The drag hand would show through the dimming behind a hint's own hand.
  if (hand && !handBool) hand->SetActive(!HintShowing());
}

bool TutorialManager::HintShowing() const {
  for (const auto& h : HandImages)
    if (h && h->activeSelf()) return true;
  return false;
}

// True while some tray piece could still go on the board, which keeps FIGHT disabled. Each piece
// is tried at every cell. If the grid or the piece's data is missing, the piece counts as
// placeable.
bool TutorialManager::SpawnRowHoldsPiece() const {
  if (!inventoryManager) return false;
  const GridInventory* grid = inventoryManager->gridInventory.get();
  for (const auto& slot : inventoryManager->spawnSlots) {
    if (!slot || slot->transform()->childCount() == 0) continue;
    // A piece no free spot of the board can take does not hold FIGHT back:
    // with no gold to reroll, the battle could never go on.
    const auto* piece = slot->transform()->GetChild(0)->gameObject()->GetComponent<DraggableWeapon>();
    if (!grid || !piece || !piece->weaponData) return true;
    for (int y = 0; y < grid->height; ++y)
      for (int x = 0; x < grid->width; ++x)
        if (grid->CanPlace(piece->weaponData, {x, y})) return true;
  }
  return false;
}

bool TutorialManager::SpawnRowHasGap() const {
  if (!inventoryManager) return false;
  for (const auto& slot : inventoryManager->spawnSlots)
    if (slot && slot->transform()->childCount() == 0) return true;
  return false;
}

void TutorialManager::FixedUpdate() {
  if (fightButton) {
    if (FightBool) {
      // After the first press the trays no longer matter and the button is held enabled.
      fightButton->interactable = true;
    } else {
      const bool pieceLeft = SpawnRowHoldsPiece();
      Show(handFight, !pieceLeft);
      fightButton->interactable = !pieceLeft;
    }
  }
  if (!handBool && SpawnRowHasGap()) {
    // The first empty tray means the drag has been understood. The flag is not cleared here again,
    // so refilled trays don't bring the hand back.
    handBool = true;
    Show(hand, false);
  }
}

void TutorialManager::DestroyHandFight() {
  FightBool = true;
  if (handFight) Destroy(handFight.get());
}

void TutorialManager::StartMoving() {
  // An endless tween left running would fight the new one over the same position.
  if (moveTween != -1 && Tweens::IsActive(moveTween)) Tweens::Kill(moveTween);
  moveTween = -1;
  if (!target || !pointA || !pointB) return;
  target->SetAnchoredPosition(pointA->anchoredPosition());
  moveTween = Tweens::AnchoredPosition(target.get(), pointB->anchoredPosition(), duration)
                  .SetEase(easeType)
                  .SetLoops(-1, LoopType::Yoyo)
                  .id();
}

void TutorialManager::StopMoving() {
  if (moveTween != -1) Tweens::Kill(moveTween);
  moveTween = -1;
}

void TutorialManager::SetPanelColor(Color c) {
  if (!Panels) return;
  if (auto* img = Panels->GetComponent<Image>()) img->color = c;
}

void TutorialManager::PanelActive(bool active) {
  if (!Panels) return;
  if (active) {
    Panels->SetActive(true);
    SetPanelColor(Color(0, 0, 0, 0));  // blocks touches without dimming
  } else {
    SetPanelColor(PanelColor);
    Panels->SetActive(false);
  }
}

void TutorialManager::HideHints() {
  Show(Panels, false);
  for (const auto& h : HandImages) Show(h, false);
  for (const auto& c : HandCanvases)
    if (c) c->sortingOrder = kLoweredOrder;
}

void TutorialManager::StartTutorial() {
  // The panel's own colour must be read before PanelActive(false), which writes PanelColor back
  // into the image.
  if (Panels)
    if (auto* img = Panels->GetComponent<Image>()) PanelColor = img->color;
  PanelActive(false);
  currentLevel = keys::NextLevelIndex.Get();
  Log::Info("Current Level: " + std::to_string(currentLevel));
  if (!HintsDue(currentLevel)) {
    HideHints();
    return;
  }
  Show(Panels, true);
  keys::TutorialStart.Set(1);
  // Bound once: a second start must not make one click advance two steps.
  if (!_listenersBound) {
    _listenersBound = true;
    Ref<TutorialManager> self(this);
    for (size_t i = 0; i < HandButtons.size(); ++i)
      if (HandButtons[i])
        HandButtons[i]->onClick.AddListener([self, i] {
          if (self) self->OnHandButtonClick(static_cast<int>(i));
        });
  }
  for (size_t i = 0; i < HandImages.size(); ++i) Show(HandImages[i], i == 0);
  for (size_t i = 0; i < HandCanvases.size(); ++i)
    if (HandCanvases[i]) HandCanvases[i]->sortingOrder = i == 0 ? kRaisedOrder : kLoweredOrder;
}

void TutorialManager::OnHandButtonClick(int index) {
  // The level is the one noted at the start, but the finish flag is read afresh, so clicks after
  // the last step do nothing.
  if (HintsDue(currentLevel)) StartRoutine(this, WaitAndClose(index));
}

void TutorialManager::CloseCanvases(int index) {
  // Raises the control of the step after index and lowers the others. After step 4 it looks for 5,
  // which none of the five canvases has, so all of them end up lowered.
  for (size_t i = 0; i < HandCanvases.size(); ++i)
    if (HandCanvases[i])
      HandCanvases[i]->sortingOrder = static_cast<int>(i) == index + 1 ? kRaisedOrder : kLoweredOrder;
}

Routine TutorialManager::WaitAndClose(int index) {
  // An index outside the list gives an empty Ref, which Show ignores.
  const auto at = [this](int i) -> Ref<GameObject> {
    return i >= 0 && static_cast<size_t>(i) < HandImages.size() ? HandImages[static_cast<size_t>(i)]
                                                                : Ref<GameObject>{};
  };
  Show(at(index), false);
  const bool last = index == 4;
  // The next step shows at once; after step 2 the dimming alone waits two
  // seconds (still blocking touches) before it returns.
  if (last) {
    Show(Panels, false);
    for (const auto& h : HandImages) Show(h, false);
    keys::TutorialFinish.Set(1);
  } else {
    Show(at(index + 1), true);
  }
  CloseCanvases(index);
  if (index == 2 && Panels) {
    // A transparent panel still takes touches, so for these two seconds the board is visible
    // undimmed but can't be used below it.
    Panels->SetActive(true);
    SetPanelColor(Color(0, 0, 0, 0));
    co_await WaitSeconds(2);
    SetPanelColor(PanelColor);
  }
}

void TutorialManager::FinishTutorial() { keys::TutorialFinish.Set(1); }

void TutorialManager::PopupBounce(GameObject* go, float scale) {
  if (!go) return;
  // Shrunk to nothing before it is activated, so it can't flash up at full size.
  go->transform()->SetLocalScale({0, 0, 0});
  go->SetActive(true);
  Tweens::Scale(go->transform(), {scale, scale, scale}, 1).SetEase(Ease::OutBack);
}

void TutorialManager::PopClose(GameObject* go, float seconds) {
  if (!go) return;
  Tweens::KillTarget(go);
  TweenRef<GameObject> ref(go);
  // The floor of 0.01 gives a zero or negative time a valid length. The object is switched off
  // only when the shrinking ends, and the ref is tested in case it is gone by then.
  Tweens::Scale(go->transform(), {0, 0, 0}, std::max(seconds, 0.01f)).SetEase(Ease::InBack).OnComplete([ref] {
    if (ref) ref->SetActive(false);
  });
}

void TutorialStarter::Start() { StartRoutine(this, StartWhenReady()); }

// The order matters: the delay starts counting only once the weapon phase is open, and it runs in
// real time, apart from the game's time scale.
Routine TutorialStarter::StartWhenReady() {
  co_await WaitUntil([] { return TetrisWeaponManager::isTetrisScene; });
  co_await WaitRealSeconds(delay);
  if (tutorial) tutorial->StartTutorial();
}

}  // namespace gk
