#pragma once
// The battle's pause menu and its HUD buttons. The pause button, Escape and
// the window losing focus open it; it holds the game (GameClock) while open,
// which leaves every rule of the battle as it was, so resuming returns to
// exactly the moment of the pause. Also the 1x/2x game speed button.
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/SettingsPanel.h"

namespace gk {

class GameManager;
class UIManager;

class PauseMenu final : public Behaviour<PauseMenu> {
 public:
  Ref<GameObject> pauseBoard;
  Ref<Button> pauseButton, resumeButton, restartButton, settingsButton, lobbyButton;
  Ref<Button> speedButton;
  Ref<Text> speedLabel;
  Ref<SettingsPanel> settings;
  Ref<GameManager> gameManager;
  Ref<UIManager> uiManager;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Open();
  void Resume();
  bool isOpen() const { return _open; }
  void ToggleSpeed();

 private:
  void ShowSpeed();
  bool _open = false;
  bool _hadFocus = true;
};

// Fades and scales a board in (shown) or out, on real time, so it animates
// while the game is held.
void AnimateComfortBoard(GameObject* board, bool show);

}  // namespace gk
