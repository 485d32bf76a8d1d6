#include "scenes/GameScene.h"

#include "attacks/CardDeckAnimator.h"
#include "audio/SoundManager.h"
#include "battle/BattleContent.h"
#include "battle/GameManager.h"
#include "content/BattleTemplates.h"
#include "content/ComfortBoards.h"
#include "content/HeroLineup.h"
#include "content/Layout.h"
#include "content/RockBed.h"
#include "content/RoguelikeBoard.h"
#include "content/SceneSounds.h"
#include "content/WeaponPanel.h"
#include "content/Widgets.h"
#include "enemies/DamageText.h"
#include "enemies/EnemyTarget.h"
#include "platform/AudioSource.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "roguelike/RoguelikeManager.h"
#include "scenes/TutorialScene.h"
#include "ui/UIManager.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/PriceCheck.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

namespace {

// A counter on the top bar: a dark pill with an icon and a number.
// The icon is the HUD's own child so coins can fly to it.
Text* Counter(const char* name, Transform* parent, float x, float y, const char* iconName, const char* icon,
              Transform** iconOut = nullptr) {
  GameObject* pill = UiRect(name, parent, x, y, 240, 54);
  auto* bg = pill->AddComponent<Image>();
  bg->color = palette::Night;
  bg->cornerRadius = 27;
  bg->raycastTarget = false;
  Text* t = Outlined(Label("Value", pill->transform(), 72, 0, 156, 54, "0", 38));
  t->alignment = TextAnchor::MiddleLeft;
  Image* img = Picture(iconName, parent, x - 4, y - 5, 64, 64, icon);
  if (iconOut) *iconOut = img->transform();
  return t;
}

// The end-of-level boards: ribbon title, emblem, a line under it, two buttons.
struct EndBoard {
  GameObject* board;
  Text* line;
  Button* cont;
  Button* restart;
};

EndBoard MakeEndBoard(const char* name, Transform* parent, const char* title, const char* emblem,
                      const char* contCaption, const char* restartCaption, const char* restartSprite) {
  GameObject* board = Stretch(name, parent);
  board->AddComponent<Image>()->color = Color(0.02f, 0.03f, 0.08f, 0.72f);
  board->AddComponent<CanvasGroup>();
  Transform* b = board->transform();
  UiRect("Panel", b, 90, 470, 900, 1010)->AddComponent<Image>()->sprite = "ui/panel.svg";
  Picture("Glow", b, 240, 500, 600, 600, "ui/glow.svg")->color = Color(1, 1, 1, 0.3f);
  Picture("Emblem", b, 330, 570, 420, 420, emblem);
  Picture("Ribbon", b, 180, 390, 720, 170, "ui/ribbon.svg");
  // The ribbon's band is its upper two thirds.
  Outlined(Label("Title", b, 290, 402, 500, 100, title, 68), 4);
  Text* line = Outlined(Label("Reward", b, 140, 1010, 800, 110, "", 56, palette::Gold));
  Button* cont = MakeButton("ContinueButton", b, 150, 1230, 370, 144, contCaption, "ui/button_blue.svg");
  Button* restart = MakeButton("RestartButton", b, 560, 1230, 370, 144, restartCaption, restartSprite);
  return {board, line, cont, restart};
}

// The top bar: level, wave and its progress, gold and gems.
struct Hud {
  Canvas* canvas;
  Transform* root;
  Text* levelTxt;
  Text* waveTxt;
  GameObject* slider;
  Text* coinsTxt;
  Text* gemsTxt;
  Transform* coinIcon;
  GameObject* coinFly;
};

Hud BuildHud() {
  // HUD: one compact bar. Level on the left, wave and its progress in the
  // middle, gold and gems stacked on the right.
  GameObject* hud = CreateGameObject("HUD");
  auto* canvas = hud->AddComponent<Canvas>();
  canvas->sortingOrder = 20;
  Transform* h = hud->transform();
  GameObject* top = UiRect("TopBar", h, 0, 0, 1080, 140);
  top->AddComponent<Image>()->color = palette::Navy;
  GameObject* edge = UiRect("TopBarEdge", h, 0, 140, 1080, 6);
  edge->AddComponent<Image>()->color = Color(0, 0, 0, 0.35f);
  edge->GetComponent<Image>()->raycastTarget = false;
  GameObject* lvlBox = UiRect("LevelBox", h, 30, 30, 190, 80);
  lvlBox->AddComponent<Image>()->color = palette::Focus;
  lvlBox->GetComponent<Image>()->cornerRadius = 20;
  Text* levelTxt = Outlined(Label("LevelText", lvlBox->transform(), 0, 0, 190, 80, "Lvl 1", 40));
  Text* waveTxt = Outlined(Label("WaveText", h, 260, 20, 480, 56, "Wave 1/1", 40));
  GameObject* sliderObj = UiRect("WaveSlider", h, 280, 84, 440, 30);
  auto* sliderBg = sliderObj->AddComponent<Image>();
  sliderBg->color = palette::Night;
  sliderBg->cornerRadius = 15;
  GameObject* fill = Stretch("Fill", sliderObj->transform());
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->color = palette::Green;
  fillImg->cornerRadius = 15;
  auto* slider = sliderObj->AddComponent<Slider>();
  slider->fillRect = fill->transform();
  slider->interactable = false;
  Transform* coinIcon = nullptr;
  Text* coinsTxt = Counter("CoinsCounter", h, 810, 12, "CoinIcon", "ui/coin_icon.svg", &coinIcon);
  coinsTxt->gameObject()->name = "CoinsText";
  Text* gemsTxt = Counter("GemsCounter", h, 810, 76, "GemIcon", "ui/gem_icon.svg");
  gemsTxt->gameObject()->name = "GemsText";
  GameObject* coinFly = Stretch("CoinFlyContainer", h);
  return {canvas, h, levelTxt, waveTxt, sliderObj, coinsTxt, gemsTxt, coinIcon, coinFly};
}

// The win, lose and roguelike boards, hidden until the battle opens them.
struct Boards {
  EndBoard win;
  EndBoard lose;
  GameObject* rogue;
  Text* roguelikeTitle;
};

Boards BuildBoards(Transform* h, const BattleContent& content) {
  EndBoard win =
      MakeEndBoard("WinBoard", h, "Victory!", "ui/victory.svg", "Continue", "Next", "ui/button_green.svg");
  win.line->SetText("+" + std::to_string(content.prices.WinCoin));
  Picture("RewardCoin", win.board->transform(), 385, 1033, 64, 64, "ui/coin_icon.svg");
  EndBoard lose =
      MakeEndBoard("LoseBoard", h, "Defeat", "ui/defeat.svg", "Lobby", "Retry", "ui/button_red.svg");
  lose.line->SetText("The fortress has fallen");
  lose.line->fontSize = 46;
  lose.line->color = palette::Red;

  GameObject* rogue = Stretch("RoguelikeBoard", h);
  rogue->AddComponent<Image>()->color = Color(0.02f, 0.03f, 0.08f, 0.72f);
  rogue->AddComponent<CanvasGroup>();
  UiRect("Panel", rogue->transform(), 40, 560, 1000, 800)->AddComponent<Image>()->sprite = "ui/panel.svg";
  // Two lines: what the choice is about, then what to do.
  Text* roguelikeTitle = Outlined(Label("Title", rogue->transform(), 90, 590, 900, 150, "", 48), 3);
  win.board->SetActive(false);
  lose.board->SetActive(false);
  rogue->SetActive(false);
  return {win, lose, rogue, roguelikeTitle};
}

// The battle's coordinators and every reference between them and the screen.
void WireManagers(BattleContent& content, const Battlefield& field, GameObject* enemies, const Hud& hud,
                  const Boards& boards) {
  // Coordinators. Created inactive so their references are set before they wake.
  GameObject* managers = CreateGameObject("Managers");
  managers->SetActive(false);
  auto* levels = managers->AddComponent<LevelManager>();
  levels->levels = content.levels;
  auto* prices = managers->AddComponent<PriceCheck>();
  prices->priceSO = &content.prices;
  auto* ui = managers->AddComponent<UIManager>();
  auto* rogueMgr = managers->AddComponent<RoguelikeManager>();
  auto* inventory = managers->AddComponent<InventoryManager>();
  auto* tetris = managers->AddComponent<TetrisWeaponManager>();
  auto* gm = managers->AddComponent<GameManager>();

  ui->gameManager = gm;
  ui->roguelikeManager = rogueMgr;
  ui->bgObject = field.background;
  ui->coinsTxt = hud.coinsTxt;
  ui->levelTxt = hud.levelTxt;
  ui->waveTxt = hud.waveTxt;
  ui->slider = hud.slider;
  ui->gemsTxt = hud.gemsTxt;
  ui->winBoard = boards.win.board;
  ui->loseBoard = boards.lose.board;
  ui->roguelikeBoard = boards.rogue;
  ui->roguelikeText = boards.roguelikeTitle;
  Ref<UIManager> uiRef(ui);
  for (Button* b : {boards.win.cont, boards.lose.cont})
    b->onClick.AddListener([uiRef] {
      if (uiRef) uiRef->OnClickContinue();
    });
  for (Button* b : {boards.win.restart, boards.lose.restart})
    b->onClick.AddListener([uiRef] {
      if (uiRef) uiRef->RestartGame();
    });
  rogueMgr->uiManager = ui;
  rogueMgr->gameManager = gm;
  BuildRoguelikeBoard(boards.rogue, hud.root, ui, rogueMgr);

  // Hero decks, each inside its frame beside the hero's slot; shown once the
  // hero is picked on the roguelike board.
  BuildHeroLineup(hud.root, gm, rogueMgr);
  BuildHeroPick(boards.rogue, rogueMgr);

  gm->levelManager = levels;
  gm->uIManager = ui;
  gm->roguelikeManager = rogueMgr;
  gm->tetrisWeaponManager = tetris;
  gm->inventoryManager = inventory;
  gm->enemyParent = enemies;

  BattleTemplates::WireEnemyTemplates(ui, hud.canvas, hud.coinFly->transform(), hud.coinIcon);
  // The fortress health rides on the panel's wall.
  if (Transform* wall = BuildWeaponPanel(field.camera, inventory, tetris)) {
    GameObject* pill = UiRect("HealthPill", wall, 40, 18, 250, 74);
    auto* pillBg = pill->AddComponent<Image>();
    pillBg->color = Color(0.05f, 0.06f, 0.13f, 0.85f);
    pillBg->cornerRadius = 37;
    pillBg->raycastTarget = false;
    Picture("Heart", pill->transform(), 10, 7, 60, 60, "ui/heart.svg");
    Text* healthTxt = Outlined(Label("HealthText", pill->transform(), 78, 0, 160, 74, "100", 44));
    healthTxt->alignment = TextAnchor::MiddleLeft;
    ui->healthTxt = healthTxt;
  }
  managers->SetActive(true);
}

}  // namespace

