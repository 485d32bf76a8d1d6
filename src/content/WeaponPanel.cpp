#include "content/WeaponPanel.h"

#include <map>

#include "attacks/CardDeckAnimator.h"
#include "content/AttackTemplates.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"
#include "ui/UiEffects.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/RandomWeaponSpawner.h"
#include "weapongrid/StaticWeapon.h"
#include "weapongrid/TetrisWeaponManager.h"
#include "weapongrid/WeaponPiece.h"

namespace gk {

namespace {

const Color kNavy = Color::Rgb255(30, 36, 64);
const Color kBoard = Color::Rgb255(43, 51, 92);
const Color kGold = Color::Rgb255(245, 197, 66);
// How far the panel drops in a fight: only the board's top stays in view.
constexpr float kPanelDrop = 600;
constexpr float kSlideSeconds = 0.35f;

GameObject* Node(bool tmpl, const std::string& name, Transform* parent) {
  GameObject* g = tmpl ? CreateTemplate(name, parent) : CreateGameObject(name, parent);
  g->layer = LayerMask::NameToLayer("UI");
  g->transform()->isRect = true;
  return g;
}

GameObject* Centered(bool tmpl, const std::string& name, Transform* parent, Vec2 size, Vec2 pos = {}) {
  GameObject* g = Node(tmpl, name, parent);
  Transform* t = g->transform();
  t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  t->SetPivot({0.5f, 0.5f});
  t->SetSizeDelta(size);
  t->SetAnchoredPosition(pos);
  return g;
}

GameObject* Stretched(const std::string& name, Transform* parent) {
  GameObject* g = Node(false, name, parent);
  Transform* t = g->transform();
  t->SetAnchors({0, 0}, {1, 1});
  t->SetSizeDelta({0, 0});
  t->SetAnchoredPosition({0, 0});
  return g;
}

// A rect in reference pixels measured from the top-left, like the wireframes.
GameObject* At(const std::string& name, Transform* parent, float x, float y, float w, float h) {
  GameObject* g = Node(false, name, parent);
  Transform* t = g->transform();
  t->SetAnchors({0, 1}, {0, 1});
  t->SetPivot({0.5f, 0.5f});
  t->SetSizeDelta({w, h});
  t->SetAnchoredPosition({x + w / 2, -(y + h / 2)});
  return g;
}

Image* AddImage(GameObject* g, const std::string& sprite, bool raycast = false) {
  auto* img = g->AddComponent<Image>();
  img->sprite = sprite;
  img->raycastTarget = raycast;
  return img;
}

Text* AddText(GameObject* g, const std::string& s, float size, Color c = Color::white()) {
  auto* t = g->AddComponent<Text>();
  t->SetText(s);
  t->fontSize = size;
  t->bold = true;
  t->color = c;
  t->raycastTarget = false;
  t->outlineWidth = 2;
  t->outlineColor = Color::Rgb255(26, 29, 46);
  return t;
}

Ref<GameObject>& Cached(const std::string& name) {
  static std::map<std::string, Ref<GameObject>> built;
  return built[name];
}

// One block of a piece: takes the pointer, shows level, arrow, green marker and
// fire progress, and is what a battle weapon under it detects.
GameObject* BlockTemplate() {
  Ref<GameObject>& slot = Cached("WeaponBlock");
  if (slot) return slot.get();
  GameObject* g = Centered(true, "Block", nullptr, {140, 140});
  g->tag = "dragProxy";
  Image* img = AddImage(g, "grid/piece_block_l1.svg", true);
  img->fillMethod = FillMethod::Vertical;
  img->fillOrigin = 0;
  img->color = Color(1, 1, 1, 0.9f);
  auto* col = g->AddComponent<BoxCollider2D>();
  col->isTrigger = true;
  col->size = {70, 70};
  auto* proxy = g->AddComponent<DragProxy>();
  proxy->image = img;

  GameObject* green = Node(true, "Green", g->transform());
  green->transform()->SetAnchors({0, 0}, {1, 1});
  green->transform()->SetSizeDelta({0, 0});
  AddImage(green, "grid/cell_highlight.svg");
  green->SetActive(false);
  proxy->GreenImage = green;

  GameObject* arrow = Centered(true, "Arrow", g->transform(), {56, 56}, {0, 40});
  AddImage(arrow, "ui/upgrade_arrow.svg");
  arrow->SetActive(false);
  proxy->ChildImage = arrow->transform();

  GameObject* level = Node(true, "Level", g->transform());
  Transform* lt = level->transform();
  lt->SetAnchors({0, 0}, {1, 0});
  lt->SetPivot({0.5f, 0});
  lt->SetSizeDelta({0, 50});
  lt->SetAnchoredPosition({0, 4});
  proxy->infoText = AddText(level, "1", 34);
  slot = g;
  return g;
}

GameObject* PieceTemplate() {
  Ref<GameObject>& slot = Cached("WeaponPiece");
  if (slot) return slot.get();
  GameObject* g = Centered(true, "Weapon", nullptr, {140, 140});
  g->AddComponent<CanvasGroup>();
  auto* drag = g->AddComponent<DraggableWeapon>();
  auto* placed = g->AddComponent<PlacedWeapon>();
  g->AddComponent<UIShake>();
  drag->shapePrefab = BlockTemplate();
  GameObject* badge = Centered(true, "MergeBadge", g->transform(), {120, 120});
  AddImage(badge, "ui/star.svg");
  badge->transform()->SetLocalScale({0, 0, 0});
  placed->ArrowChild = badge->transform();
  slot = g;
  return g;
}

GameObject* CellTemplate(bool spawn) {
  Ref<GameObject>& slot = Cached(spawn ? "SpawnCell" : "BoardCell");
  if (slot) return slot.get();
  GameObject* g = Centered(true, spawn ? "Spawn" : "Cell", nullptr, spawn ? Vec2{170, 170} : Vec2{140, 140});
  AddImage(g, spawn ? "grid/spawn_slot.svg" : "grid/cell.svg", true);
  auto* cell = g->AddComponent<InventorySlot>();
  cell->SlotSpawn = spawn;
  // A spawn cell holds nothing but its piece: an empty cell takes a piece back.
  if (!spawn) {
    GameObject* hl = Node(true, "Highlight", g->transform());
    hl->transform()->SetAnchors({0.15f, 0.15f}, {0.85f, 0.85f});
    hl->transform()->SetSizeDelta({0, 0});
    Image* hi = AddImage(hl, "");
    hi->color = Color(1, 1, 1, 0.35f);
    hi->SetEnabled(false);
    cell->highlightImage = hi;

    GameObject* lock = Node(true, "UnlockButton", g->transform());
    lock->transform()->SetAnchors({0, 0}, {1, 1});
    lock->transform()->SetSizeDelta({0, 0});
    AddImage(lock, "grid/cell_locked.svg", true);
    cell->slotUnlockButton = lock->AddComponent<Button>();
    GameObject* price = Node(true, "Price", lock->transform());
    Transform* pt = price->transform();
    pt->SetAnchors({0, 0}, {1, 0});
    pt->SetPivot({0.5f, 0});
    pt->SetSizeDelta({0, 40});
    pt->SetAnchoredPosition({0, 6});
    cell->lockText = AddText(price, "0", 28, kGold);
    lock->SetActive(false);
  }
  slot = g;
  return g;
}

GameObject* BattleWeaponTemplate() {
  Ref<GameObject>& slot = Cached("BattleWeapon");
  if (slot) return slot.get();
  GameObject* g = Centered(true, "StaticWeapon", nullptr, {140, 140});
  auto* col = g->AddComponent<BoxCollider2D>();
  col->isTrigger = true;
  col->size = {70, 70};
  auto* body = g->AddComponent<Rigidbody2D>();
  body->SetKinematic(true);
  auto* weapon = g->AddComponent<StaticWeapon>();
  weapon->boxCollider2D = col;
  GameObject* dim = Node(true, "Icon2", g->transform());
  dim->transform()->SetAnchors({0.1f, 0.1f}, {0.9f, 0.9f});
  dim->transform()->SetSizeDelta({0, 0});
  weapon->icon2 = AddImage(dim, "");
  weapon->icon2->color = Color(1, 1, 1, 0.35f);
  GameObject* icon = Node(true, "Icon", g->transform());
  icon->transform()->SetAnchors({0.1f, 0.1f}, {0.9f, 0.9f});
  icon->transform()->SetSizeDelta({0, 0});
  weapon->icon = AddImage(icon, "");
  icon->SetActive(false);
  GameObject* muzzle = Centered(true, "BulletPos", g->transform(), {10, 10}, {0, 40});
  weapon->BulletPos = muzzle->transform();
  slot = g;
  return g;
}

// The object that fires in battle for one kind: a deck whose card is the kind's.
GameObject* FireTemplate(SlotWeaponsSO* so) {
  Ref<GameObject>& slot = Cached("Fire_" + so->name);
  if (slot) return slot.get();
  GameObject* g = CreateTemplate(so->name + "Fire");
  GameObject* deckObj = CreateTemplate("Deck", g->transform());
  auto* deck = deckObj->AddComponent<CardDeckAnimator>();
  if (!so->card.fireObject) so->card.fireObject = AttackTemplates::FireTemplate(so->attackType);
  deck->cards = {&so->card};
  slot = g;
  return g;
}

Button* MakeButton(const std::string& name, Transform* parent, float x, float y, float w, float h,
                   const std::string& sprite, const std::string& caption, Text** priceOut) {
  GameObject* g = At(name, parent, x, y, w, h);
  AddImage(g, sprite, true);
  auto* b = g->AddComponent<Button>();
  GameObject* label = Node(false, "Label", g->transform());
  label->transform()->SetAnchors({0, priceOut ? 0.45f : 0.1f}, {1, 1});
  label->transform()->SetSizeDelta({0, 0});
  AddText(label, caption, std::min(44.0f, h * 0.5f));
  if (priceOut) {
    GameObject* price = Node(false, "Price", g->transform());
    price->transform()->SetAnchors({0, 0.12f}, {1, 0.5f});
    price->transform()->SetSizeDelta({0, 0});
    *priceOut = AddText(price, "0", 30, kGold);
  }
  return b;
}

std::shared_ptr<AnimatorController> SlideController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "WeaponPanel";
  c->AddBool("UpTetrisBool", true);
  c->AddState("TetrisUp", kSlideSeconds)
      .AddTrack("", AnimProperty::AnchoredPositionY, {{0, -kPanelDrop}, {kSlideSeconds, 0}})
      .smooth = true;
  AnimState& down = c->AddState("TetrisDown", kSlideSeconds);
  down.AddTrack("", AnimProperty::AnchoredPositionY, {{0, 0}, {kSlideSeconds, -kPanelDrop}}).smooth = true;
  // Once the board has settled, the firing objects move to their cells.
  down.AddEvent(kSlideSeconds, [](Animator& a) {
    if (auto* relay = a.gameObject()->GetComponent<AnimationEventRelay>()) relay->OnAttackFrame();
  });
  c->defaultState = "TetrisUp";
  c->AddTransition("", "TetrisDown", "UpTetrisBool", false);
  c->AddTransition("", "TetrisUp", "UpTetrisBool", true);
  return c;
}

}  // namespace

