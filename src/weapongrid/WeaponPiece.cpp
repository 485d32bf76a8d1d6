/*
 * Carries a weapon piece through drag and drop, from the pointer on one of its cell images to a
 * place on the board. DragProxy hands each pointer event to the DraggableWeapon above it, which
 * lifts the piece off the board and moves it under the canvas. The cell under the pointer then
 * decides in OnDrop between respawning, merging, placing and sending back.
 * DraggableWeapon::OnEndDrag has to come after that drop, because it reads the parent, the slot
 * and the consumedByDrop flag the drop left behind. PlacedWeapon keeps the level and board
 * position that both sides share.
 */
#include "weapongrid/WeaponPiece.h"

#include "battle/TweenRef.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Physics2D.h"
#include "platform/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "ui/UiEffects.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

namespace {

bool PhaseOpen() { return TetrisWeaponManager::isTetrisScene; }

void RecomputePower() {
  if (TetrisWeaponManager::instance) TetrisWeaponManager::instance->WeaponsSettingCheck();
}

// Re-parent without keeping the world position, landing on the parent's centre.
void SnapUnder(Transform* t, Transform* parent) {
  t->SetParent(parent, false);
  t->SetLocalPosition({0, 0, 0});
  if (t->isRect) t->SetAnchoredPosition({0, 0});
}

}  // namespace

// ------------------------------------------------------------------ draggable

void DraggableWeapon::Awake() {
  placedWeapon = gameObject()->GetComponent<PlacedWeapon>();
  if (!shapeContainer) shapeContainer = transform();
  canvasGroup = gameObject()->GetComponent<CanvasGroup>();
  uIShake = gameObject()->GetComponent<UIShake>();
  rectTransform = transform();
}

// Uses the references cached in Awake, so Awake has to come first. parentSlotMain keeps the slot
// given here, while parentSlot moves on with later drops.
void DraggableWeapon::Init(const WeaponSO* weapon, InventorySlot* slot, Transform* conteiner) {
  weaponData = weapon;
  parentSlot = slot;
  parentSlotMain = slot;
  canvas = conteiner;
  if (!weapon) return;

  Vec2 cell = rectTransform ? rectTransform->sizeDelta() : Vec2{};
  if (cell.x == 0 && cell.y == 0) cell = {64, 64};
  // Cell images sit where the board cells they cover sit: one cell and one gap
  // apart, rows going down the screen like the board's rows.
  Vec2 gap{};
  if (slot && slot->inventory) gap = slot->inventory->spacing;
  PlacedWeapon* placed = placedWeapon.get();
  if (shapePrefab && shapeContainer) {
    for (Vec2Int off : ShapeOf(weapon)) {
      GameObject* image = Instantiate(shapePrefab.get(), shapeContainer.get());
      Transform* t = image->transform();
      t->SetSizeDelta(cell);
      // Half a cell, so blocks of neighbouring cells never touch one weapon.
      if (auto* col = image->GetComponent<BoxCollider2D>()) col->size = cell * 0.5f;
      // With 64 by 64 cells and a gap of 4, offset (1, 2) lands at (68, -136).
      t->SetAnchoredPosition(
          {(cell.x + gap.x) * static_cast<float>(off.x), -(cell.y + gap.y) * static_cast<float>(off.y)});
      auto* proxy = image->GetComponent<DragProxy>();
      if (!proxy) continue;
      // The piece reaches its cell images through Childs for markers, and PlacedWeapon reaches the
      // same ones through ChildDrags for the level text.
      Childs.push_back(proxy);
      if (placed) placed->ChildDrags.push_back(proxy);
      proxy->GetImage(SelectedSprite);
    }
  }
  if (placed) {
    if (placed->ArrowChild) placed->ArrowChild->SetAsLastSibling();
    placed->weaponData = weaponData;
  }
  // The piece must already hang under its slot here, since OnEndDrag compares this parent with
  // parentSlotMain.
  originalParent = transform()->parent();
  ActiveChilds(false);
}

void DraggableWeapon::ActiveChilds(bool active) {
  for (auto& c : Childs)
    if (c) c->GetActivated(active);
}

void DraggableWeapon::ActiveChildsArrow(bool active) {
  for (auto& c : Childs)
    if (c) c->GetActivatedArrow(active);
}

void DraggableWeapon::DragChildFill() {
  for (auto& c : Childs)
    if (c && c->image) c->image->fillAmount = 1;
}

