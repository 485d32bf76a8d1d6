#include "scenes/TutorialScene.h"

#include <string>
#include <string_view>
#include <vector>

#include "content/Widgets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/GameScene.h"
#include "tutorial/TutorialManager.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

namespace {

// Layers within the weapon panel's canvas, above its own content: the lifted
// controls rest at the tutorial's low order and rise to its high one; the
// dimming panel lies between; pieces in flight ride above them all.
constexpr int kSpawnHandOrder = 2;
constexpr int kDimOrder = 3;
constexpr int kDragOrder = 8;

// Dims what other canvases draw over the dimming panel (the HUD, the pause
// and speed buttons): while the panel shows they fade over it and take no
// touches. The pause menu itself stays usable.
class HudDimmer final : public Behaviour<HudDimmer> {
 public:
  Ref<GameObject> panel;
  std::vector<Ref<CanvasGroup>> groups;
  float dimmedAlpha = 0.4f;
  void LateUpdate() override {
    const bool on = panel && panel->activeInHierarchy();
    for (const auto& g : groups)
      if (g) {
        g->alpha = on ? dimmedAlpha : 1;
        g->blocksRaycasts = !on;
      }
  }
};

Canvas* Layer(GameObject* g, int order) {
  auto* c = g->AddComponent<Canvas>();
  c->overrideSorting = true;
  c->sortingOrder = order;
  return c;
}

// A rect under `parent`, centred on a point of the weapon panel given in its
// reference pixels from the top-left, so every hint is laid out on one sheet
// whatever it hangs from.
GameObject* PlaceOnPanel(const std::string& name, Transform* parent, Transform* panel, float x, float y,
                         float w, float h) {
  GameObject* g = CreateGameObject(name, parent);
  Transform* t = g->transform();
  t->isRect = true;
  t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  t->SetPivot({0.5f, 0.5f});
  t->SetSizeDelta({w, h});
  const Rect r = panel->rect();
  t->SetPosition(panel->TransformPoint({r.x + x, r.y + r.height - y, 0}));
  return g;
}

// The glove art points up with its fingertip at (47, 6) of 128; turned over it
// points down. The hand bobs toward what it points at, in real time, so it
// moves in a paused battle too.
GameObject* Hand(const std::string& name, Transform* parent, Transform* panel, float tipX, float tipY,
                 float size, bool down) {
  const float k = size / 128;
  // Centre of the art from its fingertip.
  const float cx = down ? tipX + (64 - 47) * k * -1 : tipX + (64 - 47) * k;
  const float cy = down ? tipY - (64 - 6) * k : tipY + (64 - 6) * k;
  GameObject* holder = PlaceOnPanel(name, parent, panel, cx, cy, size, size);
  GameObject* art = CreateGameObject("Glove", holder->transform());
  Transform* at = art->transform();
  at->isRect = true;
  at->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  at->SetSizeDelta({size, size});
  if (down) at->SetLocalRotationZ(180);
  auto* img = art->AddComponent<Image>();
  img->sprite = "ui/hand.svg";
  img->raycastTarget = false;
  Tweens::AnchoredPosition(at, {0, down ? -size * 0.14f : size * 0.14f}, 0.45f)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo)
      .SetUnscaled();
  return holder;
}

struct Step {
  const char* lifted;  // the weapon-panel control this step raises
  float tipX, tipY;    // where the hand points, on the panel sheet
  float bubbleY;       // top of the caption bubble; it ends clear of the hand's top
  const char* caption;
  const char* ok;
};

// The weapon phase in the order a player meets it.
constexpr Step kSteps[] = {
    {"SpawnRow", 540, 1500, 1030,
     "Drag a piece from a tray onto the board. A weapon under a piece fires at the enemies.", "Got it"},
    {"BuyButton", 147, 1730, 1260, "Buy puts a new battle weapon on a free cell of the board.", "Got it"},
    {"Board", 540, 1080, 1440,
     "Drop a piece on one just like it: the two merge into one piece a level higher.", "Got it"},
    {"RerollButton", 380, 1730, 1260, "Reroll swaps the offered pieces for new ones.", "Got it"},
    {"FightButton", 890, 1722, 1250,
     "Place every offered piece, then press FIGHT to send your weapons into battle!", "Let's go!"},
};

// The caption bubble with its button, on the panel sheet.
Button* Bubble(int i, Transform* parent, Transform* panel, float top, const char* caption, const char* ok) {
  constexpr float kW = 940, kH = 300;
  GameObject* bubble = PlaceOnPanel("Bubble", parent, panel, 540, top + kH / 2, kW, kH);
  Transform* b = bubble->transform();
  auto* edge = bubble->AddComponent<Image>();
  edge->color = palette::Ink;
  edge->cornerRadius = 36;
  edge->raycastTarget = false;
  auto* face = UiRect("Face", b, 6, 6, kW - 12, kH - 12)->AddComponent<Image>();
  face->color = palette::Panel;
  face->cornerRadius = 30;
  face->raycastTarget = false;
  auto* band = UiRect("Band", b, 6, 6, 14, kH - 12)->AddComponent<Image>();
  band->color = palette::Focus;
  band->cornerRadius = 7;
  band->raycastTarget = false;
  Text* text = Outlined(Label("Caption", b, 46, 22, kW - 92, 170, caption, 44));
  text->alignment = TextAnchor::MiddleLeft;
  Outlined(Label("StepText", b, 46, 206, 300, 70, std::to_string(i + 1) + " / 5", 38, palette::Gold))
      ->alignment = TextAnchor::MiddleLeft;
  return MakeButton("HintButton " + std::to_string(i), b, kW - 330, 186, 300, 100, ok, "ui/button_green.svg");
}

