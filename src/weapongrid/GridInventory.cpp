/*
 * Keeps the weapon board: which piece covers each cell, and which cells are still locked.
 * AwakeGrid sizes the grid and creates the slots, and Start then freezes their layout. A locked
 * cell holds the shared placeholder `pw`, so the occupancy test in CanPlace rejects it without a
 * separate check for locks. Unlocking pays first, animates the button, and finally clears the
 * placeholder. Placing, removing and clearing all end by telling the weapon spawner to activate
 * weapons again.
 */
#include "weapongrid/GridInventory.h"

#include "battle/GameManager.h"
#include "battle/StoredKeys.h"
#include "battle/TweenRef.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Settings.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Text.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/PriceCheck.h"
#include "weapongrid/RandomWeaponSpawner.h"
#include "weapongrid/TetrisWeaponManager.h"
#include "weapongrid/WeaponPiece.h"

namespace gk {

namespace {

void ActivateWeapons() {
  if (RandomWeaponSpawner::instance) RandomWeaponSpawner::instance->ActivatesWeapons();
}

int UnlockSlotPrice() {
  // Without price data the price is 0, which is also what the lock label then shows.
  return PriceCheck::instance && PriceCheck::instance->priceSO
             ? PriceCheck::instance->priceSO->UnlockSlotPrice
             : 0;
}

}  // namespace

const std::vector<Vec2Int>& ShapeOf(const WeaponSO* weapon) {
  // Static, because the function returns a reference that must outlive the call. A missing weapon
  // or an empty shape counts as one cell.
  static const std::vector<Vec2Int> kOrigin{{0, 0}};
  return weapon && !weapon->shapeOffsets.empty() ? weapon->shapeOffsets : kOrigin;
}

// ------------------------------------------------------------------ board

std::vector<Ref<InventorySlot>> GridInventory::AwakeGrid() {
  // Level data replaces the component's own size only when it has a positive width.
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->gridLevelDatas.Width > 0) {
    width = gm->gridLevelDatas.Width;
    height = gm->gridLevelDatas.Height;
    cellSize = {static_cast<float>(gm->gridLevelDatas.CellSize),
                static_cast<float>(gm->gridLevelDatas.CellSize)};
  }
  // Indexed as grid[x][y]. Negative sizes are raised to 0 first, since casting them to size_t
  // would ask for an enormous vector.
  grid.assign(static_cast<size_t>(std::max(width, 0)),
              std::vector<Ref<PlacedWeapon>>(static_cast<size_t>(std::max(height, 0))));
  if (gridLayoutGroup) gridLayoutGroup->cellSize = cellSize;

  // One inactive object stands in for every locked cell. Its PlacedWeapon is given no weapon data
  // here, which is how CanMergeAt tells it from a real piece.
  GameObject* placeholder = CreateGameObject("TempPlacedWeapon");
  placeholder->SetActive(false);
  pw = placeholder->AddComponent<PlacedWeapon>();

  if (gridLayoutGroup) {
    gridLayoutGroup->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    gridLayoutGroup->constraintCount = width;
  }
  if (slotPrefab) {
    for (int i = 0; i < width * height; ++i) {
      GameObject* cell = Instantiate(slotPrefab.get(), transform());
      cell->transform()->SetLocalScale({1, 1, 1});
      if (auto* slot = cell->GetComponent<InventorySlot>()) inventorySlots.push_back(slot);
    }
  }
  // One gap before each cell plus a closing one: four columns of 100 with a spacing of 10 give 10
  // + 110 * 4 = 450.
  if (GridBGImage)
    GridBGImage->SetSizeDelta({spacing.x + (cellSize.x + spacing.x) * static_cast<float>(width),
                               spacing.y + (cellSize.y + spacing.y) * static_cast<float>(height)});
  return inventorySlots;
}

void GridInventory::Start() {
  // Cells keep their computed places while pieces are re-parented later.
  if (gridLayoutGroup) {
    // The rebuild has to come before the layout is disabled, or the cells would be frozen before
    // their places are computed.
    LayoutRebuilder::ForceRebuildLayoutImmediate(gridLayoutGroup->transform());
    gridLayoutGroup->SetEnabled(false);
  }
}

void GridInventory::Update() {
  if (Input::GetKeyDown(Key::Space)) RebuildLine();
}

