#pragma once
// A weapon piece: the object the player drags from the spawn row onto the
// board. DraggableWeapon drags it and builds one cell image per covered cell,
// PlacedWeapon holds its kind, level and place on the board, and each cell
// image's DragProxy takes the pointer and shows level, arrow and green marker.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class CanvasGroup;
class GridInventory;
class Image;
class InventorySlot;
class Text;
class UIShake;
class DragProxy;
class PlacedWeapon;

class DraggableWeapon final : public Behaviour<DraggableWeapon> {
 public:
  const WeaponSO* weaponData = nullptr;
  Ref<PlacedWeapon> placedWeapon;
  Ref<InventorySlot> parentSlot;
  Ref<InventorySlot> parentSlotMain;
  Ref<Transform> shapeContainer;
  Ref<GameObject> shapePrefab;
  std::string SelectedSprite;
  Ref<CanvasGroup> canvasGroup;
  Ref<Transform> originalParent;
  Ref<InventorySlot> originalParentSlot;
  Ref<Transform> canvas;
  Ref<UIShake> uIShake;
  std::vector<Ref<DragProxy>> Childs;
  Ref<Transform> rectTransform;

  DraggableWeapon() { pointerEvents = kBeginDrag | kDrag | kEndDrag; }
  void Awake() override;

  void Init(const WeaponSO* weapon, InventorySlot* slot, Transform* conteiner);
  void ActiveChilds(bool active);
  void ActiveChildsArrow(bool active);
  void DragChildFill();
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

  // Set by a spawn cell that replaced this piece during the drag.
  bool consumedByDrop = false;
};

class PlacedWeapon final : public Behaviour<PlacedWeapon> {
 public:
  const WeaponSO* weaponData = nullptr;
  Ref<DraggableWeapon> draggableWeapon;
  Vec2Int origin{-1, -1};
  Ref<GridInventory> inventory;
  Ref<InventorySlot> originSlot;
  std::string Name;
  int WeaponLevel = 0;
  bool firstPlaced = false;
  std::vector<Ref<Transform>> Childs;
  Ref<Transform> ArrowChild;
  Ref<Transform> buttonRect;
  std::vector<Ref<DragProxy>> ChildDrags;

  void Awake() override;

  bool IsPlaced() const { return origin.x >= 0 && static_cast<bool>(inventory); }
  void InitAsSpawn(const WeaponSO* weapon);
  void Place(InventorySlot* slot);
  void PlaceSpawn(InventorySlot* slot);
  void Unplace();
  void Merge(int level);
  void GetLevel(int level);
  void MergeAnimation();

 private:
  void ShowLevel();
};

class DragProxy final : public Behaviour<DragProxy> {
 public:
  Ref<DraggableWeapon> parent;
  Ref<Text> infoText;
  Ref<Transform> ChildImage;
  int _breathTween = -1;
  int _breathTweenArrow = -1;
  Ref<Image> image;
  Ref<GameObject> GreenImage;
  float moveAmount = 10;
  float duration = 0.7f;

  DragProxy() { pointerEvents = kBeginDrag | kDrag | kEndDrag; }
  void Awake() override;

  void GetImage(const std::string& sprite);
  void GetActivated(bool isActive);
  void GetActivatedArrow(bool isActive);
  void LevelUpgrade(int level);
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  void Bob(int& tween, bool isActive);
};

// A small image that follows the pointer and pops when the button goes down.
class FollowMouseImage final : public Behaviour<FollowMouseImage> {
 public:
  float followSpeed = 10;
  float scaleAmount = 1.2f;
  float scaleDuration = 0.15f;
  Ref<Transform> rectTransform;

  FollowMouseImage() { pointerEvents = kPointerClick; }
  void Start() override;
  void Update() override;
  void OnPointerClick(PointerEventData&) override {}
};

}  // namespace gk