void BuildBattleScene(BattleContent& content) {
  for (auto& kind : content.enemies)
    kind->prefab = kind->prefabName.empty() ? nullptr : BattleTemplates::EnemyTemplate(kind->prefabName);

  // Camera: orthographic size 5 looking at (0, 1): 192 reference pixels per unit.
  Battlefield field = BuildBattlefield();

  // The line enemies strike. Its wall is drawn by the weapon panel, which
  // carries it up over the field in the weapon phase and down onto this line
  // for the fight, so the fortress shows in both.
  GameObject* fortress = CreateGameObject("Fortress");
  fortress->SetTag("Fortress");
  fortress->transform()->SetPosition({0, -0.02f, 1});
  auto* fcol = fortress->AddComponent<BoxCollider2D>();
  fcol->isTrigger = true;
  fcol->size = {5.625f, 0.4f};

  GameObject* enemies = CreateGameObject("Enemies");

  BuildEnemyZone();
  BuildRockBeds();

  // World-space layer for damage numbers.
  GameObject* worldUi = CreateGameObject("WorldCanvas");
  auto* worldCanvas = worldUi->AddComponent<Canvas>();
  worldCanvas->renderMode = RenderMode::Camera;
  worldCanvas->worldCamera = field.camera;
  worldCanvas->sortingOrder = 1;
  DamageText::worldLayer = worldUi->transform();

  Hud hud = BuildHud();
  Boards boards = BuildBoards(hud.root, content);
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  BuildSoundManager();
  WireManagers(content, field, enemies, hud, boards);
  BuildPauseLayer(FindObjectOfType<GameManager>(), FindObjectOfType<UIManager>());
}

void BuildGameScene(Scene&) {
  BattleContent* content = BattleContent::Shared();
  if (!content) {
    Log::Error("[GameScene] Battle content could not be loaded; the battle scene is empty.");
    return;
  }
  BuildBattleScene(*content);
  BuildTutorialOverlay();
}

}  // namespace gk
