/*
 * Assembles the battle scene from the shared battle content, or logs an error and leaves the scene
 * empty when there is none. Enemy kinds get their templates first, then come the camera, the
 * battlefield, the HUD with its result boards, the sounds and the managers. The managers object is
 * created inactive, cross-linked with the HUD and with each other, and activated as the very last
 * step. Enemy templates live outside the scene, so they are pointed at the new HUD on each build.
 */
#include "content/GameScene.h"

#include "attacks/CardDeckAnimator.h"
#include "audio/SoundManager.h"
#include "battle/BattleContent.h"
#include "battle/GameManager.h"
#include "content/BattleTemplates.h"
#include "content/RoguelikeBoard.h"
#include "content/WeaponPanel.h"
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
#include "ui/UIManager.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/PriceCheck.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

namespace {

const Color kNavy = Color::Rgb255(30, 36, 64);
const Color kFocus = Color::Rgb255(68, 82, 213);
const Color kGreen = Color::Rgb255(59, 214, 107);
const Color kRed = Color::Rgb255(255, 90, 90);

// A rect in reference pixels of the 1080 x 1920 canvas, measured from the
// top-left like the wireframes.
GameObject* UiRect(const char* name, Transform* parent, float x, float y, float w, float h) {
  // Turns a top-left rect into a centre-pivot one. The y sign flips because anchored positions
  // grow upwards: x 340, y 30, 400 by 50 becomes position (540, -55). With the pivot in the
  // middle, scaling an element keeps its centre in place.
  GameObject* g = CreateGameObject(name, parent);
  Transform* t = g->transform();
  t->isRect = true;
  t->SetAnchors({0, 1}, {0, 1});
  t->SetPivot({0.5f, 0.5f});
  t->SetSizeDelta({w, h});
  t->SetAnchoredPosition({x + w / 2, -(y + h / 2)});
  return g;
}

GameObject* Stretch(const char* name, Transform* parent) {
  GameObject* g = CreateGameObject(name, parent);
  Transform* t = g->transform();
  t->isRect = true;
  // Anchors on opposite corners with a zero size delta make the rect follow its parent's size.
  t->SetAnchors({0, 0}, {1, 1});
  t->SetSizeDelta({0, 0});
  t->SetAnchoredPosition({0, 0});
  return g;
}

Text* Label(const char* name, Transform* parent, float x, float y, float w, float h, const std::string& s,
            float size, Color c = Color::white()) {
  GameObject* g = UiRect(name, parent, x, y, w, h);
  auto* t = g->AddComponent<Text>();
  t->SetText(s);
  t->fontSize = size;
  t->bold = true;
  t->color = c;
  // Labels lie on top of buttons, so they must let the press through to the image below.
  t->raycastTarget = false;
  return t;
}

Button* MakeButton(const char* name, Transform* parent, float x, float y, float w, float h,
                   const char* caption, Color fill) {
  GameObject* g = UiRect(name, parent, x, y, w, h);
  auto* img = g->AddComponent<Image>();
  img->color = fill;
  img->cornerRadius = 18;
  auto* b = g->AddComponent<Button>();
  // The caption's position is relative to the button, so it starts at 0, 0 and covers the whole
  // face.
  Label("Label", g->transform(), 0, 0, w, h, caption, 44);
  return b;
}

// Returns the full-screen board, not the panel, so children added by callers use screen
// coordinates. The board is left active; the caller hides it. A caller that will not change the
// title passes null for titleOut.
GameObject* Board(const char* name, Transform* parent, const char* title, Color accent, Text** titleOut) {
  GameObject* board = Stretch(name, parent);
  board->AddComponent<Image>()->color = Color(0, 0, 0, 0.55f);
  board->AddComponent<CanvasGroup>();
  GameObject* panel = UiRect("Panel", board->transform(), 140, 560, 800, 800);
  auto* img = panel->AddComponent<Image>();
  img->color = kNavy;
  img->cornerRadius = 40;
  Text* t = Label("Title", panel->transform(), 0, 60, 800, 200, title, 80, accent);
  if (titleOut) *titleOut = t;
  return board;
}

}  // namespace

