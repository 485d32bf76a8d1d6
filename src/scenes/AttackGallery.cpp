#include "scenes/AttackGallery.h"

#include "attacks/CardData.h"
#include "attacks/CardDeckAnimator.h"
#include "content/AttackTemplates.h"
#include "content/BattleTemplates.h"
#include "content/Layout.h"
#include "enemies/EnemyBehaviour.h"
#include "enemies/EnemyTarget.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "weapongrid/StaticWeapon.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

namespace {

// The gallery's own card, so watching an attack never edits the shared records.
CardSO& GalleryCard() {
  static CardSO card;
  return card;
}

// An enemy of our own when the battle's enemy templates are not available.
GameObject* StandInEnemy() {
  static Ref<GameObject> built;
  if (GameObject* g = built.get()) return g;
  GameObject* root = CreateTemplate("Enemy_StandIn");
  root->AddComponent<Rigidbody2D>()->SetKinematic(true);
  GameObject* body = CreateTemplate("Body", root->transform());
  body->SetTag("Enemy");
  auto* sr = body->AddComponent<SpriteRenderer>();
  sr->sprite = "enemies/goblin.svg";
  sr->size = {0.55f, 0.55f};
  auto* col = body->AddComponent<BoxCollider2D>();
  col->isTrigger = true;
  col->size = {0.45f, 0.5f};
  auto* eb = body->AddComponent<EnemyBehaviour>();
  eb->targetRenderer = sr;
  built = root;
  return root;
}

}  // namespace

GameObject* AttackGallery::SpawnEnemy(Vec3 at) {
  GameObject* tmpl =
      BattleTemplates::HasEnemyTemplate(enemyKind) ? BattleTemplates::EnemyTemplate(enemyKind) : nullptr;
  if (!tmpl) tmpl = StandInEnemy();
  GameObject* g = Instantiate(tmpl, at, 0);
  if (auto* eb = g->GetComponentInChildren<EnemyBehaviour>()) {
    eb->health = enemyHealth;
    eb->moveSpeed = enemyDrift;
  }
  return g;
}

void AttackGallery::Update() {
  // Keep the stage full: replace the dead, bring back those that walked or
  // were pushed out of the zone.
  for (Spot& s : spots) {
    GameObject* g = s.enemy.get();
    if (!g) {
      s.enemy = SpawnEnemy(s.home);
      continue;
    }
    float y = g->transform()->position().y;
    if (y < s.home.y - 1.2f || y > 3.4f) g->transform()->SetPosition(s.home);
  }
}

void BuildAttackGallery(Scene&) {
  std::optional<AttackType> type = ParseAttackType(AttackGallery::attack);
  if (!type) {
    Log::Error("[AttackGallery] Unknown attack " + AttackGallery::attack + "; showing Wizard_MagicBall.");
    type = AttackType::Wizard_MagicBall;
  }

  BuildBattlefield();
  BuildEnemyZone();

  GameObject* host = CreateGameObject("AttackGallery");
  auto* gallery = host->AddComponent<AttackGallery>();
  for (Vec3 p : {Vec3{-1.5f, 2.2f, 0}, Vec3{-0.5f, 1.3f, 0}, Vec3{0.6f, 2.6f, 0}, Vec3{1.6f, 1.6f, 0}})
    gallery->spots.push_back({gallery->SpawnEnemy(p), p});

  CardSO& card = GalleryCard();
  card = CardSO{};
  card.name = std::string(AttackTypeName(*type));
  card.cardName = card.name;
  card.attackType = *type;
  card.fireObject = AttackTemplates::FireTemplate(*type);
  card.fireObjectName = AttackTemplates::FireTemplateName(*type);
  card.defaultBaseDmg = 10;
  card.OnEnable();

  // The weapon the deck reports to: always covered, so every interval fires.
  GameObject* weaponObj = CreateGameObject("Weapon");
  weaponObj->transform()->SetPosition({0, -2.6f, 0});
  auto* weapon = weaponObj->AddComponent<StaticWeapon>();
  weapon->isActive = true;
  GameObject* deckObj = CreateGameObject("Deck", weaponObj->transform());
  deckObj->SetActive(false);  // the deck takes its card when it is enabled
  deckObj->transform()->SetLocalPosition({0, 0, 0});
  auto* frame = deckObj->AddComponent<SpriteRenderer>();
  frame->sprite = "heroes/deck_frame.svg";
  frame->size = {0.6f, 0.8f};
  auto* deck = deckObj->AddComponent<CardDeckAnimator>();
  deck->cards = {&card};
  deck->staticWeapon = weapon;
  deck->GetNewSetting(AttackGallery::count, 10, 2.0f);
  deck->timer = 1.7f;  // the first volley comes soon after the scene opens
  deckObj->SetActive(true);
  gallery->deck = deck;
  // No weapon phase here; a flag left over from a battle would hold the deck.
  TetrisWeaponManager::isTetrisScene = false;

  GameObject* hud = CreateGameObject("Hud");
  hud->AddComponent<Canvas>();
  GameObject* label = CreateGameObject("AttackName", hud->transform());
  Transform* lt = label->transform();
  lt->isRect = true;
  lt->SetAnchors({0, 1}, {1, 1});
  lt->SetPivot({0.5f, 1});
  lt->SetSizeDelta({0, 120});
  lt->SetAnchoredPosition({0, -40});
  auto* text = label->AddComponent<Text>();
  text->SetText(card.name + "  x" + std::to_string(AttackGallery::count));
  text->fontSize = 56;
  text->bold = true;
  text->raycastTarget = false;
}

}  // namespace gk
