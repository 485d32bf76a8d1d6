/*
 * Puts battle values on screen and animates the win, lose and roguelike panels. Start caches the
 * slider, fits the background and brings each panel's scale and alpha in line with whether it is
 * active. Showing and hiding then goes through AnimatePanel, either directly or after a real-time
 * wait. The roguelike board also runs a staggered entrance for its cards. Tween callbacks hold
 * TweenRef handles and test them, because a panel or card can be gone by the time they run.
 */
#include "ui/UIManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/GameManager.h"
#include "battle/TweenRef.h"
#include "data/SceneTable.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameClock.h"
#include "platform/Log.h"
#include "platform/anim/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "roguelike/RoguelikeManager.h"

namespace gk {

namespace {
// The fades need a CanvasGroup, so one is added on first use. The panel must not be null; callers
// check that first.
CanvasGroup* GroupOf(GameObject* panel) {
  auto* cg = panel->GetComponent<CanvasGroup>();
  return cg ? cg : panel->AddComponent<CanvasGroup>();
}
}  // namespace

void UIManager::Start() {
  if (slider) _sliderComponent = slider->GetComponent<Slider>();
  ScaleBackgroundSpriteToFullScreen();
  InitPanelState(winBoard.get());
  InitPanelState(loseBoard.get());
  InitPanelState(roguelikeBoard.get());
  ForceAnimatorsUnscaled(winBoard.get());
  ForceAnimatorsUnscaled(loseBoard.get());
}

// ------------------------------------------------------------------ setters

void UIManager::SetCoins(int amount) {
  if (coinsTxt) coinsTxt->SetText(std::to_string(amount));
}
void UIManager::SetGems(int amount) {
  if (gemsTxt) gemsTxt->SetText(std::to_string(amount));
}
void UIManager::SetLevelText(const std::string& s) {
  if (levelTxt) levelTxt->SetText(s);
}
void UIManager::SetWaveText(const std::string& s) {
  if (waveTxt) waveTxt->SetText(s);
}
void UIManager::SetHealthText(const std::string& s) {
  if (healthTxt) healthTxt->SetText(s);
}
void UIManager::SetSliderValue(float v) {
  // Falls back to a lookup so that a value set before Start has cached the component still reaches
  // the slider.
  Slider* s = _sliderComponent ? _sliderComponent.get() : (slider ? slider->GetComponent<Slider>() : nullptr);
  if (s) s->SetValue(std::clamp(v, 0.0f, 1.0f));
}
Slider* UIManager::sliderComponent() const { return _sliderComponent.get(); }

void UIManager::SetRougelikeText(const std::string& s) {
  if (roguelikeText) roguelikeText->SetText(s);
}

// ------------------------------------------------------------------- panels

void UIManager::InitPanelState(GameObject* panel) {
  if (!panel) return;
  CanvasGroup* cg = GroupOf(panel);
  if (panel->activeSelf()) {
    panel->transform()->SetLocalScale(Vec3::one());
    cg->alpha = 1;
  } else {
    // A hidden panel waits small and transparent, so it cannot flash at full size when it is first
    // activated.
    panel->transform()->SetLocalScale({0.9f, 0.9f, 0.9f});
    cg->alpha = 0;
  }
}

void UIManager::ForceAnimatorsUnscaled(GameObject* root) {
  if (!root) return;
  for (Animator* a : root->GetComponentsInChildren<Animator>(true))
    a->updateMode = AnimatorUpdateMode::UnscaledTime;
}

TweenHandle UIManager::ScaleUnscaled(Transform* target, Vec3 to, float duration) {
  return Tweens::Scale(target, to, duration).SetUnscaled();
}

TweenHandle UIManager::ValueUnscaled(GameObject* target, float from, float to, float duration,
                                     TweenFloatCallback onUpdate) {
  return Tweens::Value(target, from, to, duration, std::move(onUpdate)).SetUnscaled();
}

void UIManager::AnimatePanel(GameObject* panel, bool show) {
  if (!panel) return;
  CanvasGroup* cg = GroupOf(panel);
  ForceAnimatorsUnscaled(panel);
  Tweens::KillTarget(panel);  // a new open or close always wins over one in flight
  // All durations derive from T. At 0.5 s, opening grows for 0.25 s and settles for 0.2 s under a
  // 0.5 s fade; closing shrinks and fades together in 0.15 s.
  const float T = panelTweenTime;
  Transform* t = panel->transform();
  TweenRef<CanvasGroup> group(cg);
  auto setAlpha = [group](float a) {
    if (group) group->alpha = a;
  };
  if (show) {
    if (!panel->activeSelf()) panel->SetActive(true);
    // Opening goes from squashScale past full size to bounceScale, then back to one; with the
    // defaults that is 0.85, 1.2, 1.
    t->SetLocalScale(Vec3::one() * squashScale);
    cg->alpha = 0;
    TweenRef<Transform> tr(t);
    ScaleUnscaled(t, Vec3::one() * bounceScale, T * 0.5f).SetEase(Ease::OutQuad).OnComplete([tr, T] {
      if (tr) ScaleUnscaled(tr.get(), Vec3::one(), T * 0.4f).SetEase(Ease::OutBounce);
    });
    ValueUnscaled(panel, 0, 1, T, setAlpha);
  } else {
    TweenRef<GameObject> p(panel);
    // The panel is deactivated only when the shrink ends, since an inactive panel would not show
    // the animation. Alpha is forced to 0 there, so the result does not depend on which of the two
    // tweens finishes first.
    ScaleUnscaled(t, Vec3::one() * squashScale, T * 0.3f).SetEase(Ease::InBack).OnComplete([p, group] {
      if (group) group->alpha = 0;
      if (p) p->SetActive(false);
    });
    ValueUnscaled(panel, cg->alpha, 0, T * 0.3f, setAlpha);
  }
}

Routine UIManager::ShowPanelAfterDelay(Ref<GameObject> panel, float seconds) {
  // Waits in real seconds, because the battle's clock may be stopped when a result is due. The
  // coroutine keeps its own copy of the reference across the wait, and AnimatePanel ignores a null
  // panel.
  co_await WaitRealSeconds(seconds);
  AnimatePanel(panel.get(), true);
}

void UIManager::ShowWinAfterDelay(float seconds) {
  StartRoutine(this, ShowPanelAfterDelay(winBoard, seconds));
}
void UIManager::ShowLoseAfterDelay(float seconds) {
  StartRoutine(this, ShowPanelAfterDelay(loseBoard, seconds));
}

void UIManager::ScaleBackgroundSpriteToFullScreen() {
  if (!bgObject) return;
  auto* sr = bgObject->GetComponent<SpriteRenderer>();
  Camera* cam = Camera::main();
  if (!sr || sr->sprite.empty() || !cam) return;
  // orthographicSize is half the view height: 5 gives a height of 10, and at an aspect of 16:9 a
  // width of about 17.8.
  float h = 2 * cam->orthographicSize;
  float w = h * cam->aspect();
  Vec2 size = sr->WorldSize();
  if (size.x <= 0 || size.y <= 0) return;
  bgObject->transform()->SetPosition({0, 1, 10});
  // The larger ratio makes the sprite cover the view on both axes, cropping the other one. For a
  // view of 16 by 10 and a sprite of 8 by 10 the ratios are 2 and 1, so the scale is 2.05; the
  // extra 0.05 hides a seam at the edges.
  float s = std::max(w / size.x, h / size.y) + 0.05f;
  bgObject->transform()->SetLocalScale({s, s, 1});
}

void UIManager::DisableSlotsWithoutImage() {
  for (auto& slot : offeredroguelikes) {
    if (!slot) continue;
    Image* img = slot->gameObject()->GetComponentInChildren<Image>(true);
    // Deactivated slots are also passed over by AnimateRoguelikeCardsEntrance.
    if (!img || !img->hasSprite()) slot->gameObject()->SetActive(false);
  }
}

// ------------------------------------------------------------------ buttons

void UIManager::OnClickContinue() {
  GameClock::RunTime();
  // Switched off directly, as a closing tween would still be running when the lobby starts to
  // load.
  for (GameObject* b : {winBoard.get(), loseBoard.get(), roguelikeBoard.get()})
    if (b) b->SetActive(false);
  LoadScene(SceneId::Lobby);
}

void UIManager::RestartGame() {
  if (gameManager) gameManager->NextLevel();
}

// ---------------------------------------------------------- roguelike board

void UIManager::SetRougelikeBoardActive(bool active) {
  Log::Info(std::string("[UIManager] SetRougelikeBoardActive: ") + (active ? "True" : "False"));
  AnimatePanel(roguelikeBoard.get(), active);
  if (!active) return;
  _selectedOfferedIndex = -1;
  for (size_t i = 0; i < offeredroguelikes.size(); ++i) {
    RoguelikeButton* slot = offeredroguelikes[i].get();
    Log::Info(fmt::format("[UIManager] Resetting offered slot {0} scale ", i) +
              (slot ? slot->name() + " (RoguelikeButton)" : std::string("null")));
    // Inactive slots get no entrance animation, so this reset is what leaves them at full size.
    if (slot) slot->transform()->SetLocalScale(Vec3::one());
  }
  AnimateRoguelikeCardsEntrance();
}

void UIManager::AnimateRoguelikeCardsEntrance() {
  for (size_t i = 0; i < offeredroguelikes.size(); ++i) {
    RoguelikeButton* slot = offeredroguelikes[i].get();
    if (!slot || !slot->gameObject()->activeSelf()) continue;
    Transform* t = slot->transform();
    // Shrunk at once, not when the tween begins; otherwise a card with a delay would stand at full
    // size until its turn.
    t->SetLocalScale({0, 0, 0});
    TweenRef<Transform> tr(t);
    // Each slot starts 0.15 s after the one before, while a growth takes 0.25 s, so neighbours
    // overlap. The slot at index 2 starts at 0.3 s, peaks at 0.55 s and rests at 0.7 s. The index
    // counts skipped slots too, so an inactive one leaves a gap in the rhythm.
    ScaleUnscaled(t, Vec3::one() * 1.15f, 0.25f)
        .SetEase(Ease::OutBack)
        .SetDelay(static_cast<float>(i) * 0.15f)
        .OnComplete([tr] {
          if (tr) ScaleUnscaled(tr.get(), Vec3::one(), 0.15f).SetEase(Ease::InOutSine);
        });
  }
}

}  // namespace gk
