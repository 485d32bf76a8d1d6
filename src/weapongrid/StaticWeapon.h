#pragma once
// A battle weapon: bound to one board cell, it owns the object that fires in
// battle and its icons on the board. It fires only while a piece covers its
// cell; the piece's level is the projectile count, its kind's levels pick the
// damage and the interval.
#include "platform/Object.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class BoxCollider2D;
class Camera;
class CardDeckAnimator;
class Image;
class PlacedWeapon;
class RandomWeaponSpawner;

class StaticWeapon final : public Behaviour<StaticWeapon> {
 public:
  SlotWeaponType WeaponType = SlotWeaponType::Arrow;
  Ref<RandomWeaponSpawner> randomWeaponSpawner;
  SlotWeaponsSO* weaponData = nullptr;  // owned by the weapon catalogue
  Vec2Int gridPosition;
  bool isActive = false;
  int currentLevel = 1;
  Ref<Transform> BulletPos;
  Ref<Image> icon;
  Ref<Image> icon2;
  Ref<GameObject> WeaponSpawned;
  Ref<PlacedWeapon> placedWeapon;
  Ref<Camera> mainCamera;
  Ref<CardDeckAnimator> cardDeckAnimator;
  Ref<Image> dragProxy;
  Ref<BoxCollider2D> boxCollider2D;

  void Awake() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  void Init(SlotWeaponsSO* _weaponData, int Level, Vec2Int pos, Camera* camera, GameObject* weaponSpawned);
  void Init(SlotWeaponsSO* _weaponData, int Level, Vec2Int pos, Camera* camera);
  // Coverage from the board's occupancy.
  void Activate(const PlacedWeaponGrid& placedWeapons);
  // Pushes count, damage and interval into the deck; the weapon's power.
  float GetWeaponSetting(const WeaponSetting& weaponSetting);
  float GetWeaponPower(const WeaponSetting& weaponSetting);
  void GetFireTime(float scaleTime);
  void FireChosen();
  void MergeAnimation();
  void SetIcon();
  void ChangePosWeapon();
  void LevelUp(int SpotWeaponLevel);
  void Shuffle(Vec2Int pos) { gridPosition = pos; }

 private:
  float PushSetting(float damage, float interval);
};

}  // namespace gk
