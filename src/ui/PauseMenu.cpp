/*
 * Runs the battle's pause state. Open and Resume each return early when `_open` already has their
 * value, so the clock hold and the audio duck are taken once and given back once per pause. Update
 * turns lost focus and Escape into the same calls the buttons make. While the settings board is up
 * the pause stays held, and its onClosed callback brings the pause board back. AnimateComfortBoard
 * serves both boards and runs on unscaled tweens.
 */
#include "ui/PauseMenu.h"

#include "battle/GameManager.h"
#include "battle/StoredKeys.h"
#include "battle/TweenRef.h"
#include "platform/Audio.h"
#include "platform/GameClock.h"
#include "platform/Input.h"
#include "platform/Settings.h"
#include "platform/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/UIManager.h"

namespace gk {

namespace {
// Open takes the clock hold under this name, and Resume and OnDestroy must release the same one.
constexpr const char* kHold = "menu";
}  // namespace

void AnimateComfortBoard(GameObject* board, bool show) {
  if (!board) return;
  auto* group = board->GetComponent<CanvasGroup>();
  if (!group) group = board->AddComponent<CanvasGroup>();
  // Without this, a closing fade still in flight would finish later and deactivate a board that
  // has just been reopened.
  Tweens::KillTarget(board);
  Transform* panel = board->transform()->childCount() > 0 ? board->transform()->GetChild(0) : nullptr;
  if (panel) Tweens::KillTarget(panel);
  TweenRef<CanvasGroup> g(group);
  TweenRef<GameObject> b(board);
  if (show) {
    board->SetActive(true);
    group->alpha = 0;
    group->interactable = true;
    Tweens::Value(board, 0, 1, 0.18f, [g](float v) {
      if (g) g->alpha = v;
    }).SetUnscaled();
    if (panel) {
      panel->SetLocalScale({0.92f, 0.92f, 1});
      Tweens::Scale(panel, Vec3::one(), 0.22f).SetEase(Ease::OutBack).SetUnscaled();
    }
    return;
  }
  // Closing: no second click lands on a board that is fading out.
  group->interactable = false;
  // Starts at the current alpha, so closing halfway through the fade-in goes on from about 0.5 and
  // does not jump to full first.
  const float from = group->alpha;
  Tweens::Value(board, from, 0, 0.12f,
                [g](float v) {
                  if (g) g->alpha = v;
                })
      .SetUnscaled()
      .OnComplete([b] {
        if (b) b->SetActive(false);
      });
}

void PauseMenu::Awake() {
  Ref<PauseMenu> self(this);
  auto bind = [&](Button* b, void (*fn)(PauseMenu&)) {
    if (b)
      b->onClick.AddListener([self, fn] {
        if (!self) return;
        AudioSystem::Play("Click");
        fn(*self);
      });
  };
  bind(pauseButton.get(), [](PauseMenu& m) { m.Open(); });
  bind(resumeButton.get(), [](PauseMenu& m) { m.Resume(); });
  bind(restartButton.get(), [](PauseMenu& m) {
    m.Resume();
    if (m.gameManager) m.gameManager->RetryLevel();
  });
  // `_open` and the hold are left alone here: only the board changes, so the game stays paused
  // behind the settings.
  bind(settingsButton.get(), [](PauseMenu& m) {
    if (!m.settings) return;
    AnimateComfortBoard(m.pauseBoard.get(), false);
    m.settings->Open();
  });
  bind(lobbyButton.get(), [](PauseMenu& m) {
    m.Resume();
    if (m.uiManager) m.uiManager->OnClickContinue();
  });
  bind(speedButton.get(), [](PauseMenu& m) { m.ToggleSpeed(); });
  if (SettingsPanel* s = settings.get())
    s->onClosed = [self] {
      if (self && self->_open) AnimateComfortBoard(self->pauseBoard.get(), true);
    };
  ShowSpeed();
}

void PauseMenu::OnDestroy() {
  // A scene load releases the hold itself; this covers a menu destroyed alone.
  if (_open) {
    GameClock::Release(kHold);
    AudioSystem::RequestDuck(false);
  }
  _open = false;
}

void PauseMenu::Update() {
  // Runs while the game is held (the menu's object runs while paused).
  const bool focus = Input::focused;
  // Reacts to the change, not the state: a window that stays unfocused does not reopen the menu
  // frame after frame.
  if (_hadFocus && !focus) Open();
  _hadFocus = focus;
  if (!Input::GetKeyDown(Key::Escape)) return;
  // Escape peels off one layer at a time: settings first, then the pause menu, and with neither up
  // it opens the menu.
  if (settings && settings->isOpen())
    settings->Close();
  else if (_open)
    Resume();
  else
    Open();
}

void PauseMenu::Open() {
  if (_open) return;
  _open = true;
  GameClock::Hold(kHold);
  AudioSystem::RequestDuck(true);
  AnimateComfortBoard(pauseBoard.get(), true);
}

void PauseMenu::Resume() {
  if (!_open) return;
  // Closing the settings runs onClosed while `_open` is still true, which starts showing the pause
  // board. The hide below therefore has to come after this line.
  if (settings && settings->isOpen()) settings->Close();
  _open = false;
  AnimateComfortBoard(pauseBoard.get(), false);
  AudioSystem::RequestDuck(false);
  GameClock::Release(kHold);
}

void PauseMenu::ToggleSpeed() {
  const int speed = GameClock::speed() >= 2 ? 1 : 2;
  GameClock::SetSpeed(static_cast<float>(speed));
  keys::GameSpeed.Set(speed);
  Settings::Flush();
  ShowSpeed();
}

void PauseMenu::ShowSpeed() {
  const bool fast = GameClock::speed() >= 2;
  if (Text* t = speedLabel.get()) t->SetText(fast ? "2x" : "1x");
  if (Button* b = speedButton.get())
    if (Image* img = b->gameObject()->GetComponent<Image>())
      img->color = fast ? Color::Rgb255(245, 197, 66) : Color::Rgb255(30, 36, 64);
}

}  // namespace gk
