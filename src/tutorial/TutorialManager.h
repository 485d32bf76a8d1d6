#pragma once
// Guides the player through the weapon phase. Two independent parts:
// - guards, in every battle that holds it: a hand that moves over the spawn
//   row until the first piece is taken, a hand on Buy while Buy is
//   affordable, and FIGHT held disabled while offered pieces remain in the
//   spawn row (until the first fight);
// - a five-step hint sequence (hands, a dimming panel, raised canvases) that
//   runs only while the tutorial is unfinished and the stored level index is 1.
// StartTutorial is bound by the scene (TutorialStarter), never called by code.
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace gk {

class Button;
class Canvas;
class InventoryManager;

struct IntList {
  std::vector<int> values;
};

class TutorialManager final : public Behaviour<TutorialManager> {
 public:
  static constexpr int kRaisedOrder = 6;
  static constexpr int kLoweredOrder = 1;

  static inline Ref<TutorialManager> Instance;

  std::vector<Ref<GameObject>> HandImages;
  std::vector<Ref<Button>> HandButtons;
  std::vector<Ref<Canvas>> HandCanvases;
  Ref<GameObject> Panels;
  Ref<InventoryManager> inventoryManager;
  Ref<Button> fightButton;
  Ref<Button> buyButton;
  int currentLevel = 0;
  Color PanelColor = Color::Rgb255(67, 67, 67, 213);
  std::vector<IntList> ints;
  std::vector<std::vector<int>> ints2;
  Ref<GameObject> hand;
  Ref<GameObject> handFight;
  Ref<GameObject> handBuy;
  bool handBool = false;
  Ref<Transform> target;
  Ref<Transform> pointA;
  Ref<Transform> pointB;
  float duration = 1.5f;
  Ease easeType = Ease::InOutSine;
  int moveTween = -1;
  bool FightBool = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  void StartTutorial();
  void OnHandButtonClick(int index);
  void DestroyHandFight();
  void StartMoving();
  void StopMoving();
  void PanelActive(bool active);
  void PopupBounce(GameObject* go, float scale);
  void PopClose(GameObject* go, float duration);
  void FinishTutorial();
  void CloseCanvases(int index);
  Routine WaitAndClose(int index);

  // Whether the hint sequence applies with the stored progress as it is.
  static bool HintsDue(int levelIndex);

 private:
  bool SpawnRowHoldsPiece() const;
  bool SpawnRowHasGap() const;
  bool HintShowing() const;
  void HideHints();
  void SetPanelColor(Color c);
  bool _listenersBound = false;
};

// Calls StartTutorial once the battle's first weapon phase is open and its
// panel has had `delay` real seconds to slide in, so the hints point at
// controls that are in place.
class TutorialStarter final : public Behaviour<TutorialStarter> {
 public:
  Ref<TutorialManager> tutorial;
  float delay = 0.6f;
  void Start() override;

 private:
  Routine StartWhenReady();
};

}  // namespace gk
