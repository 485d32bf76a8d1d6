/*
 * Builds the template objects for attacks and hero cards, and loads the card records that refer to
 * them. A template is named by a prefix plus an attack or hero name; Template checks the name,
 * then returns the object cached under it or builds and caches a new one. An attack's build takes
 * its art from LookOf and adds children and components to match. Cards loads the records once,
 * checks names through HasTemplate, and binds them through Template on each call. The card
 * library, its failure flag and the template cache are static state shared by every caller, while
 * the validator loads a library of its own.
 */
#include "content/AttackTemplates.h"

#include <map>
#include <memory>

#include "attacks/BeeBullet.h"
#include "attacks/Bullet.h"
#include "attacks/CardData.h"
#include "data/ContentCheck.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace gk {

namespace {

// HasTemplate and Template cut the prefixes off by literal length, 5 for "Fire_" and 9 for
// "HeroCard_", so a changed prefix needs those numbers changed too.
constexpr const char* kFirePrefix = "Fire_";
constexpr const char* kHeroCardPrefix = "HeroCard_";
// A hero added here also needs its own case in BuildHeroCard, where a name that is neither
// Inventor nor Wizard gets the samurai portrait.
const char* kHeroes[] = {"Inventor", "Wizard", "Samurai"};

// What one attack looks like: body art and size, and its effect children.
struct Look {
  // LookOf fills the fields by position, so inserting one before the end shifts the meaning of its
  // rows.
  const char* body;
  float size;
  // Null for trail, hit or burst means BuildFire does not create that child at all.
  const char* trail = nullptr;  // "trail_vfx"
  const char* hit = nullptr;    // "hit"
  const char* burst = nullptr;  // "hit_vfx"
  bool bee = false;             // "inv_bee_fx"
  bool body2d = false;          // arcing shots carry a rigid body
  Color tint = Color::white();
};

// A row stops at the last field it needs and the rest keep their defaults. Wiz stone passes null
// for trail and hit to reach burst, then false for bee and true for body2d.
Look LookOf(AttackType t) {
  switch (t) {
    case AttackType::Wizard_MagicBall:
      return {"attacks/magic_ball.svg", 0.34f, "attacks/magic_ball_trail.svg", "attacks/magic_ball_hit.svg"};
    case AttackType::Wizard_WizStone:
      return {"attacks/wiz_stone.svg", 0.42f, nullptr, nullptr, "attacks/wiz_stone_hit.svg", false, true};
    case AttackType::Wizard_Dagger:
      return {"attacks/dagger.svg",       0.36f, "attacks/dagger_trail.svg", nullptr, nullptr, false, false,
              Color(0.75f, 0.8f, 1.0f, 1)};
    case AttackType::Wizard_WindPush:
      return {"attacks/wind.svg", 0.9f, "fx/smoke_puff.svg"};
    case AttackType::Inventor_FireBomb:
      return {"attacks/fire_bomb.svg", 0.42f, nullptr, nullptr, "attacks/fire_bomb_hit.svg", false, true};
    case AttackType::Inventor_Piercing_Cogs:
      return {"attacks/cog.svg", 0.34f, "attacks/cog_trail.svg"};
    case AttackType::Inventor_Dagger:
      return {"attacks/dagger.svg",       0.36f, "attacks/dagger_trail.svg", nullptr, nullptr, false, false,
              Color(1.0f, 0.85f, 0.6f, 1)};
    case AttackType::Inventor_Drone:
      return {"attacks/bee.svg", 0.26f, nullptr, nullptr, nullptr, true};
    case AttackType::Samurai_Hammer:
      return {"attacks/hammer.svg", 0.44f, nullptr, "attacks/hammer_hit.svg"};
    case AttackType::Samurai_Blades:
      return {"attacks/blade.svg", 0.38f, "attacks/blade_trail.svg"};
    case AttackType::Samurai_ArrowRain:
      return {"attacks/arrow.svg", 0.4f, "fx/trail_dot.svg", "attacks/arrow_hit.svg"};
    case AttackType::Samurai_Shiruken_Spinning:
      return {"attacks/shuriken.svg", 0.3f, "attacks/shuriken_trail.svg"};
  }
  // Reached only by a value with no case above; it still gives BuildFire a body sprite to draw.
  return {"attacks/magic_ball.svg", 0.3f};
}

GameObject* Child(GameObject* parent, const char* name, bool active) {
  GameObject* g = CreateTemplate(name, parent->transform());
  g->SetActive(active);
  return g;
}

// Layers in an attack run trail 4, body 5, flash 6, sparks 7, so an impact draws over the shot and
// the trail behind it.
void AddSprite(GameObject* g, const char* sprite, float size, Color tint = Color::white(), int order = 5) {
  auto* sr = g->AddComponent<SpriteRenderer>();
  sr->sprite = sprite;
  sr->size = {size, size};
  sr->color = tint;
  sr->sortingOrder = order;
}

// A trail: a steady stream of fading sprites left behind in world space.
void AddTrail(GameObject* g, const char* sprite, float size) {
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->sprite = sprite;
  ps->main.loop = true;
  ps->main.duration = 1;
  ps->main.startLifetime = {0.25f, 0.4f};
  ps->main.startSpeed = {0.05f, 0.2f};
  ps->main.startSize = {size * 0.5f, size * 0.8f};
  // With bursts cleared only the steady rate emits: 24 a second with lives of 0.25 to 0.4 s keeps
  // about 6 to 10 sprites alive per trail.
  ps->emission.bursts.clear();
  ps->emission.rateOverTime = 24;  // enough to read as a streak; hundreds fly at once
  ps->lifetime.endSizeFactor = 0.2f;
  ps->lifetime.endAlpha = 0;
  ps->sortingOrder = 4;
}

// An impact: a ring of sparks with a flash sprite in its middle. The sparks'
// duration is what an arcing shot waits before its burst deals damage.
void AddBurst(GameObject* g, const char* sprite, float size, float duration) {
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->sprite = "fx/hit_spark.svg";
  ps->main.duration = duration;
  ps->main.startLifetime = {0.2f, 0.45f};
  ps->main.startSpeed = {1.5f, 3.5f};
  // Sparks scale with the flash: a size of 3.0 gives sparks 0.36 to 0.75 wide around a flash 3.0
  // wide.
  ps->main.startSize = {size * 0.12f, size * 0.25f};
  ps->emission.bursts = {ParticleSystem::Burst{0, 14}};
  ps->lifetime.endAlpha = 0;
  ps->lifetime.endSizeFactor = 0.3f;
  ps->sortingOrder = 7;
  AddSprite(CreateTemplate("flash", g->transform()), sprite, size, Color::white(), 6);
}

// Puts the Bullet on the root and the body sprite in a child, then adds one child for each effect
// the look names. The impact children start inactive; the body starts active.
GameObject* BuildFire(AttackType t) {
  Look look = LookOf(t);
  GameObject* root = CreateTemplate(kFirePrefix + std::string(AttackTypeName(t)));
  auto* bullet = root->AddComponent<Bullet>();
  bullet->attackType = t;
  // Only the drone overrides the radius; the other attacks keep Bullet's own default.
  if (t == AttackType::Inventor_Drone) bullet->areaRadius = 0.6f;
  GameObject* body = Child(root, "Bullet", true);
  AddSprite(body, look.body, look.size, look.tint);
  // Balls and arrows switch their trail on as they spawn; the other flights
  // never do, so theirs is authored on.
  bool trailOn = t != AttackType::Wizard_MagicBall && t != AttackType::Samurai_ArrowRain;
  if (look.trail) AddTrail(Child(root, "trail_vfx", trailOn), look.trail, look.size);
  // This impact follows the size of the art, so the hammer's 0.44 gives a flash 0.968 wide. The
  // burst below is 3.0 wide whatever the size of the shot.
  if (look.hit) AddBurst(Child(root, "hit", false), look.hit, look.size * 2.2f, 0.4f);
  if (look.burst) AddBurst(Child(root, "hit_vfx", false), look.burst, 3.0f, 1.0f);
  if (look.bee) AddBurst(Child(root, "inv_bee_fx", false), "attacks/bee_fx.svg", look.size * 2.5f, 0.3f);
  if (look.body2d) {
    // While kinematic, the body is not moved by gravity or forces, and a trigger collider reports
    // overlaps without pushing. The radius is half the drawn width: 0.42 gives 0.21.
    auto* rb = root->AddComponent<Rigidbody2D>();
    rb->SetKinematic(true);
    auto* col = root->AddComponent<CircleCollider2D>();
    col->isTrigger = true;
    col->radius = look.size * 0.5f;
  }
  return root;
}

// The frame takes AddSprite's default order 5 and the portrait 6, so the 0.9 wide face draws on
// top of the 1.2 wide frame.
GameObject* BuildHeroCard(const std::string& hero) {
  GameObject* root = CreateTemplate(kHeroCardPrefix + hero);
  AddSprite(root, "heroes/deck_frame.svg", 1.2f);
  std::string portrait = "heroes/" +
                         std::string(hero == "Inventor" ? "inventor"
                                     : hero == "Wizard" ? "wizard"
                                                        : "samurai") +
                         ".svg";
  GameObject* face = CreateTemplate("portrait", root->transform());
  auto* sr = face->AddComponent<SpriteRenderer>();
  sr->sprite = portrait;
  sr->size = {0.9f, 0.9f};
  sr->sortingOrder = 6;
  return root;
}

// A slot whose object has been destroyed reads as null, and Template then rebuilds into the same
// slot, so the map needs no clearing when an engine goes away.
std::map<std::string, Ref<GameObject>>& Built() {
  static std::map<std::string, Ref<GameObject>> m;
  return m;
}

std::unique_ptr<CardLibrary>& SharedLibrary() {
  static std::unique_ptr<CardLibrary> lib;
  return lib;
}
// Remembers a failed load, so that Cards does not read the files and log the same error on each
// call. ResetCards clears it.
bool gLibraryFailed = false;

}  // namespace

