/*
 * Declares the single component that battle code calls to change the HUD and raise its panels. The
 * scene objects are public references, and the methods that use them test for empty ones, so a
 * scene may leave some out. The tuning values below shape the panel animation in AnimatePanel.
 * Private state is limited to the slider component cached by Start and the index of the chosen
 * roguelike card.
 */
#pragma once
// The battle's interface: HUD values, the background, and the win, lose and
// roguelike panels. Panel animations ignore the time scale: the battle is
// paused whenever a panel is up.
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace gk {

class GameManager;
class RoguelikeManager;
class RoguelikeButton;
class Text;
class Slider;

class UIManager final : public Behaviour<UIManager> {
 public:
  Ref<GameManager> gameManager;
  Ref<RoguelikeManager> roguelikeManager;
  Ref<GameObject> bgObject;
  Ref<Text> coinsTxt;
  Ref<Text> gemsTxt;
  Ref<Text> levelTxt;
  Ref<Text> waveTxt;
  // The object, not the component: Start looks up the Slider on it.
  Ref<GameObject> slider;
  Ref<Text> healthTxt;
  Ref<GameObject> winBoard;
  Ref<GameObject> loseBoard;
  Ref<GameObject> roguelikeBoard;
  Ref<Text> roguelikeText;
  // Order matters: a card's index sets its delay in the entrance animation.
  std::vector<Ref<RoguelikeButton>> offeredroguelikes;
  std::vector<Ref<Text>> offeredCardSlotTxt;
  std::string emptyOfferedSprite;
  // Base time in seconds for a panel: the fade-in takes all of it, closing takes 0.3 of it.
  float panelTweenTime = 0.5f;
  float bounceScale = 1.2f;
  float squashScale = 0.85f;
  std::string label;

  void Start() override;

  void SetCoins(int amount);
  void SetGems(int amount);
  void SetLevelText(const std::string& s);
  void SetWaveText(const std::string& s);
  void SetHealthText(const std::string& s);
  void SetSliderValue(float v);

  void SetWinBoardActive(bool v) { AnimatePanel(winBoard.get(), v); }
  void SetLoseBoardActive(bool v) { AnimatePanel(loseBoard.get(), v); }
  void AnimatePanel(GameObject* panel, bool show);
  void ShowWinAfterDelay(float seconds);
  void ShowLoseAfterDelay(float seconds);
  void InitPanelState(GameObject* panel);
  static void ForceAnimatorsUnscaled(GameObject* root);
  // Returns the handle so that callers can chain easing, delay and completion.
  static TweenHandle ScaleUnscaled(Transform* target, Vec3 to, float duration);
  static TweenHandle ValueUnscaled(GameObject* target, float from, float to, float duration,
                                   TweenFloatCallback onUpdate);
  void ScaleBackgroundSpriteToFullScreen();
  void DisableSlotsWithoutImage();

  void OnClickContinue();
  void RestartGame();

  // The board the roguelike choice shows on.
  void SetRougelikeText(const std::string& s);
  void SetRougelikeBoardActive(bool active);
  void AnimateRoguelikeCardsEntrance();
  int selectedRoguelikeIndex() const { return _selectedOfferedIndex; }

  // Null until Start has run, or when the slider object is missing or has no Slider.
  Slider* sliderComponent() const;

 private:
  Routine ShowPanelAfterDelay(Ref<GameObject> panel, float seconds);
  Ref<Slider> _sliderComponent;
  // -1 means no card is chosen; opening the roguelike board resets it to that.
  int _selectedOfferedIndex = -1;
};

}  // namespace gk
