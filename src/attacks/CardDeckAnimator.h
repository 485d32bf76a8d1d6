#pragma once
// A deck of attack cards: runs the fire timer on the fixed step and launches
// its current card on every interval. On a battle weapon it reports the
// timer's progress to the weapon and fires only while a piece covers it; a
// hero's deck (no weapon) fires whenever the battle runs, each card in turn.
#include <memory>
#include <string>
#include <vector>

#include "attacks/CardSO.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace gk {

class Animator;
class Material;
class Renderer;
class StaticWeapon;

class CardDeckAnimator final : public Behaviour<CardDeckAnimator> {
 public:
  enum class DeckType : int { Inventor = 0, Wizard = 1, Samurai = 2 };

  DeckType deckType = DeckType::Inventor;
  std::vector<CardSO*> cards;  // data assets, alive for the whole process
  std::shared_ptr<Material> InvCardBackMat;
  std::shared_ptr<Material> WizCardBackMat;
  std::shared_ptr<Material> SamCardBackMat;
  std::string defaultBackSprite;
  std::string cardAnimChildName = "card_anim";
  Ref<Animator> cardAnim;
  bool useUnscaledTime = false;
  bool revertMaterialAfterFire = false;
  float revertDelay = 0.25f;
  Ref<StaticWeapon> staticWeapon;
  bool verboseLogs = false;
  float damage = 0;
  int count = 0;
  static int BaseMapProp;
  static int BaseMapST;
  float timer = 0;
  float fireInterval = 2;

  CardDeckAnimator();
  CardDeckAnimator(const CardDeckAnimator&) = default;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  void GetNewSetting(int _count, float _damage, float _fireInterval);
  void PauseFiring() { _externalPause = true; }
  void ResumeFiring() { _externalPause = false; }
  bool externalPause() const { return _externalPause; }

  std::shared_ptr<Material> DeckMaterial() const;
  CardSO* currentCycleCard() const { return _currentCycleCard; }
  const std::vector<CardSO*>& pool() const { return _pool; }
  int materialSetVersion() const { return _materialSetVersion; }
  Renderer* cardFaceRenderer() const;

 private:
  void Shot();
  Routine RevertMaterialRoutine(int version);
  void FindCardAnimAndFace();
  void ApplyBackToCardFace();
  static void ApplySpriteToMaterial(Material* mat, const std::string& sprite);

  std::vector<CardSO*> _pool;
  CardSO* _currentCycleCard = nullptr;
  int _materialSetVersion = 0;
  bool _externalPause = false;
  Ref<Renderer> _cardFaceRenderer;
};

}  // namespace gk
