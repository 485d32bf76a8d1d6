#include "attacks/CardDeckAnimator.h"

#include <fmt/format.h>

#include <algorithm>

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
  // A hero deck has no weapon: it fires on its own timer for as long as the
  // battle shows it, and a hidden deck is paused by the coordinator.
  StaticWeapon* weapon = staticWeapon.get();
  float dt = useUnscaledTime ? Time::fixedUnscaledDeltaTime : Time::fixedDeltaTime;
  timer += dt;
  if (weapon) weapon->GetFireTime(timer / fireInterval);
  if (timer >= fireInterval) {
    timer = 0;
    if (!weapon || weapon->isActive) Shot();
  }
}

void CardDeckAnimator::Shot() {
  StaticWeapon* weapon = staticWeapon.get();
  if (weapon) weapon->FireChosen();
  CardSO* card = _currentCycleCard;
  if (!card) return;
  // The card turns over to show what fired, and its back returns after the delay.
  if (Animator* a = cardAnim.get(); a && a->runtimeAnimatorController()) a->Play("Flip");
  if (!card->artwork.empty()) {
    ++_materialSetVersion;
    ApplySpriteToMaterial(DeckMaterial().get(), card->artwork);
  }
  if (revertMaterialAfterFire && !defaultBackSprite.empty()) {
    ++_materialSetVersion;
    StartRoutine(this, RevertMaterialRoutine(_materialSetVersion));
  }
  // A weapon sets the damage and count of its deck; a hero's cards bring
  // their own: the card's base damage, one projectile per level of the run.
  const float dmg = weapon ? damage : static_cast<float>(card->baseDmg);
  const int n = weapon ? count : std::max(1, card->sessionLevel);
  Bullet::Fire(card, transform()->position(), dmg, n);
  if (verboseLogs) Log::Info("[CardDeckAnimator] Fired: " + card->name);
  // Each shot plays the next card of the deck, so all of a hero's attacks are seen.
  if (_pool.size() > 1) {
    auto it = std::find(_pool.begin(), _pool.end(), card);
    _currentCycleCard = it == _pool.end() || it + 1 == _pool.end() ? _pool.front() : *(it + 1);
  }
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
