#include "content/WeaponPanel.h"

#include <map>

#include "attacks/CardDeckAnimator.h"
#include "content/AttackTemplates.h"
#include "content/Widgets.h"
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

// How far the panel drops in a fight: its wall lands on the fortress line
// (world y 0.18, near pixel 1117) and the board's top stays in view.
constexpr float kPanelDrop = 535;
// Where the wall's merlons start, panel-local, y down like the wireframes.
constexpr float kWallTop = 582;
// One offered piece's tray, and the room a piece may take inside it.
constexpr float kTrayW = 310, kTrayH = 220;
constexpr float kTrayRoomW = 286, kTrayRoomH = 196;
// Single cells stay near board size; wider or taller pieces shrink to fit.
constexpr float kTrayMaxScale = 0.9f;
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
  Text* t = AddLabel(g, s, size, c);
  t->outlineWidth = 2;
  t->outlineColor = palette::InkSoft;
  return t;
}

// Keeps an offered piece inside its tray: the spawn cell shrinks the piece
// to fit and moves so the piece's cells, not just its first one, are centred.
// Picked up, the piece leaves the cell and is full size again.
class TrayFit final : public Behaviour<TrayFit> {
 public:
  void LateUpdate() override {
    Transform* slot = transform();
    Vec2 lo{0, 0}, hi{0, 0};
    bool any = false;
    for (int c = 0; c < slot->childCount(); ++c) {
      Transform* piece = slot->GetChild(c);
      if (!piece->gameObject()->GetComponent<DraggableWeapon>()) continue;
      for (int b = 0; b < piece->childCount(); ++b) {
        Transform* block = piece->GetChild(b);
        if (!block->gameObject()->GetComponent<DragProxy>()) continue;
        const Vec2 half = block->sizeDelta() * 0.5f;
        const Vec2 at = piece->anchoredPosition() + block->anchoredPosition();
        if (!any) lo = at - half, hi = at + half;
        lo = {std::min(lo.x, at.x - half.x), std::min(lo.y, at.y - half.y)};
        hi = {std::max(hi.x, at.x + half.x), std::max(hi.y, at.y + half.y)};
        any = true;
      }
      break;
    }
    float scale = 1;
    Vec2 centre{0, 0};
    if (any) {
      const Vec2 extent = hi - lo;
      scale = std::min(
          {kTrayMaxScale, kTrayRoomW / std::max(1.0f, extent.x), kTrayRoomH / std::max(1.0f, extent.y)});
      centre = (lo + hi) * 0.5f;
    }
    slot->SetLocalScale({scale, scale, 1});
    slot->SetAnchoredPosition(centre * -scale);
    // The drop area keeps covering the tray whatever the scale.
    slot->SetSizeDelta(Vec2{kTrayW, kTrayH} * (1 / scale));
  }
};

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
  g->SetTag("dragProxy");
  Image* img = AddImage(g, "grid/piece_block_blue.svg", true);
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

  // The level sits in a badge in the top corner, clear of the block art.
  GameObject* badge = Node(true, "LevelBadge", g->transform());
  Transform* bdg = badge->transform();
  bdg->SetAnchors({1, 1}, {1, 1});
  bdg->SetPivot({1, 1});
  bdg->SetSizeDelta({50, 50});
  bdg->SetAnchoredPosition({-2, -2});
  Image* badgeImg = AddImage(badge, "ui/circle.svg");
  badgeImg->color = palette::InkSoft;
  GameObject* level = Node(true, "Level", bdg);
  level->transform()->SetAnchors({0, 0}, {1, 1});
  level->transform()->SetSizeDelta({0, 0});
  proxy->infoText = AddText(level, "1", 32);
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
  GameObject* g =
      Centered(true, spawn ? "Spawn" : "Cell", nullptr, spawn ? Vec2{kTrayW, kTrayH} : Vec2{140, 140});
  // A spawn cell is only the drop area: its tray is drawn by the parent.
  Image* face = AddImage(g, spawn ? "" : "grid/cell.svg", true);
  if (spawn) face->color = Color(1, 1, 1, 0);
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
    cell->lockText = AddText(price, "0", 28, palette::Gold);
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