PlacedWeapon* GridInventory::GetPlacedAt(int x, int y) const {
  // The second test covers a grid that AwakeGrid has not built yet, where indexing would run past
  // the end.
  if (!InBounds(x, y) || static_cast<size_t>(x) >= grid.size()) return nullptr;
  return grid[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
}

void GridInventory::Set(Vec2Int c, PlacedWeapon* p) {
  if (!InBounds(c.x, c.y) || static_cast<size_t>(c.x) >= grid.size()) return;
  grid[static_cast<size_t>(c.x)][static_cast<size_t>(c.y)] = p;
}

// All or nothing: one cell outside the board or occupied rejects the position. On a board 4 wide,
// offsets (0,0) and (1,0) at (3,0) reach x = 4 and fail. A piece still registered on the board
// blocks itself too, so it has to be removed before its own cells are tested.
bool GridInventory::CanPlace(const WeaponSO* weapon, Vec2Int pos) const {
  for (Vec2Int off : ShapeOf(weapon)) {
    Vec2Int c = pos + off;
    if (!InBounds(c.x, c.y) || GetPlacedAt(c.x, c.y)) return false;
  }
  return true;
}

// Every cell under the shape must hold a piece of the same kind and level, though the cells may
// belong to different pieces. `placedOut` is meaningful only when this returns true; after a
// failure it can hold a partial list.
bool GridInventory::CanMergeAt(const PlacedWeapon* weapon, Vec2Int pos,
                               std::vector<Ref<PlacedWeapon>>& placedOut) const {
  placedOut.clear();
  if (!weapon) return false;
  for (Vec2Int off : ShapeOf(weapon->weaponData)) {
    Vec2Int c = pos + off;
    PlacedWeapon* other = InBounds(c.x, c.y) ? GetPlacedAt(c.x, c.y) : nullptr;
    // The placeholder has no kind, so a locked cell never matches.
    if (!other || !other->weaponData || other->weaponData != weapon->weaponData ||
        other->WeaponLevel != weapon->WeaponLevel)
      return false;
    placedOut.push_back(other);
  }
  // A piece covering several of the cells was collected once per cell: A, A, B becomes A, B, in
  // the order first met.
  std::vector<Ref<PlacedWeapon>> distinct;
  for (auto& p : placedOut)
    if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
  placedOut = std::move(distinct);
  return true;
}

void GridInventory::PlacePlacedWeapon(PlacedWeapon* placed, Vec2Int pos) {
  if (!placed) return;
  // Does not check for occupants: cells off the board are skipped and filled ones overwritten, so
  // test with CanPlace first.
  for (Vec2Int off : ShapeOf(placed->weaponData)) Set(pos + off, placed);
  ActivateWeapons();
}

void GridInventory::RemovePlacedWeapon(PlacedWeapon* placed) {
  // Searches the whole board by identity, so the caller need not know where the piece stood.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (PlacedWeapon* p = GetPlacedAt(x, y); p && p == placed) Set({x, y}, nullptr);
  RebuildLine();
  ActivateWeapons();
}

void GridInventory::ClearCell(Vec2Int pos) {
  Set(pos, nullptr);
  ActivateWeapons();
}

void GridInventory::RebuildLine() {
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (PlacedWeapon* p = GetPlacedAt(x, y)) {
        line =
            std::to_string(count) + " " + p->gameObject()->name + std::to_string(x) + " " + std::to_string(y);
        ++count;
      }
}

PlacedWeapon* GridInventory::CreatePlacedWeaponFromPrefab(const GameObject* prefab, const WeaponSO* weapon,
                                                          Vec2Int, InventorySlot* slot) {
  if (!prefab || !slot) return nullptr;
  GameObject* clone = Instantiate(prefab, slot->transform());
  clone->transform()->SetLocalPosition({0, 0, 0});
  auto* drag = clone->GetComponent<DraggableWeapon>();
  auto* placed = clone->GetComponent<PlacedWeapon>();
  // The prefab must carry both components. If not, the half-made clone is destroyed and the caller
  // gets null.
  if (!drag || !placed) {
    Destroy(clone);
    return nullptr;
  }
  Transform* container =
      InventoryManager::instance ? InventoryManager::instance->placedWeaponsContainer.get() : nullptr;
  drag->Init(weapon, slot, container);
  placed->weaponData = weapon;
  placed->Place(slot);
  return placed;
}

// Marks the cell as locked by storing the placeholder in it; ClearCell undoes this. The cast drops
// fractions, but LockSlot passes whole cell positions.
void GridInventory::GetNull(Vec2 pos) { Set({static_cast<int>(pos.x), static_cast<int>(pos.y)}, pw.get()); }

// ------------------------------------------------------------------ cells

void InventorySlot::LockSlot() {
  if (inventory) inventory->GetNull({static_cast<float>(gridPosition.x), static_cast<float>(gridPosition.y)});
  Unlocked = false;
  if (slotUnlockButton) slotUnlockButton->gameObject()->SetActive(true);
  if (lockText) lockText->SetText(std::to_string(UnlockSlotPrice()));
}

void InventorySlot::UnlockButtondActive() {
  if (!TetrisWeaponManager::isTetrisScene) return;
  // A second press while the first one animates would charge twice for one cell.
  if (_unlocking || Unlocked) return;
  const int price = UnlockSlotPrice();
  if (keys::Gold.Get() < price) return;
  if (!GameManager::Instance) return;
  GameManager::Instance->InCreaseGold(price);
  if (TetrisWeaponManager::instance) TetrisWeaponManager::instance->UIRefleshGame();
  // Set before the animation, because Unlocked turns true only in FinishUnlock, about 0.4 s later.
  _unlocking = true;

  Transform* rect = slotUnlockButton ? slotUnlockButton->transform() : nullptr;
  if (!rect || !rect->isRect) {
    FinishUnlock();
    return;
  }
  TweenRef<InventorySlot> self(this);
  TweenRef<Transform> r(rect);
  // Grows for 0.2 s and shrinks for 0.2 s in real time, then unlocks. If the button is gone after
  // the first half, the unlock is finished at once, since the price has already been taken.
  Tweens::Scale(rect, {1.2f, 1.2f, 1.2f}, 0.2f).SetEase(Ease::OutBack).SetUnscaled().OnComplete([self, r] {
    if (!r) {
      if (self) self->FinishUnlock();
      return;
    }
    Tweens::Scale(r.get(), {1, 1, 1}, 0.2f).SetEase(Ease::InBack).SetUnscaled().OnComplete([self] {
      if (self) self->FinishUnlock();
    });
  });
}

void InventorySlot::FinishUnlock() {
  _unlocking = false;
  if (slotUnlockButton) slotUnlockButton->gameObject()->SetActive(false);
  Unlocked = true;
  // Removes the placeholder, so CanPlace accepts the cell from now on.
  if (inventory) inventory->ClearCell(gridPosition);
}

void InventorySlot::SetSlotIcon(const std::string& icon) {
  if (!highlightImage) return;
  highlightImage->sprite = icon;
  highlightImage->SetEnabled(!icon.empty());
}

}  // namespace gk