Transform* FindIn(Transform* root, std::string_view name) {
  Transform* t = root ? root->FindDeep(name) : nullptr;
  if (!t)
    Log::Error("[TutorialScene] The weapon panel has no " + std::string(name) +
               "; the tutorial is left out.");
  return t;
}

}  // namespace

void BuildTutorialOverlay() {
  auto* tetris = FindObjectOfType<TetrisWeaponManager>(true);
  auto* inventory = FindObjectOfType<InventoryManager>(true);
  Canvas* canvas = tetris ? tetris->TetrisCancas.get() : nullptr;
  if (!tetris || !inventory || !canvas) {
    Log::Error("[TutorialScene] The battle has no weapon phase; the tutorial is left out.");
    return;
  }
  Transform* root = canvas->transform();
  Transform* panel = FindIn(root, "WeaponPanel");
  Transform* drag = FindIn(root, "DragLayer");
  if (!panel || !drag) return;
  Transform* lifted[5] = {};
  for (int i = 0; i < 5; ++i)
    if (!(lifted[i] = FindIn(panel, kSteps[i].lifted))) return;

  GameObject* holder = CreateGameObject("Tutorial");
  holder->SetActive(false);
  auto* tm = holder->AddComponent<TutorialManager>();
  tm->inventoryManager = inventory;
  tm->fightButton = tetris->FightButton;
  tm->buyButton = tetris->BuyButton;

  // Each step's control becomes a layer of its own; its hint (hand, caption,
  // button) hangs from it, so the hint rises and falls with it.
  for (int i = 0; i < 5; ++i) {
    const Step& s = kSteps[i];
    tm->HandCanvases.emplace_back(Layer(lifted[i]->gameObject(), TutorialManager::kLoweredOrder));
    GameObject* hint = PlaceOnPanel("HintHand " + std::to_string(i), lifted[i], panel, 540, 960, 1080, 1920);
    Hand("Hand", hint->transform(), panel, s.tipX, s.tipY, 150, true);
    tm->HandButtons.emplace_back(Bubble(i, hint->transform(), panel, s.bubbleY, s.caption, s.ok));
    tm->HandImages.emplace_back(hint);
    hint->SetActive(false);
  }
  Layer(drag->gameObject(), kDragOrder);

  // The dimming panel covers the whole canvas, not just the sliding panel.
  GameObject* dim = Stretch("DimPanel", root);
  dim->AddComponent<Image>()->color = Color(0.03f, 0.04f, 0.1f, 0.74f);
  Layer(dim, kDimOrder);
  dim->SetActive(false);
  tm->Panels = dim;
  auto* dimmer = holder->AddComponent<HudDimmer>();
  dimmer->panel = dim;
  if (GameObject* hud = FindObjectByName("HUD"))
    dimmer->groups.emplace_back(hud->AddComponent<CanvasGroup>());
  if (GameObject* layer = FindObjectByName("PauseLayer"))
    for (const char* name : {"PauseButton", "SpeedButton"})
      if (Transform* t = layer->transform()->FindDeep(name))
        dimmer->groups.emplace_back(t->gameObject()->AddComponent<CanvasGroup>());

  // The guard hands: one shows the drag from the middle tray to the board
  // until a piece is taken, one points at FIGHT once the trays are empty, a
  // small one rests on Buy while it is affordable.
  GameObject* swing = Stretch("SpawnHandLayer", panel);
  Layer(swing, kSpawnHandOrder);
  GameObject* moving = Hand("SpawnHand", swing->transform(), panel, 560, 1560, 140, false);
  tm->hand = moving;
  GameObject* a = PlaceOnPanel("PointA", swing->transform(), panel, 0, 0, 10, 10);
  a->transform()->SetAnchoredPosition(moving->transform()->anchoredPosition());
  GameObject* b = PlaceOnPanel("PointB", swing->transform(), panel, 0, 0, 10, 10);
  b->transform()->SetAnchoredPosition(moving->transform()->anchoredPosition() + Vec2{0, 1560 - 1120});
  tm->pointA = a->transform();
  tm->pointB = b->transform();
  tm->handFight = Hand("HandFight", lifted[4], panel, 890, 1722, 130, true);
  tm->handFight->SetActive(false);
  tm->handBuy = Hand("HandBuy", lifted[1], panel, 215, 1740, 96, true);
  tm->handBuy->SetActive(false);

  auto* starter = holder->AddComponent<TutorialStarter>();
  starter->tutorial = tm;
  holder->SetActive(true);
}

void BuildTutorialScene(Scene& scene) { BuildGameScene(scene); }

}  // namespace gk