void DraggableWeapon::OnBeginDrag(PointerEventData&) {
  if (!weaponData || !PhaseOpen()) return;
  transform()->SetLocalScale({1, 1, 1});
  if (InventoryManager::instance) InventoryManager::instance->SameSelected(placedWeapon.get());
  originalParentSlot = parentSlot;
  // Unplace clears the board position but leaves parentSlot alone, so a failed drag still knows
  // where to return.
  if (placedWeapon && placedWeapon->IsPlaced()) placedWeapon->Unplace();
  if (canvas) transform()->SetParent(canvas.get(), true);
  transform()->SetLocalScale({1, 1, 1});
  // The piece sits under the pointer, so it must stop catching raycasts for the cell below to
  // receive the drop.
  if (canvasGroup) canvasGroup->blocksRaycasts = false;
  if (InventoryManager::instance) InventoryManager::instance->ActiveWeaponsRay(false);
}

void DraggableWeapon::OnDrag(PointerEventData& e) {
  if (!weaponData || !PhaseOpen() || !canvas) return;
  Vec2 local;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(canvas.get(), e.position, e.pressEventCamera.get(),
                                                           local);
  // The piece hangs from the pointer by its origin cell.
  if (transform()->isRect) {
    transform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The local point is measured from the canvas pivot, the anchored position from the canvas
    // centre. If the rectangle's centre is at x 540, a local x of 600 becomes 60.
    transform()->SetAnchoredPosition(local - canvas->rect().center());
  } else {
    transform()->SetLocalPosition({local.x, local.y, 0});
  }
}

void DraggableWeapon::OnEndDrag(PointerEventData&) {
  if (!PhaseOpen()) return;
  if (InventoryManager::instance) {
    // Comes before the early returns below, so that the other weapons take raycasts again even
    // when this piece was consumed.
    InventoryManager::instance->ActiveWeaponsRay(true);
    InventoryManager::instance->FinishSelectedSame();
  }
  if (consumedByDrop) return;
  PlacedWeapon* placed = placedWeapon.get();
  if (placed && placed->originSlot && placed->originSlot->SlotSpawn) return;

  // Still hanging under the canvas means that no cell took the piece, so its former parent and
  // slot come back.
  if (canvas && transform()->parent() == canvas.get()) {
    if (originalParent) transform()->SetParent(originalParent.get(), true);
    transform()->SetLocalPosition({0, 0, 0});
    if (transform()->isRect) transform()->SetAnchoredPosition({0, 0});
    parentSlot = originalParentSlot;
  }
  if (parentSlot && parentSlot->inventory && parentSlot->inventory->placedWeaponsContainer)
    transform()->SetParent(parentSlot->inventory->placedWeaponsContainer.get(), true);
  // firstPlaced is set once a piece has been on a board. A piece that never left the spawn row is
  // not registered here.
  if (placed && placed->firstPlaced && parentSlot) placed->Place(parentSlot.get());
  // Drops that place or merge the piece set originalParent to their cell, so equality means its
  // home is still the slot it was created in. This undoes the move into the container above.
  if (parentSlotMain && originalParent && parentSlotMain->transform() == originalParent.get()) {
    transform()->SetParent(parentSlotMain->transform(), true);
    transform()->SetLocalScale({1, 1, 1});
  }
  RecomputePower();
}

// ------------------------------------------------------------------ placement

void PlacedWeapon::Awake() {
  draggableWeapon = gameObject()->GetComponent<DraggableWeapon>();
  buttonRect = transform();
}

// The level text reaches just the cell images already in ChildDrags, so DraggableWeapon::Init has
// to run earlier for it to show. A null weapon gives level 0 and an empty name.
void PlacedWeapon::InitAsSpawn(const WeaponSO* weapon) {
  weaponData = weapon;
  Name = weapon ? weapon->name : std::string();
  origin = {-1, -1};
  inventory = nullptr;
  originSlot = nullptr;
  WeaponLevel = weapon ? weapon->levelWeapon : 0;
  ShowLevel();
}

void PlacedWeapon::Place(InventorySlot* slot) {
  if (!slot) return;
  firstPlaced = true;
  // Records inventory and origin first, because the registration below needs both. PlaceSpawn
  // alone notes the cell without registering the piece with the inventory.
  PlaceSpawn(slot);
  if (inventory) inventory->PlacePlacedWeapon(this, origin);
}

void PlacedWeapon::PlaceSpawn(InventorySlot* slot) {
  if (!slot) return;
  inventory = slot->inventory;
  originSlot = slot;
  origin = slot->gridPosition;
}