std::string AttackTemplates::FireTemplateName(AttackType type) {
  return kFirePrefix + std::string(AttackTypeName(type));
}

// Decides by name alone and builds nothing, so the loader can use it to check names. "Fire_" must
// be followed by a name ParseAttackType accepts, "HeroCard_" by an exact, case-sensitive entry of
// kHeroes.
bool AttackTemplates::HasTemplate(const std::string& name) {
  if (name.rfind(kFirePrefix, 0) == 0) return ParseAttackType(name.substr(5)).has_value();
  if (name.rfind(kHeroCardPrefix, 0) == 0) {
    std::string hero = name.substr(9);
    for (const char* h : kHeroes)
      if (hero == h) return true;
  }
  return false;
}

GameObject* AttackTemplates::Template(const std::string& name) {
  if (!HasTemplate(name)) return nullptr;
  // The name check comes first so that unknown names leave no empty slots behind. The reference
  // stays valid during the build, since std::map does not move its entries on insertion.
  Ref<GameObject>& slot = Built()[name];
  if (GameObject* g = slot.get()) return g;
  // Dereferencing the parse result relies on HasTemplate having parsed the same text successfully
  // above.
  GameObject* g = name.rfind(kFirePrefix, 0) == 0 ? BuildFire(*ParseAttackType(name.substr(5)))
                                                  : BuildHeroCard(name.substr(9));
  slot = g;
  return g;
}

