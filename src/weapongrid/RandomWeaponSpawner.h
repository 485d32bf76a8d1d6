#pragma once
// Creates battle weapons on random free board cells (three at the start,
// three per Buy), locks random cells at the start, re-evaluates which battle
// weapons are covered, shuffles them and re-anchors their firing objects.
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class Camera;
class InventoryManager;
class InventorySlot;
class StaticWeapon;
class TetrisWeaponManager;

class RandomWeaponSpawner final : public Behaviour<RandomWeaponSpawner> {
 public:
  static inline Ref<RandomWeaponSpawner> instance;

  std::vector<SlotWeaponsSO*> possibleWeapons;
  int spawnLockCount = 3;
  int spawnCount = 3;
  Ref<GameObject> weaponPrefab;
  std::vector<Ref<StaticWeapon>> spawnedWeapons;
  Ref<InventoryManager> inventoryManager;
  Ref<Transform> Conteiner;
  PlacedWeaponGrid placedWeapons;
  Ref<Camera> mainCamera;
  Ref<TetrisWeaponManager> tetrisWeaponManager;
  Ref<InventorySlot> emptySlots;
  int CellSize = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  bool SpawnRandomWeapons();
  void SpawnLockSlots();
  void ActivatesWeapons();
  void Shuffle();
  void ChangePosWeapons();
  void GetPossforWeapons() { ChangePosWeapons(); }
  Routine SpawnTime();

 private:
  bool _duplicate = false;
};

// Raised by the panel's slide animation once the board has settled.
class AnimationEventRelay final : public Behaviour<AnimationEventRelay> {
 public:
  void OnAttackFrame();
};

}  // namespace gk