void BuildWeaponPanel(Camera* cam, InventoryManager* inventory, TetrisWeaponManager* tetris) {
  BuildWeaponPanel(cam, inventory, tetris, WeaponCatalogue::Shared());
}

void BuildWeaponPanel(Camera* cam, InventoryManager* inventory, TetrisWeaponManager* tetris,
                      WeaponCatalogue* catalogue) {
  Canvas* canvas = CreateCanvas("TetrisCanvas", cam, 10);
  Transform* root = canvas->transform();

  GameObject* panel = Stretched("WeaponPanel", root);
  panel->AddComponent<AnimationEventRelay>();
  auto* anim = panel->AddComponent<Animator>();
  anim->updateMode = AnimatorUpdateMode::UnscaledTime;
  anim->SetController(SlideController());
  Transform* p = panel->transform();

  GameObject* bg = At("PanelBackground", p, 0, 600, 1080, 1320);
  AddImage(bg, "grid/board_panel.svg", true);
  GameObject* powerObj = At("PowerText", p, 240, 625, 600, 60);
  Text* power = AddText(powerObj, "0", 40, kGold);

  // The board: its size follows the level's grid, its top edge stays put.
  GameObject* board = Node(false, "Board", p);
  Transform* bt = board->transform();
  bt->SetAnchors({0.5f, 1}, {0.5f, 1});
  bt->SetPivot({0.5f, 1});
  bt->SetAnchoredPosition({0, -690});
  bt->SetSizeDelta({760, 760});
  Image* boardImg = AddImage(board, "", false);
  boardImg->color = kBoard;
  boardImg->cornerRadius = 16;
  GameObject* gridObj = Stretched("Grid", bt);
  auto* layout = gridObj->AddComponent<GridLayoutGroup>();
  auto* grid = gridObj->AddComponent<GridInventory>();
  layout->spacing = grid->spacing;
  layout->padding = {grid->spacing.x, grid->spacing.x, grid->spacing.y, grid->spacing.y};
  grid->gridLayoutGroup = layout;
  grid->slotPrefab = CellTemplate(false);
  grid->GridBGImage = bt;
  Transform* weapons = Stretched("BattleWeapons", bt)->transform();
  Transform* placed = Stretched("PlacedWeapons", bt)->transform();
  grid->placedWeaponsContainer = placed;

  GameObject* row = At("SpawnRow", p, 0, 1500, 1080, 190);
  std::vector<Ref<InventorySlot>> spawnSlots;
  for (int i = 0; i < 3; ++i) {
    GameObject* cell = Instantiate(CellTemplate(true), row->transform());
    cell->name = "Spawn " + std::to_string(i);
    cell->transform()->SetAnchoredPosition({-225.0f + 225.0f * static_cast<float>(i), 0});
    spawnSlots.push_back(cell->GetComponent<InventorySlot>());
  }

  Text* buyPrice = nullptr;
  Text* rerollPrice = nullptr;
  Button* buy = MakeButton("BuyButton", p, 60, 1720, 290, 130, "ui/button_green.svg", "Buy", &buyPrice);
  Button* reroll =
      MakeButton("RerollButton", p, 395, 1720, 290, 130, "ui/button_blue.svg", "Reroll", &rerollPrice);
  Button* shuffle =
      MakeButton("ShuffleButton", p, 730, 1720, 290, 130, "ui/button_blue.svg", "Shuffle", nullptr);
  Button* fight = MakeButton("FightButton", p, 340, 1852, 400, 64, "ui/button_red.svg", "FIGHT", nullptr);

  // Dragged pieces ride above everything else on the panel.
  Transform* dragLayer = Stretched("DragLayer", p)->transform();

  if (inventory) {
    inventory->gridInventory = grid;
    inventory->spawnSlots = spawnSlots;
    inventory->availableWeapon = PieceTemplate();
    inventory->draggablePrefab = PieceTemplate();
    inventory->placedWeaponsContainer = dragLayer;
    if (catalogue) {
      for (auto& w : catalogue->pieces) inventory->availableweaponDatas.push_back(w.get());
      inventory->selectedIcons = catalogue->selectedIcons;
    }
  }

  RandomWeaponSpawner* spawner = nullptr;
  if (inventory) {
    spawner = inventory->gameObject()->AddComponent<RandomWeaponSpawner>();
    spawner->weaponPrefab = BattleWeaponTemplate();
    spawner->Conteiner = weapons;
    spawner->mainCamera = cam;
    if (catalogue)
      for (auto& w : catalogue->battleWeapons) {
        w->weaponType = FireTemplate(w.get());
        spawner->possibleWeapons.push_back(w.get());
      }
  }

  if (tetris) {
    tetris->TetrisCancas = canvas;
    tetris->TetrisWeaponPanel = p;
    tetris->AnimatorController = anim;
    tetris->inventoryManager = inventory;
    tetris->randomWeaponSpawner = spawner;
    tetris->FightButton = fight;
    tetris->RerollButton = reroll;
    tetris->BuyButton = buy;
    tetris->ShuffleButton = shuffle;
    tetris->RerollButtonPrice = rerollPrice;
    tetris->BuyButtonPrice = buyPrice;
    tetris->PowerText = power;
    // Each battle starts from the authored settings.
    if (catalogue) tetris->weaponSettings = catalogue->weaponSettings;
  }
}

}  // namespace gk