GameObject* AttackTemplates::FireTemplate(AttackType type) { return Template(FireTemplateName(type)); }

// The returned pointer is owned by SharedLibrary and dangles after ResetCards. Binding runs on
// every call, not just after the load, because the library can outlive the templates it was last
// bound to.
CardLibrary* AttackTemplates::Cards() {
  auto& lib = SharedLibrary();
  if (!lib && !gLibraryFailed) {
    auto fresh = std::make_unique<CardLibrary>();
    std::string error;
    if (fresh->Load(error, &AttackTemplates::HasTemplate)) {
      lib = std::move(fresh);
    } else {
      Log::Error(error);
      gLibraryFailed = true;
    }
  }
  if (lib) {
    // Templates die with the engine; a record keeps its name and rebinds.
    lib->BindTemplates(&AttackTemplates::Template);
  }
  return lib.get();
}

// Makes the next Cards call load from the files again, even after a failure.
void AttackTemplates::ResetCards() {
  SharedLibrary().reset();
  gLibraryFailed = false;
}

void AttackTemplates::RegisterHeroSpriteResources() {
  Assets::Register("Sprites/Hero/Wizard", "sprites/heroes/wizard.svg");
  Assets::Register("Sprites/Hero/inventor", "sprites/heroes/inventor.svg");
  Assets::Register("Sprites/Hero/samurai", "sprites/heroes/samurai.svg");
}

void RegisterAttackContentValidator() {
  ContentCheck::Register("attacks", [](std::vector<ContentFault>& out) {
    // A local library keeps the check from replacing or resetting the one Cards hands out.
    CardLibrary lib;
    std::string error;
    if (!lib.Load(error, &AttackTemplates::HasTemplate)) {
      // error reads "<file>: <member>: <fault>"
      auto a = error.find(": ");
      // The second search starts past the first separator. "f: m: bad" gives file f, member m and
      // fault bad; "f: bad" leaves the member empty; text with no separator is reported whole
      // against data/cards.json.
      auto b = a == std::string::npos ? a : error.find(": ", a + 2);
      if (b == std::string::npos)
        out.push_back({a == std::string::npos ? "data/cards.json" : error.substr(0, a), "",
                       a == std::string::npos ? error : error.substr(a + 2)});
      else
        out.push_back({error.substr(0, a), error.substr(a + 2, b - a - 2), error.substr(b + 2)});
      return;
    }
    // Each attack type needs at least one card that launches it. The range test guards the array
    // index, and several cards may share a type.
    bool covered[kAttackTypeCount] = {};
    for (auto& c : lib.cards) {
      int k = static_cast<int>(c->attackType);
      if (k >= 0 && k < kAttackTypeCount) covered[k] = true;
    }
    for (int k = 0; k < kAttackTypeCount; ++k)
      if (!covered[k])
        out.push_back({"data/cards.json", "cards",
                       "no card launches " + std::string(kAttackTypeNames[static_cast<size_t>(k)])});
  });
}

}  // namespace gk