void BuildBattleScene(BattleContent& content) {
  // An empty prefab name gives null, and so does a name with no look. This loop also fills the
  // template cache that WireEnemyTemplates goes through near the end, so it has to come first.
  for (auto& kind : content.enemies)
    kind->prefab = kind->prefabName.empty() ? nullptr : BattleTemplates::EnemyTemplate(kind->prefabName);

  // Camera: orthographic size 5 looking at (0, 1): 192 reference pixels per unit.
  GameObject* camObj = CreateGameObject("Main Camera");
  camObj->transform()->SetPosition({0, 1, -10});
  Camera* cam = camObj->AddComponent<Camera>();
  // Half the view height: 10 units show 1920 pixels, hence 192 per unit. The view covers y from -4
  // to 6 and is 1080 / 192 = 5.625 units wide, the width used for the fortress and the enemy zone.
  cam->orthographicSize = 5;
  cam->backgroundColor = Color::Rgb255(36, 81, 74);

  GameObject* bg = CreateGameObject("Background");
  bg->AddComponent<SpriteRenderer>()->sprite = "battle/background.svg";
  bg->GetComponent<SpriteRenderer>()->sortingOrder = -100;

  // The fortress line enemies strike, just above the weapon panel.
  GameObject* fortress = CreateGameObject("Fortress");
  fortress->tag = "Fortress";
  fortress->transform()->SetPosition({0, -0.02f, 1});
  auto* fsr = fortress->AddComponent<SpriteRenderer>();
  fsr->sprite = "battle/fortress.svg";
  fsr->size = {5.625f, 0.4f};
  auto* fcol = fortress->AddComponent<BoxCollider2D>();
  fcol->isTrigger = true;
  fcol->size = {5.625f, 0.4f};

  GameObject* enemies = CreateGameObject("Enemies");

  // The area heroes may aim into: from the fortress up to just below the spawn band.
  GameObject* zone = CreateGameObject("EnemyZone");
  zone->transform()->SetPosition({0, 1.5f, 0});
  auto* zcol = zone->AddComponent<BoxCollider2D>();
  zcol->isTrigger = true;
  // Centred on y 1.5, so it reaches from y 0 to 3. The fortress collider's top edge, at -0.02 +
  // 0.2 = 0.18, lies just inside it.
  zcol->size = {5.625f, 3.0f};
  zone->AddComponent<EnemyTarget>();

  // World-space layer for damage numbers.
  GameObject* worldUi = CreateGameObject("WorldCanvas");
  auto* worldCanvas = worldUi->AddComponent<Canvas>();
  worldCanvas->renderMode = RenderMode::Camera;
  worldCanvas->worldCamera = cam;
  worldCanvas->sortingOrder = 1;
  // A static shared by all damage texts. It must be set again for each scene, since the previous
  // layer belongs to the previous scene.
  DamageText::worldLayer = worldUi->transform();

  // HUD
  GameObject* hud = CreateGameObject("HUD");
  auto* canvas = hud->AddComponent<Canvas>();
  canvas->sortingOrder = 20;
  Transform* h = hud->transform();
  GameObject* top = UiRect("TopBar", h, 0, 0, 1080, 140);
  top->AddComponent<Image>()->color = kNavy;
  GameObject* lvlBox = UiRect("LevelBox", h, 30, 30, 170, 80);
  lvlBox->AddComponent<Image>()->color = kFocus;
  lvlBox->GetComponent<Image>()->cornerRadius = 18;
  Text* levelTxt = Label("LevelText", lvlBox->transform(), 0, 0, 170, 80, "Lvl 1", 36);
  Text* waveTxt = Label("WaveText", h, 340, 30, 400, 50, "Wave 1/1", 36);
  GameObject* sliderObj = UiRect("WaveSlider", h, 340, 82, 400, 26);
  auto* sliderBg = sliderObj->AddComponent<Image>();
  sliderBg->color = Color::Rgb255(13, 16, 34);
  sliderBg->cornerRadius = 13;
  GameObject* fill = Stretch("Fill", sliderObj->transform());
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->color = kGreen;
  fillImg->cornerRadius = 13;
  auto* slider = sliderObj->AddComponent<Slider>();
  slider->fillRect = fill->transform();
  // Used as a progress bar: it has a fill but no handle, and the player cannot drag it.
  slider->interactable = false;
  GameObject* coinIcon = UiRect("CoinIcon", h, 834, 44, 52, 52);
  coinIcon->AddComponent<Image>()->sprite = "fx/coin.svg";
  Text* coinsTxt = Label("CoinsText", h, 894, 40, 160, 60, "0", 38);
  coinsTxt->alignment = TextAnchor::MiddleLeft;
  Text* healthTxt = Label("HealthText", h, 340, 1125, 400, 60, "100", 40);
  // Parent for the coins in flight. It covers the whole HUD, so they can travel from the
  // battlefield to the coin icon, and it is created before the boards so that it precedes them
  // among the HUD's children.
  GameObject* coinFly = Stretch("CoinFlyContainer", h);

  Text* roguelikeTitle = nullptr;
  GameObject* win = Board("WinBoard", h, "Victory!", kGreen, nullptr);
  // Parented to the board, so the numbers are screen pixels. The panel spans x 140 to 940 and y
  // 560 to 1360; the two buttons run from 190 to 520 and 560 to 890, which leaves 50 at each side.
  Button* cont = MakeButton("ContinueButton", win->transform(), 190, 1100, 330, 120, "Continue", kFocus);
  Button* restart = MakeButton("RestartButton", win->transform(), 560, 1100, 330, 120, "Next", kGreen);
  GameObject* lose = Board("LoseBoard", h, "Defeat", kRed, nullptr);
  Button* loseCont = MakeButton("ContinueButton", lose->transform(), 190, 1100, 330, 120, "Lobby", kFocus);
  Button* loseRestart = MakeButton("RestartButton", lose->transform(), 560, 1100, 330, 120, "Retry", kRed);
  // The title starts empty and its label is kept, because UIManager receives it below as
  // roguelikeText.
  GameObject* rogue = Board("RoguelikeBoard", h, "", Color::white(), &roguelikeTitle);
  roguelikeTitle->fontSize = 48;
  win->SetActive(false);
  lose->SetActive(false);
  rogue->SetActive(false);

  CreateGameObject("EventSystem")->AddComponent<EventSystem>();

  // Sounds: one clip per id, synthesised from content/sounds recipes.
  GameObject* soundObj = CreateGameObject("SoundManager");
  // Held inactive until the source and the clip list are in place, so SoundManager does not wake
  // with an empty list.
  soundObj->SetActive(false);
  auto* source = soundObj->AddComponent<AudioSource>();
  auto* sounds = soundObj->AddComponent<SoundManager>();
  sounds->sfxSource = source;
  // Relies on the SoundType values running from 0 without gaps and on EnemyDamage being the last.
  // A type added after it gets no entry unless this bound moves too.
  for (int i = 0; i <= static_cast<int>(SoundType::EnemyDamage); ++i) {
    auto type = static_cast<SoundType>(i);
    // The type's name serves as both the entry's label and its clip id.
    sounds->sounds.push_back({SoundTypeName(type), type, SoundTypeName(type)});
  }
  soundObj->SetActive(true);

  // Coordinators. Created inactive so their references are set before they wake.
  GameObject* managers = CreateGameObject("Managers");
  managers->SetActive(false);
  auto* levels = managers->AddComponent<LevelManager>();
  levels->levels = content.levels;
  auto* prices = managers->AddComponent<PriceCheck>();
  // Points into the content object rather than holding its own prices, so the content must outlive
  // this scene.
  prices->priceSO = &content.prices;
  auto* ui = managers->AddComponent<UIManager>();
  auto* rogueMgr = managers->AddComponent<RoguelikeManager>();
  auto* inventory = managers->AddComponent<InventoryManager>();
  auto* tetris = managers->AddComponent<TetrisWeaponManager>();
  auto* gm = managers->AddComponent<GameManager>();

  ui->gameManager = gm;
  ui->roguelikeManager = rogueMgr;
  ui->bgObject = bg;
  ui->coinsTxt = coinsTxt;
  ui->levelTxt = levelTxt;
  ui->waveTxt = waveTxt;
  ui->slider = sliderObj;
  ui->healthTxt = healthTxt;
  ui->winBoard = win;
  ui->loseBoard = lose;
  ui->roguelikeBoard = rogue;
  ui->roguelikeText = roguelikeTitle;
  // Button listeners capture a Ref and test it, so a click that arrives after the UIManager is
  // gone does nothing.
  Ref<UIManager> uiRef(ui);
  for (Button* b : {cont, loseCont})
    b->onClick.AddListener([uiRef] {
      if (uiRef) uiRef->OnClickContinue();
    });
  // "Next" on the win board and "Retry" on the lose board run the same call; only the caption
  // differs.
  for (Button* b : {restart, loseRestart})
    b->onClick.AddListener([uiRef] {
      if (uiRef) uiRef->RestartGame();
    });
  rogueMgr->uiManager = ui;
  rogueMgr->gameManager = gm;
  BuildRoguelikeBoard(rogue, h, ui, rogueMgr);

  // Hero decks, each inside its frame; shown when the stored deck key says so.
  GameObject* decks = CreateGameObject("Decks");
  for (const char* hero : {"Inventor", "Wizard", "Samurai"}) {
    GameObject* frame = CreateGameObject(std::string(hero) + "DeckFrame", decks->transform());
    GameObject* deck = CreateGameObject(std::string(hero) + "Deck", frame->transform());
    gm->cardDeckAnimators.push_back(deck->AddComponent<CardDeckAnimator>());
  }

  gm->levelManager = levels;
  gm->uIManager = ui;
  gm->roguelikeManager = rogueMgr;
  gm->tetrisWeaponManager = tetris;
  gm->inventoryManager = inventory;
  gm->enemyParent = enemies;

  // Needs the HUD objects and the templates bound at the top. Enemies cloned before this call
  // would lack the references for their coin flight.
  BattleTemplates::WireEnemyTemplates(ui, canvas, coinFly->transform(), coinIcon->transform());
  BuildWeaponPanel(cam, inventory, tetris);
  // Wakes all the managers at once, after the weapon panel has been built onto the inventory and
  // weapon managers. Any new reference between them has to be set above this line.
  managers->SetActive(true);
}

void BuildGameScene(Scene&) {
  BattleContent* content = BattleContent::Shared();
  if (!content) {
    Log::Error("[GameScene] Battle content could not be loaded; the battle scene is empty.");
    return;
  }
  BuildBattleScene(*content);
}

}  // namespace gk
