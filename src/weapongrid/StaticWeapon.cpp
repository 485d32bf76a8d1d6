/*
 * Runs one battle weapon on a board cell, from creation to firing feedback. Init creates a
 * separate firing object and ends by placing it and enabling the collider. Activate then looks up
 * the piece covering the cell; without one, the setting methods return 0 and push nothing to the
 * card deck. The collider finds the piece image whose fill GetFireTime drives.
 */
#include "weapongrid/StaticWeapon.h"

#include "attacks/CardDeckAnimator.h"
#include "audio/SoundManager.h"
#include "battle/TweenRef.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/WeaponPiece.h"

namespace gk {

namespace {

const std::string& Entry(const std::vector<std::string>& list, int i) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : kNone;
}

}  // namespace

// The collider stays off until ChangePosWeapon turns it on, so no contact is reported before the
// weapon is set up.
void StaticWeapon::Awake() {
  if (!boxCollider2D) boxCollider2D = gameObject()->GetComponent<BoxCollider2D>();
  if (boxCollider2D) boxCollider2D->SetEnabled(false);
}

// Null data leaves the weapon untouched. The level argument is ignored here; the icon follows
// currentLevel.
void StaticWeapon::Init(SlotWeaponsSO* _weaponData, int, Vec2Int pos, Camera*, GameObject*) {
  if (!_weaponData) return;
  WeaponType = _weaponData->weaponName;
  gameObject()->name = std::string(SlotWeaponTypeName(WeaponType));
  weaponData = _weaponData;
  gridPosition = pos;
  isActive = false;
  // Half the cell in each direction: a 170 by 170 cell gives an 85 by 85 box, which keeps it clear
  // of neighbouring cells.
  if (boxCollider2D && transform()->isRect) boxCollider2D->size = transform()->sizeDelta() * 0.5f;
  if (_weaponData->weaponType) {
    GameObject* spawned = Instantiate(_weaponData->weaponType.get(), Vec3{0, 0, 0}, 0, transform());
    WeaponSpawned = spawned;
    CardDeckAnimator* deck = spawned->GetComponentInChildren<CardDeckAnimator>(true);
    cardDeckAnimator = deck;
    if (deck) {
      deck->staticWeapon = this;
      if (!deck->cards.empty() && deck->cards[0]) deck->cards[0]->attackType = _weaponData->attackType;
    }
    spawned->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
  }
  SetIcon();
  // Detached with its world pose kept, so the scale tweens on this transform do not resize the
  // firing object.
  if (WeaponSpawned) WeaponSpawned->transform()->SetParent(nullptr, true);
  ChangePosWeapon();
}

void StaticWeapon::Init(SlotWeaponsSO* _weaponData, int Level, Vec2Int pos, Camera* camera) {
  Init(_weaponData, Level, pos, camera, nullptr);
  MergeAnimation();
}

void StaticWeapon::ChangePosWeapon() {
  if (boxCollider2D) boxCollider2D->SetEnabled(false);
  if (WeaponSpawned && BulletPos) {
    const Vec3 p = BulletPos->position();
    // Takes x and y from BulletPos but pins z to 0, whatever depth the board is drawn at.
    WeaponSpawned->transform()->SetPosition({p.x, p.y, 0});
  }
  // Re-enabling over a cell image gives a fresh contact at the next step.
  if (boxCollider2D) boxCollider2D->SetEnabled(true);
}

// The grid is indexed by x, then y. A position outside it, or an empty grid, counts as uncovered.
void StaticWeapon::Activate(const PlacedWeaponGrid& placedWeapons) {
  PlacedWeapon* p = nullptr;
  if (gridPosition.x >= 0 && gridPosition.x < static_cast<int>(placedWeapons.size())) {
    const auto& column = placedWeapons[static_cast<size_t>(gridPosition.x)];
    if (gridPosition.y >= 0 && gridPosition.y < static_cast<int>(column.size()))
      p = column[static_cast<size_t>(gridPosition.y)].get();
  }
  isActive = p != nullptr;
  placedWeapon = p;
  SetIcon();
}

