/*
 * Builds the enemy templates and the damage-number template on first request and hands back the
 * same object afterwards. EnemyTemplate looks the name up in the enemy look table, then in a cache
 * keyed by name, and builds only when the slot is empty. The enemy templates all refer to one
 * shared damage number. WireEnemyTemplates goes through that cache alone, so it must run after the
 * templates a scene needs have been requested.
 */
#include "content/BattleTemplates.h"

#include <map>

#include "data/EnemyLooks.h"
#include "enemies/DamageText.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"

namespace gk {

namespace {

std::map<std::string, Ref<GameObject>>& Built() {
  static std::map<std::string, Ref<GameObject>> built;
  return built;
}

Ref<GameObject> gDamageNumber;

GameObject* BuildEnemy(const std::string& name, const EnemyLook& look) {
  // Root: the moving body. Child "Body": behaviour, trigger and renderers.
  GameObject* root = CreateTemplate("Enemy_" + name);
  auto* rb = root->AddComponent<Rigidbody2D>();
  rb->SetKinematic(true);
  GameObject* body = CreateTemplate("Body", root->transform());
  body->SetTag("Enemy");
  auto* sr = body->AddComponent<SpriteRenderer>();
  sr->sprite = look.sprite;
  sr->size = {look.size, look.size};
  auto* col = body->AddComponent<BoxCollider2D>();
  col->isTrigger = true;
  // The hit box is smaller than the picture: a look of size 2 gives a trigger of 1.6 by 1.8.
  col->size = {look.size * 0.8f, look.size * 0.9f};
  GameObject* vfx = CreateTemplate("hit_vfx", body->transform());
  auto* flash = vfx->AddComponent<SpriteRenderer>();
  flash->sprite = "fx/hit_spark.svg";
  flash->size = {look.size * 1.2f, look.size * 1.2f};
  flash->sortingOrder = 1;
  auto* eb = body->AddComponent<EnemyBehaviour>();
  eb->targetRenderer = sr;
  eb->coinSprite = "fx/coin.svg";
  // The HUD and coin references are not set here; WireEnemyTemplates supplies them for each scene.
  eb->damageTextPrefab = BattleTemplates::DamageNumberTemplate();
  return root;
}

}  // namespace

bool BattleTemplates::HasEnemyTemplate(const std::string& name) { return FindEnemyLook(name) != nullptr; }

GameObject* BattleTemplates::EnemyTemplate(const std::string& name) {
  const EnemyLook* look = FindEnemyLook(name);
  if (!look) return nullptr;
  // Indexing adds an empty slot for a new name, so a first request and a lost template take the
  // same path. The look is checked first, which keeps unknown names out of the map.
  Ref<GameObject>& slot = Built()[name];
  if (!slot) slot = BuildEnemy(name, *look);  // the engine may have been reset since
  return slot.get();
}

GameObject* BattleTemplates::DamageNumberTemplate() {
  if (gDamageNumber) return gDamageNumber.get();
  GameObject* g = CreateTemplate("DamageNumber");
  g->transform()->isRect = true;
  g->transform()->SetSizeDelta({240, 60});
  auto* text = g->AddComponent<Text>();
  text->fontSize = 44;
  text->bold = true;
  text->color = Color::Rgb255(255, 236, 120);
  text->outlineWidth = 3;
  text->raycastTarget = false;
  g->AddComponent<DamageText>();
  gDamageNumber = g;
  return g;
}

void BattleTemplates::WireEnemyTemplates(UIManager* ui, Canvas* canvas, Transform* coinFlyContainer,
                                         Transform* coinBar) {
  for (auto& [name, ref] : Built()) {
    if (!ref) continue;
    // The behaviour sits on the Body child, not on the root that the cache holds.
    auto* eb = ref->GetComponentInChildren<EnemyBehaviour>(true);
    if (!eb) continue;
    eb->uiManager = ui;
    eb->coinCanvas = canvas;
    eb->coinFlyContainer = coinFlyContainer;
    eb->coinBarRect = coinBar;
  }
}

}  // namespace gk