void PlacedWeapon::Unplace() {
  if (GridInventory* inv = inventory.get()) {
    // Runs while origin still holds the old cell; the reset comes after. A second Unplace skips
    // this, as inventory is null by then.
    inv->RemovePlacedWeapon(this);
    inventory = nullptr;
  }
  originSlot = nullptr;
  origin = {-1, -1};
}

// Adds one level whatever the argument and however many pieces were used up: level 2 becomes 3.
void PlacedWeapon::Merge(int) {
  WeaponLevel += 1;
  MergeAnimation();
  ShowLevel();
}

// Adds to the current level instead of setting it: 2 on a level 1 piece gives 3.
void PlacedWeapon::GetLevel(int level) {
  WeaponLevel += level;
  ShowLevel();
}

void PlacedWeapon::ShowLevel() {
  for (auto& p : ChildDrags)
    if (p) p->LevelUpgrade(WeaponLevel);
}

void PlacedWeapon::MergeAnimation() {
  // Ends running tweens on this object first, so that two quick merges don't pull its scale in
  // different directions.
  Tweens::KillTarget(gameObject());
  if (!buttonRect) return;
  TweenRef<Transform> rect(buttonRect.get());
  // Unscaled tweens go on while game time is paused. The callback checks its reference because the
  // piece may be destroyed before the first half ends.
  Tweens::Scale(rect.get(), {1.2f, 1.2f, 1.2f}, 0.2f).SetEase(Ease::OutBack).SetUnscaled().OnComplete([rect] {
    if (rect) Tweens::Scale(rect.get(), {1, 1, 1}, 0.2f).SetEase(Ease::InBack).SetUnscaled();
  });
  if (ArrowChild) {
    TweenRef<Transform> arrow(ArrowChild.get());
    Tweens::Scale(arrow.get(), {1.4f, 1.4f, 1.4f}, 0.4f)
        .SetEase(Ease::OutBack)
        .SetUnscaled()
        .OnComplete([arrow] {
          if (arrow) Tweens::Scale(arrow.get(), {0, 0, 0}, 0.2f).SetEase(Ease::InBack).SetUnscaled();
        });
  }
}

// ------------------------------------------------------------------ cell image

void DragProxy::Awake() {
  if (GameObject* p = gameObject()->parentObject()) parent = p->GetComponentInParent<DraggableWeapon>(true);
  if (!image) image = gameObject()->GetComponent<Image>();
}

void DragProxy::GetImage(const std::string& sprite) {
  if (image) image->sprite = sprite;
}

// Serves both markers: the caller passes the field holding its tween id, where -1 means none is
// running. From y 0 with a moveAmount of 10, the image swings between 0 and 10, taking duration
// seconds each way.
void DragProxy::Bob(int& tween, bool isActive) {
  if (isActive) {
    if (!ChildImage) return;
    // The loop is endless and its id is about to be overwritten, so an earlier one has to end here
    // or nothing could stop it later.
    Tweens::Kill(tween);
    TweenRef<Transform> target(ChildImage.get());
    const float from = ChildImage->anchoredPosition().y;
    tween = Tweens::Value(ChildImage->gameObject(), from, from + moveAmount, duration,
                          [target](float y) {
                            if (target) target->SetAnchoredPosition({target->anchoredPosition().x, y});
                          })
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Yoyo)
                .SetUnscaled()
                .id();
  } else if (tween != -1) {
    Tweens::Kill(tween);
    tween = -1;
  }
}

void DragProxy::GetActivated(bool isActive) {
  if (GreenImage) GreenImage->SetActive(isActive);
  Bob(_breathTween, isActive);
}

void DragProxy::GetActivatedArrow(bool isActive) {
  if (ChildImage) ChildImage->gameObject()->SetActive(isActive);
  Bob(_breathTweenArrow, isActive);
}

void DragProxy::LevelUpgrade(int level) {
  if (infoText) infoText->SetText(std::to_string(level));
}

void DragProxy::OnBeginDrag(PointerEventData& e) {
  if (!parent || !PhaseOpen()) return;
  // The event system picked the cell image, but OnDrop looks for a DraggableWeapon on pointerDrag,
  // so the drag is redirected to the whole piece.
  e.pointerDrag = parent->gameObject();
  parent->OnBeginDrag(e);
}

void DragProxy::OnDrag(PointerEventData& e) {
  if (!parent || !PhaseOpen()) return;
  e.pointerDrag = parent->gameObject();
  parent->OnDrag(e);
}

void DragProxy::OnEndDrag(PointerEventData& e) {
  if (!parent || !PhaseOpen()) return;
  e.pointerDrag = parent->gameObject();
  parent->OnEndDrag(e);
}