Button* PriceButton(const std::string& name, Transform* parent, float x, float y, float w, float h,
                    const std::string& sprite, const std::string& caption, Text** priceOut) {
  GameObject* g = At(name, parent, x, y, w, h);
  AddImage(g, sprite, true);
  auto* b = g->AddComponent<Button>();
  // The art's face is its upper 0.2..0.93 (from the bottom); the rest is bevel.
  GameObject* label = Node(false, "Label", g->transform());
  label->transform()->SetAnchors({0, priceOut ? 0.5f : 0.2f}, {1, 0.93f});
  label->transform()->SetSizeDelta({0, 0});
  AddText(label, caption, priceOut ? 44.0f : std::min(56.0f, w * 0.2f))->outlineWidth = 3;
  if (priceOut) {
    GameObject* price = Node(false, "Price", g->transform());
    price->transform()->SetAnchors({0, 0.2f}, {1, 0.52f});
    price->transform()->SetSizeDelta({0, 0});
    *priceOut = AddText(price, "0", 36, palette::Gold);
    (*priceOut)->outlineWidth = 3;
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

Transform* BuildWeaponPanel(Camera* cam, InventoryManager* inventory, TetrisWeaponManager* tetris) {
  return BuildWeaponPanel(cam, inventory, tetris, WeaponCatalogue::Shared());
}

Transform* BuildWeaponPanel(Camera* cam, InventoryManager* inventory, TetrisWeaponManager* tetris,
                            WeaponCatalogue* catalogue) {
  Canvas* canvas = CreateCanvas("TetrisCanvas", cam, 10);
  Transform* root = canvas->transform();

  GameObject* panel = Stretched("WeaponPanel", root);
  panel->AddComponent<AnimationEventRelay>();
  auto* anim = panel->AddComponent<Animator>();
  anim->updateMode = AnimatorUpdateMode::UnscaledTime;
  anim->SetController(SlideController());
  Transform* p = panel->transform();

  // The fortress wall crowns the panel: seen over the field while the
  // phase is open, and on the fortress line during the fight.
  GameObject* wall = At("FortressWall", p, 0, kWallTop, 1080, 300);
  AddImage(wall, "battle/fortress.svg");
  GameObject* bg = At("PanelBackground", p, 0, kWallTop + 100, 1080, 1920 - kWallTop - 100);
  AddImage(bg, "grid/board_panel.svg", true);
  GameObject* powerPill = At("PowerPill", wall->transform(), 790, 18, 250, 74);
  Image* powerBg = AddImage(powerPill, "");
  powerBg->color = Color(0.05f, 0.06f, 0.13f, 0.85f);
  powerBg->cornerRadius = 37;
  AddImage(At("PowerIcon", powerPill->transform(), 10, 7, 60, 60), "ui/icon_damage.svg")->preserveAspect =
      true;
  GameObject* powerObj = At("PowerText", powerPill->transform(), 78, 0, 160, 74);
  Text* power = AddText(powerObj, "0", 44, palette::Gold);
  power->alignment = TextAnchor::MiddleLeft;

  // The board: its size follows the level's grid; it stays centred in the
  // room between the wall and the spawn row.
  GameObject* board = Node(false, "Board", p);
  Transform* bt = board->transform();
  bt->SetAnchors({0.5f, 1}, {0.5f, 1});
  bt->SetPivot({0.5f, 0.5f});
  bt->SetAnchoredPosition({0, -(kWallTop + 118 + 380)});
  bt->SetSizeDelta({760, 760});
  Image* boardImg = AddImage(board, "", false);
  boardImg->color = palette::Panel;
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

  GameObject* row = At("SpawnRow", p, 0, 1472, 1080, kTrayH);
  std::vector<Ref<InventorySlot>> spawnSlots;
  for (int i = 0; i < 3; ++i) {
    GameObject* tray = Centered(false, "Tray " + std::to_string(i), row->transform(), {kTrayW, kTrayH},
                                {-345.0f + 345.0f * static_cast<float>(i), 0});
    AddImage(tray, "grid/spawn_slot.svg");
    GameObject* cell = Instantiate(CellTemplate(true), tray->transform());
    cell->name = "Spawn " + std::to_string(i);
    cell->AddComponent<TrayFit>();
    spawnSlots.push_back(cell->GetComponent<InventorySlot>());
  }

  // One bar of large buttons; FIGHT, the one that ends the phase, on the
  // thumb's side and biggest.
  Text* buyPrice = nullptr;
  Text* rerollPrice = nullptr;
  Button* buy = PriceButton("BuyButton", p, 40, 1722, 215, 148, "ui/button_green.svg", "Buy", &buyPrice);
  Button* reroll =
      PriceButton("RerollButton", p, 273, 1722, 215, 148, "ui/button_blue.svg", "Reroll", &rerollPrice);
  Button* shuffle =
      PriceButton("ShuffleButton", p, 506, 1722, 215, 148, "ui/button_blue.svg", "Shuffle", nullptr);
  Button* fight = PriceButton("FightButton", p, 739, 1714, 301, 164, "ui/button_red.svg", "FIGHT", nullptr);
  ButtonPulse* pulse = fight->gameObject()->AddComponent<ButtonPulse>();
  pulse->scaleUp = 1.05f;
  pulse->pulseSpeed = 0.6f;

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
  return wall->transform();
}

}  // namespace gk
