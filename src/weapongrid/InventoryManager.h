#pragma once
// Owns the weapon pieces of the weapon phase: builds the board, refills the
// spawn row (with a merge offer matching an owned piece), respawns pieces
// dropped back on the row, lights up merge partners, switches pointer
// blocking around drags, and keeps the pool of free board cells that battle
// weapons and locks are drawn from.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class Button;
class DraggableWeapon;
class GridInventory;
class InventorySlot;
class PlacedWeapon;
class StaticWeapon;

class InventoryManager final : public Behaviour<InventoryManager> {
 public:
  static inline Ref<InventoryManager> instance;

  Ref<GridInventory> gridInventory;
  Ref<GameObject> SlotPrefab;
  std::vector<Ref<InventorySlot>> gridSlots;
  std::vector<Ref<InventorySlot>> gridSlotsForWeapons;
  std::vector<Ref<InventorySlot>> spawnSlots;
  std::vector<const WeaponSO*> availableweaponDatas;
  Ref<GameObject> availableWeapon;
  std::vector<Ref<GameObject>> availableWeapons;
  std::vector<Ref<GameObject>> selectedWeapons;
  std::vector<std::string> selectedIcons;
  Ref<Button> spawnButton;
  Ref<GameObject> draggablePrefab;
  std::vector<Ref<DraggableWeapon>> AllWeapons;
  std::vector<Ref<StaticWeapon>> staticWeapons;
  Ref<Transform> placedWeaponsContainer;
  int spawnName = 0;
  int CellSize = 0;
  bool isTutorialSpawn = false;
  int tutorialCount = 0;
  int AllWeaponMergeNum = 0;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void AwakeInventoryManager();
  void SpawnWeapons();
  void SpawnWeaponsForTutorial();
  PlacedWeapon* SpawnSelectedWeapon(InventorySlot* slot, DraggableWeapon* _draggableWeapon);
  GameObject* GetDraggablePrefab();
  void SelectRandomWeapons();
  void SameSelected(const PlacedWeapon* weaponData);
  void SameSelectedAll();
  void ClearSameSelected();
  void FinishSelectedSame();
  void FillAllDrags();
  void ActiveWeaponsRay(bool isActive);
  void AddDraggable(DraggableWeapon* drag);
  void RemoveDraggable(const DraggableWeapon* drag);
  void RemoveFromSlot(DraggableWeapon*) {}
  void RegisterStaticWeapon(StaticWeapon* sw);
  StaticWeapon* GetWeaponAt(Vec2Int pos) const;
  InventorySlot* GetRandomEmptyCell();
  void ResetgridSlotForWeapons();

 private:
  void ClearSpawnRow();
  void ClearChildren(InventorySlot* slot);
  // Clones a template into a spawn cell and sets it up as a fresh piece;
  // null when the clone lacks a piece component.
  PlacedWeapon* SpawnInto(InventorySlot* slot, const GameObject* tmpl, bool rename);
  std::vector<DraggableWeapon*> LiveWeapons() const;
  bool _awoken = false;
};

}  // namespace gk