// The faded icon is updated in both states, the full one only while covered. Losing cover also
// drops dragProxy, so GetFireTime stops driving that image.
void StaticWeapon::SetIcon() {
  const int index = weaponData ? weaponData->IconIndexForLevel(currentLevel) : 0;
  if (icon2 && weaponData) icon2->sprite = Entry(weaponData->FadeOutIcons, index);
  if (isActive) {
    if (icon) {
      icon->gameObject()->SetActive(true);
      if (weaponData) icon->sprite = Entry(weaponData->icons, index);
    }
  } else {
    dragProxy = nullptr;
    if (icon) icon->gameObject()->SetActive(false);
  }
}

// The deck receives the piece's level and the unmultiplied damage; the return value combines them.
// Damage 10 under a level 3 piece returns 30.
float StaticWeapon::PushSetting(float damage, float interval) {
  PlacedWeapon* p = placedWeapon.get();
  if (!p) return 0;
  if (CardDeckAnimator* deck = cardDeckAnimator.get()) deck->GetNewSetting(p->WeaponLevel, damage, interval);
  return damage * static_cast<float>(p->WeaponLevel);
}

// Takes damage and countdown from two independent levels, and adopts the damage level for the
// icon. An uncovered weapon keeps its old level.
float StaticWeapon::GetWeaponSetting(const WeaponSetting& weaponSetting) {
  if (!placedWeapon) return 0;
  currentLevel = weaponSetting.Level;
  SetIcon();
  const SlotWeaponsSO* so = weaponSetting.slotWeaponsSO;
  if (!so) return 0;
  return PushSetting(so->DamageAt(weaponSetting.Level), so->CountdawnAt(weaponSetting.LevelCountdawn));
}

// Uses the level 1 values whatever the setting's levels are, and leaves currentLevel alone.
float StaticWeapon::GetWeaponPower(const WeaponSetting& weaponSetting) {
  if (!placedWeapon) return 0;
  const SlotWeaponsSO* so = weaponSetting.slotWeaponsSO;
  if (!so) return 0;
  return PushSetting(so->DamageAt(1), so->CountdawnAt(1));
}

void StaticWeapon::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("dragProxy")) return;
  auto* proxy = other->gameObject()->GetComponent<DragProxy>();
  Image* image = proxy ? proxy->image.get() : nullptr;
  if (!image) return;
  // Meeting the same image again must not reset its running fill.
  if (dragProxy.get() == image) return;
  // The image being left is shown full, since nothing here would update it afterwards.
  if (dragProxy) dragProxy->fillAmount = 1;
  dragProxy = image;
}

void StaticWeapon::GetFireTime(float scaleTime) {
  if (dragProxy) dragProxy->fillAmount = scaleTime;
}

void StaticWeapon::FireChosen() {
  if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundType::Fire);
  // Ends a running scale tween first, so two do not fight over the same transform.
  Tweens::KillTarget(transform());
  TweenRef<Transform> t(transform());
  Tweens::Scale(transform(), {1.15f, 1.15f, 1.15f}, 0.1f).SetEase(Ease::OutBack).OnComplete([t] {
    if (t) Tweens::Scale(t.get(), {1, 1, 1}, 0.15f).SetEase(Ease::InOutSine);
  });
}

// Scales to 1.2, 0.9 and back to 1 in three steps of 0.1 seconds. Unscaled time lets it play while
// the game is paused, and each step checks that the transform still exists.
void StaticWeapon::MergeAnimation() {
  Tweens::KillTarget(transform());
  if (!transform()->isRect) return;
  TweenRef<Transform> t(transform());
  Tweens::Scale(transform(), {1.2f, 1.2f, 1.2f}, 0.1f).SetEase(Ease::OutBack).SetUnscaled().OnComplete([t] {
    if (!t) return;
    Tweens::Scale(t.get(), {0.9f, 0.9f, 0.9f}, 0.1f).SetEase(Ease::InBack).SetUnscaled().OnComplete([t] {
      if (t) Tweens::Scale(t.get(), {1, 1, 1}, 0.1f).SetEase(Ease::InBack).SetUnscaled();
    });
  });
}

// Changes only the level and icon; damage reaches the deck through the setting methods.
void StaticWeapon::LevelUp(int SpotWeaponLevel) {
  currentLevel = SpotWeaponLevel;
  SetIcon();
}

}  // namespace gk
