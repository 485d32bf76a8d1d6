#pragma once
// The weapon phase's board: a rectangle of cells sized from the level's grid
// data, the occupancy of those cells, and the placement and merge questions
// drag and drop asks. Every occupancy change re-evaluates which battle
// weapons are covered.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class Button;
class GridLayoutGroup;
class Image;
class InventorySlot;
class PlacedWeapon;
class Text;

enum class SlotState : int { Locked = 0, Purchaseable = 1, Empty = 2, Filled = 3 };

// The shape a piece covers; an empty authored list counts as its origin cell.
const std::vector<Vec2Int>& ShapeOf(const WeaponSO* weapon);

class GridInventory final : public Behaviour<GridInventory> {
 public:
  int width = 5;
  int height = 5;
  Vec2 cellSize{170, 170};
  Vec2 spacing{10, 10};
  Ref<GameObject> slotPrefab;
  PlacedWeaponGrid grid;
  Ref<GridLayoutGroup> gridLayoutGroup;
  Ref<GameObject> placedPrefab;
  Ref<Transform> placedWeaponsContainer;
  std::string line;
  Ref<PlacedWeapon> pw;
  std::vector<Ref<InventorySlot>> inventorySlots;
  Ref<Transform> GridBGImage;

  void Start() override;
  void Update() override;

  std::vector<Ref<InventorySlot>> AwakeGrid();
  bool InBounds(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  PlacedWeapon* GetPlacedAt(int x, int y) const;
  bool CanPlace(const WeaponSO* weapon, Vec2Int pos) const;
  bool CanMergeAt(const PlacedWeapon* weapon, Vec2Int pos, std::vector<Ref<PlacedWeapon>>& placedOut) const;
  void PlacePlacedWeapon(PlacedWeapon* placed, Vec2Int pos);
  void RemovePlacedWeapon(PlacedWeapon* placed);
  PlacedWeapon* CreatePlacedWeaponFromPrefab(const GameObject* prefab, const WeaponSO* weapon, Vec2Int pos,
                                             InventorySlot* slot);
  void GetNull(Vec2 pos);
  // Empties one cell (bounds checked).
  void ClearCell(Vec2Int pos);
  void RebuildLine();

 private:
  void Set(Vec2Int c, PlacedWeapon* p);
};

class InventorySlot final : public Behaviour<InventorySlot> {
 public:
  Vec2Int gridPosition;
  Ref<GridInventory> inventory;
  bool SlotSpawn = false;
  Ref<Button> slotUnlockButton;
  bool Unlocked = true;
  Ref<Text> lockText;
  Ref<Image> highlightImage;

  InventorySlot() { pointerEvents = kDrop; }

  void LockSlot();
  void UnlockButtondActive();
  void SetSlotIcon(const std::string& icon);
  void OnDrop(PointerEventData& eventData) override;
  // Paid and waiting for the unlock animation to end.
  bool unlocking() const { return _unlocking; }

 private:
  void FinishUnlock();
  bool _unlocking = false;
};

}  // namespace gk
