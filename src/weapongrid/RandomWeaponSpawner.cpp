/*
 * Places battle weapons and locks on cells drawn from InventoryManager's pool, so neither lands on
 * a cell the other has just drawn. Start caches the managers and launches a routine that spawns
 * weapons, then locks. Spawning and shuffling finish by handing the board's occupancy to every
 * weapon, which decides whether it is covered.
 */
#include "weapongrid/RandomWeaponSpawner.h"

#include "battle/GameManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/StaticWeapon.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

void RandomWeaponSpawner::Awake() {
  if (instance && instance.get() != this) {
    // Keeps Start and Update idle on the duplicate if they still run before it is gone.
    _duplicate = true;
    Destroy(gameObject());
    return;
  }
  instance = this;
}

void RandomWeaponSpawner::Start() {
  if (_duplicate) return;
  if (GameManager* gm = GameManager::Instance.get()) CellSize = gm->gridLevelDatas.CellSize;
  inventoryManager = InventoryManager::instance;
  tetrisWeaponManager = TetrisWeaponManager::instance;
  if (CellSize <= 0 && inventoryManager) CellSize = inventoryManager->CellSize;
  StartRoutine(this, SpawnTime());
}

void RandomWeaponSpawner::Update() {
  if (_duplicate) return;
  if (Input::GetKeyDown(Key::Z)) SpawnRandomWeapons();
  if (Input::GetKeyDown(Key::X)) SpawnLockSlots();
}

// Waits 0.1 seconds, then spawns weapons before locks, so weapons get first pick of the pool. The
// level's LockCellCount replaces the default of 3.
Routine RandomWeaponSpawner::SpawnTime() {
  co_await WaitSeconds(0.1f);
  SpawnRandomWeapons();
  if (GameManager* gm = GameManager::Instance.get()) spawnLockCount = gm->gridLevelDatas.LockCellCount;
  SpawnLockSlots();
}

// False can follow a partial spawn: with spawnCount 3 and two cells left, two weapons are created
// before the pool runs dry.
bool RandomWeaponSpawner::SpawnRandomWeapons() {
  InventoryManager* inv = inventoryManager.get();
  TetrisWeaponManager* manager = tetrisWeaponManager.get();
  if (!inv || !weaponPrefab) return false;
  for (int i = 0; i < spawnCount; ++i) {
    InventorySlot* cell = inv->GetRandomEmptyCell();
    if (!cell) return false;
    SlotWeaponsSO* data = manager ? manager->GetSlotWeapon() : nullptr;
    GameObject* obj = Instantiate(weaponPrefab.get(), cell->transform());
    Transform* t = obj->transform();
    t->SetSizeDelta({static_cast<float>(CellSize), static_cast<float>(CellSize)});
    t->SetLocalPosition({0, 0, 0});
    if (t->isRect) t->SetAnchoredPosition({0, 0});
    // The weapon is centred in its cell first, then moved to the shared container with its world
    // position kept.
    if (Conteiner) t->SetParent(Conteiner.get(), true);
    auto* weapon = obj->GetComponent<StaticWeapon>();
    if (!weapon) continue;
    weapon->Init(data, 0, cell->gridPosition, mainCamera.get(), nullptr);
    weapon->MergeAnimation();
    spawnedWeapons.push_back(weapon);
    if (manager) manager->GetStaticWeapons(weapon);
  }
  ActivatesWeapons();
  if (manager) manager->WeaponsSettingCheck();
  return true;
}

void RandomWeaponSpawner::SpawnLockSlots() {
  InventoryManager* inv = inventoryManager.get();
  if (!inv) return;
  for (int i = 0; i < spawnLockCount; ++i) {
    InventorySlot* cell = inv->GetRandomEmptyCell();
    emptySlots = cell;
    if (!cell) return;
    cell->LockSlot();
  }
}

void RandomWeaponSpawner::ActivatesWeapons() {
  // Falls back to the static instance, so this also works before Start has cached the manager.
  InventoryManager* inv = inventoryManager ? inventoryManager.get() : InventoryManager::instance.get();
  if (!inv || !inv->gridInventory) return;
  placedWeapons = inv->gridInventory->grid;
  for (auto& w : spawnedWeapons)
    if (w) w->Activate(placedWeapons);
}

// Refills the pool first, so weapons may land on any board cell, and each draw removes its cell,
// so no two weapons share one. Firing objects stay behind until ChangePosWeapons runs.
void RandomWeaponSpawner::Shuffle() {
  InventoryManager* inv = inventoryManager.get();
  if (spawnedWeapons.empty() || !inv) return;
  inv->ResetgridSlotForWeapons();
  for (auto& ref : spawnedWeapons) {
    StaticWeapon* w = ref.get();
    if (!w) continue;
    InventorySlot* cell = inv->GetRandomEmptyCell();
    if (!cell) break;
    Transform* t = w->transform();
    t->SetParent(cell->transform(), true);
    t->SetLocalPosition({0, 0, 0});
    if (t->isRect) t->SetAnchoredPosition({0, 0});
    if (Conteiner) t->SetParent(Conteiner.get(), true);
    // Must be set before ActivatesWeapons, which looks up coverage by this position.
    w->gridPosition = cell->gridPosition;
  }
  ActivatesWeapons();
}

void RandomWeaponSpawner::ChangePosWeapons() {
  for (auto& w : spawnedWeapons)
    if (w) w->ChangePosWeapon();
}

void AnimationEventRelay::OnAttackFrame() {
  if (RandomWeaponSpawner::instance) RandomWeaponSpawner::instance->ChangePosWeapons();
}

}  // namespace gk
