#include "attacks/CardDeckAnimator.h"

#include <fmt/format.h>

#include "attacks/Bullet.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/anim/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "weapongrid/StaticWeapon.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

int CardDeckAnimator::BaseMapProp = -1;
int CardDeckAnimator::BaseMapST = -1;

namespace {
Transform* FindDepthFirst(Transform* t, std::string_view name) {
  if (t->gameObject()->name == name) return t;
  for (Transform* c : t->children())
    if (Transform* f = FindDepthFirst(c, name)) return f;
  return nullptr;
}
}  // namespace

CardDeckAnimator::CardDeckAnimator() {
  if (BaseMapProp < 0) BaseMapProp = Shader::PropertyToID("_BaseMap");
  if (BaseMapST < 0) BaseMapST = Shader::PropertyToID("_BaseMap_ST");
}

Renderer* CardDeckAnimator::cardFaceRenderer() const { return _cardFaceRenderer.get(); }

std::shared_ptr<Material> CardDeckAnimator::DeckMaterial() const {
  switch (deckType) {
    case DeckType::Samurai:
      return SamCardBackMat;
    case DeckType::Wizard:
      return WizCardBackMat;
    default:
      return InvCardBackMat;
  }
}

void CardDeckAnimator::GetNewSetting(int _count, float _damage, float _fireInterval) {
  fireInterval = _fireInterval;
  damage = _damage;
  count = _count;
}

void CardDeckAnimator::OnEnable() {
  _pool.clear();
  for (CardSO* c : cards)
    if (c) _pool.push_back(c);
  if (verboseLogs) Log::Info(fmt::format("[CardDeckAnimator] Pool={0}", _pool.size()));
  FindCardAnimAndFace();
  ApplyBackToCardFace();
  _currentCycleCard = cards.empty() ? nullptr : cards[0];
  if (Animator* a = cardAnim.get()) a->speed = 1;
}

void CardDeckAnimator::OnDisable() {
  ++_materialSetVersion;
  if (Animator* a = cardAnim.get()) a->speed = 1;
}

void CardDeckAnimator::FindCardAnimAndFace() {
  if (!cardAnim) {
    if (!cardAnimChildName.empty())
      if (Transform* t = transform()->Find(cardAnimChildName))
        cardAnim = t->gameObject()->GetComponent<Animator>();
    if (!cardAnim) {
      for (Transform* c : transform()->children())
        if (Animator* a = c->gameObject()->GetComponentInChildren<Animator>(true)) {
          cardAnim = a;
          break;
        }
    }
  }
  if (cardAnim && !_cardFaceRenderer)
    if (Transform* face = FindDepthFirst(cardAnim->transform(), "Card_face"))
      _cardFaceRenderer = face->gameObject()->GetComponent<Renderer>();
  if (!_cardFaceRenderer && verboseLogs) Log::Warning("[CardDeckAnimator] 'Card_face' renderer not found.");
}

void CardDeckAnimator::ApplyBackToCardFace() {
  std::shared_ptr<Material> mat = DeckMaterial();
  if (Renderer* r = _cardFaceRenderer.get(); r && mat && r->sharedMaterial() != mat) {
    r->SetSharedMaterial(mat);
    r->SetPropertyBlock(MaterialPropertyBlock{});
  }
  if (!defaultBackSprite.empty()) ApplySpriteToMaterial(mat.get(), defaultBackSprite);
}

void CardDeckAnimator::ApplySpriteToMaterial(Material* mat, const std::string& sprite) {
  // A sprite is its texture here, so a named sprite always has one.
  if (!mat || sprite.empty()) return;
  mat->SetTexture(BaseMapProp, sprite);
  mat->SetVector(BaseMapST, Vec4(1, 1, 0, 0));
}

void CardDeckAnimator::FixedUpdate() {
  if (TetrisWeaponManager::isTetrisScene || _externalPause) return;
  // A deck no weapon owns has nowhere to report to and never fires.
  StaticWeapon* weapon = staticWeapon.get();
  if (!weapon) return;
  float dt = useUnscaledTime ? Time::fixedUnscaledDeltaTime : Time::fixedDeltaTime;
  timer += dt;
  weapon->GetFireTime(timer / fireInterval);
  if (timer >= fireInterval) {
    timer = 0;
    if (weapon->isActive) Shot();
  }
}

void CardDeckAnimator::Shot() {
  if (StaticWeapon* weapon = staticWeapon.get()) weapon->FireChosen();
  CardSO* card = _currentCycleCard;
  if (!card) return;
  if (revertMaterialAfterFire && !defaultBackSprite.empty()) {
    ++_materialSetVersion;
    StartRoutine(this, RevertMaterialRoutine(_materialSetVersion));
  }
  Bullet::Fire(card, transform()->position(), damage, count);
  if (verboseLogs) Log::Info("[CardDeckAnimator] Fired: " + card->name);
}

Routine CardDeckAnimator::RevertMaterialRoutine(int version) {
  float t = 0;
  while (true) {
    if (version != _materialSetVersion) co_return;
    if (t >= revertDelay) break;
    t += useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    co_await WaitFrame();
  }
  if (!defaultBackSprite.empty()) ApplySpriteToMaterial(DeckMaterial().get(), defaultBackSprite);
}

}  // namespace gk