// ------------------------------------------------------------------ drop

void InventorySlot::OnDrop(PointerEventData& eventData) {
  GameObject* dragged = eventData.pointerDrag.get();
  DraggableWeapon* drag = dragged ? dragged->GetComponent<DraggableWeapon>() : nullptr;
  if (!drag || !drag->weaponData || !inventory) return;
  InventoryManager* manager = InventoryManager::instance.get();
  PlacedWeapon* placed = drag->placedWeapon.get();

  if (SlotSpawn) {
    // An occupied spawn cell changes nothing, which leaves the piece to OnEndDrag.
    if (transform()->childCount() > 0 || !manager) return;
    // Back to the row: a fresh piece of the same kind and level replaces it.
    const int level = placed ? placed->WeaponLevel : 1;
    if (placed) placed->Unplace();
    manager->RemoveDraggable(drag);
    // Tells OnEndDrag to stop before it puts a replaced piece back.
    drag->consumedByDrop = true;
    Destroy(dragged);
    // GetLevel adds, so one less than the old level is passed: a level 3 piece adds 2 to the fresh
    // one.
    if (PlacedWeapon* fresh = manager->SpawnSelectedWeapon(this, drag)) fresh->GetLevel(level - 1);
    RecomputePower();
    manager->FinishSelectedSame();
    return;
  }

  std::vector<Ref<PlacedWeapon>> merge;
  // Tried before CanPlace, since the pieces to merge with stand on the board themselves.
  // CanMergeAt fills the list with the pieces to use up.
  if (placed && inventory->CanMergeAt(placed, gridPosition, merge)) {
    for (auto& m : merge) {
      PlacedWeapon* other = m.get();
      if (!other) continue;
      // Each used piece leaves the board before the merged one is placed below.
      other->Unplace();
      if (manager) manager->RemoveDraggable(other->draggableWeapon.get());
      Destroy(other->gameObject());
    }
    placed->Merge(placed->WeaponLevel);
    placed->Place(this);
    drag->parentSlot = this;
    drag->originalParent = transform();
    // Moves the piece out from under the canvas, so OnEndDrag takes the drop as accepted and keeps
    // the new slot.
    SnapUnder(dragged->transform(), transform());
    return;
  }

  if (inventory->CanPlace(drag->weaponData, gridPosition)) {
    if (placed) {
      SnapUnder(dragged->transform(), transform());
      drag->originalParent = transform();
      placed->weaponData = drag->weaponData;
      placed->Place(this);
      drag->parentSlot = this;
      if (inventory->placedWeaponsContainer)
        dragged->transform()->SetParent(inventory->placedWeaponsContainer.get(), true);
    } else {
      // Read before the dragged object is destroyed, because the new piece is built from it.
      const WeaponSO* weapon = drag->weaponData;
      Destroy(dragged);
      PlacedWeapon* created =
          inventory->CreatePlacedWeaponFromPrefab(inventory->placedPrefab.get(), weapon, gridPosition, this);
      if (created && highlightImage && created->weaponData)
        highlightImage->sprite = created->weaponData->icon;
    }
    return;
  }

  // Neither merge nor placement fits, so the piece returns to its last slot, where OnEndDrag
  // registers it again if it had been on a board.
  if (drag->parentSlot)
    SnapUnder(dragged->transform(), drag->parentSlot->transform());
  else
    Destroy(dragged);
}

// ------------------------------------------------------------------ follower

void FollowMouseImage::Start() { rectTransform = transform(); }

void FollowMouseImage::Update() {
  Transform* rt = rectTransform.get();
  if (!rt) return;
  if (Input::GetMouseButtonDown(0)) {
    TweenRef<Transform> r(rt);
    const float d = scaleDuration;
    Tweens::Scale(rt, {scaleAmount, scaleAmount, scaleAmount}, d).SetEase(Ease::OutBack).OnComplete([r, d] {
      if (r) Tweens::Scale(r.get(), {1, 1, 1}, d).SetEase(Ease::InBack);
    });
  }
  Transform* parent = rt->parent();
  if (!parent) return;
  Vec2 point;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, Input::mousePosition(), nullptr, point);
  // Covers a share of the remaining distance: speed 10 at 1/60 s moves about 17 percent. The clamp
  // keeps a long frame, such as 0.2 s with a raw share of 2, from overshooting the pointer.
  const float t = std::clamp(followSpeed * Time::deltaTime, 0.0f, 1.0f);
  const Vec2 current = rt->anchoredPosition();
  rt->SetAnchoredPosition(current + (point - current) * t);
}

}  // namespace gk
