/*
 * Checks that card and hero records load from JSON as expected, and that a deck turns its cards
 * into timed shots. The first tests run shipped and inline records through CardLibrary. The
 * DeckAnimator fixture then links a weapon, a proxy image and a deck with one card and steps the
 * fixed clock: the timer grows, its share of the interval is shown as the proxy's fill, and a full
 * interval fires. The step length and the weapon-phase flag are global, so a test that changes
 * them must see them restored.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "attacks/CardData.h"
#include "attacks/CardDeckAnimator.h"
#include "attacks/CardSlot.h"
#include "attacks/HeroSpriteUpdater.h"
#include "battle/LevelData.h"
#include "data/ContentCheck.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/anim/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "tests/attacks/AttackFixture.h"
#include "tests/platform/ScopedContentDir.h"
#include "weapongrid/StaticWeapon.h"

namespace gk::test {
namespace {

using json = nlohmann::json;

// Each value below kAttackTypeCount needs a shipped card, so adding an attack type without a
// record fails here. A failed load stops the test, as the lookups after it would have nothing to
// search.
TEST(CardData, ShippedRecordsCoverEveryAttackAndHero) {
  ScopedContentDir shipped(GRIDKEEP_SOURCE_DIR "/content");
  CardLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load(error, &AttackTemplates::HasTemplate)) << error;
  for (int k = 0; k < kAttackTypeCount; ++k) {
    auto t = static_cast<AttackType>(k);
    auto it = std::find_if(lib.cards.begin(), lib.cards.end(), [&](auto& c) { return c->attackType == t; });
    ASSERT_NE(it, lib.cards.end()) << AttackTypeName(t);
    EXPECT_EQ((*it)->sessionLevel, 1);
    EXPECT_EQ((*it)->baseDmg, (*it)->defaultBaseDmg);
  }
  for (const char* hero : {"Inventor", "Wizard", "Samurai"}) {
    HeroSO* h = lib.FindHero(hero);
    ASSERT_NE(h, nullptr) << hero;
    EXPECT_EQ(h->heroCards.size(), 4u);
    // rfind with position 0 can match only at the very start, which makes this a prefix test: for
    // Wizard, "WizardDagger" gives 0 and "DaggerWizard" gives npos.
    for (CardSO* c : h->heroCards) EXPECT_EQ(c->name.rfind(hero, 0), 0u) << c->name;
  }
}

TEST(CardData, CardLoadsWithDefaultsAndRuntimeResets) {
  CardLibrary lib;
  // No template check is passed here, so the made-up fireObject "x" is accepted.
  lib.ParseCards(json::parse(R"({"cards":[{"name":"c","attackType":"Samurai_Blades","fireObject":"x",
                                 "defaultBaseDmg":0}]})"),
                 "cards.json");
  CardSO& c = *lib.cards[0];
  EXPECT_EQ(c.baseDmg, 0);
  EXPECT_EQ(c.sessionLevel, 1);
  EXPECT_EQ(c.attackType, AttackType::Samurai_Blades);
  c.IncrementSessionLevel();
  c.baseDmg = 40;
  EXPECT_EQ(c.sessionLevel, 2);
  c.ResetRuntime();
  EXPECT_EQ(c.sessionLevel, 1);
  EXPECT_EQ(c.baseDmg, 0);
}

// Each row pairs one fault with its exact message: file, member path with array index, fault. A
// numeric attackType such as 2 is accepted, which lets those rows reach the fireObject and
// defaultBaseDmg checks. A duplicate hero is reported at the second entry, heroes[1].
TEST(CardData, MalformedRecordsNameFileMemberAndFault) {
  struct Case {
    const char* cards;
    const char* heroes;
    const char* expected;
  } cases[] = {
      {R"({"cards":[{"name":"a","fireObject":"Fire_Wizard_Dagger"}]})", nullptr,
       "cards.json: cards[0].attackType: missing"},
      {R"({"cards":[{"name":"a","attackType":"Wizard_Laser","fireObject":"Fire_Wizard_Dagger"}]})", nullptr,
       "cards.json: cards[0].attackType: unknown attack type \"Wizard_Laser\""},
      {R"({"cards":[{"name":"a","attackType":2,"fireObject":"Nope"}]})", nullptr,
       "cards.json: cards[0].fireObject: unknown template \"Nope\""},
      {R"({"cards":[{"name":"a","attackType":2,"fireObject":"Fire_Wizard_Dagger","defaultBaseDmg":1.5}]})",
       nullptr, "cards.json: cards[0].defaultBaseDmg: expected an integer"},
      {R"({"cards":{}})", nullptr, "cards.json: cards: expected an array"},
      {R"({"cards":[]})", R"({"heroes":[{"name":"Wizard","heroCards":["Ghost"]}]})",
       "heroes.json: heroes[0].heroCards[0]: unknown card \"Ghost\""},
      {R"({"cards":[]})", R"({"heroes":[{"name":"Wizard"},{"name":"Wizard"}]})",
       "heroes.json: heroes[1].name: duplicate hero \"Wizard\""},
  };
  for (const Case& c : cases) {
    CardLibrary lib;
    try {
      lib.ParseCards(json::parse(c.cards), "cards.json", &AttackTemplates::HasTemplate);
      if (c.heroes) lib.ParseHeroes(json::parse(c.heroes), "heroes.json", &AttackTemplates::HasTemplate);
      // Reached only when nothing was thrown. An exception other than ContentError would leave the
      // loop, and the remaining rows would not run.
      ADD_FAILURE() << "accepted: " << c.cards;
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(CardData, ContentValidatorReportsACleanTree) {
  ScopedContentDir shipped(GRIDKEEP_SOURCE_DIR "/content");
  RegisterAttackContentValidator();
  std::vector<ContentFault> faults = ContentCheck::RunAll();
  for (auto& f : faults) EXPECT_EQ(f.file.find("cards"), std::string::npos) << f.member << ": " << f.message;
}

// ------------------------------------------------------------------ deck

class DeckAnimator : public AttackTest {
 protected:
  void SetUp() override {
    AttackTest::SetUp();
    Time::fixedDeltaTime = 0.5f;
    // A kind past the last launches nothing and only drifts, so every shot
    // stays on the field and can be counted.
    card = Card(AttackType::Samurai_Blades);
    card.attackType = static_cast<AttackType>(12);
    GameObject* w = CreateGameObject("Weapon");
    weapon = w->AddComponent<StaticWeapon>();
    weapon->isActive = true;
    GameObject* proxy = CreateGameObject("Proxy");
    fill = proxy->AddComponent<Image>();
    weapon->dragProxy = fill;
    // Authored like a template: the deck picks its card when it is enabled.
    GameObject* d = CreateGameObject("Deck", w->transform());
    d->SetActive(false);
    deck = d->AddComponent<CardDeckAnimator>();
    deck->cards = {&card};
    deck->staticWeapon = weapon;
    // Count 1, damage 5, interval 2 s: at the 0.5 s fixed step a shot takes four steps, which the
    // tests below rely on.
    deck->GetNewSetting(1, 5, 2);
    d->SetActive(true);
    Enemy({0, 2, 0});
    Frames(1, 0);  // components start before their first fixed step
  }
  void TearDown() override {
    Time::fixedDeltaTime = 0.02f;
    AttackTest::TearDown();
  }
  int Shots() { return static_cast<int>(Bullets().size()); }
  CardSO card;
  StaticWeapon* weapon = nullptr;
  Image* fill = nullptr;
  CardDeckAnimator* deck = nullptr;
};

TEST_F(DeckAnimator, ReportsProgressAndFiresOnTheFullInterval) {
  // Timer over interval after each step: 0.5 / 2 = 0.25, up to 2 / 2 = 1. The fourth step reports
  // a full bar and fires; the fifth starts again at 0.25.
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.25f};
  for (int step = 0; step < 5; ++step) {
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount, expected[step]) << "step " << step + 1;
    EXPECT_EQ(Shots(), step >= 3 ? 1 : 0) << "step " << step + 1;
  }
}

// Time spent inactive is not banked: four steps would fill the interval, yet the timer stays at 0
// and the first step after reactivation reports only 0.25.
TEST_F(DeckAnimator, InactiveWeaponLosesTheInterval) {
  weapon->isActive = false;
  Frames(4, 0.5f);
  EXPECT_EQ(Shots(), 0);
  EXPECT_FLOAT_EQ(deck->timer, 0);
  weapon->isActive = true;
  Frames(1, 0.5f);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
}

TEST_F(DeckAnimator, HoldsDuringTheWeaponPhaseAndWhenPaused) {
  // A marker value: 0.5 s steps of a 2 s interval give only quarters, so a report made during the
  // hold would visibly replace 0.9.
  fill->fillAmount = 0.9f;
  TetrisWeaponManager::isTetrisScene = true;
  Frames(6, 0.5f);
  EXPECT_FLOAT_EQ(deck->timer, 0);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.9f);  // not reported either
  TetrisWeaponManager::isTetrisScene = false;
  deck->PauseFiring();
  Frames(6, 0.5f);
  EXPECT_FLOAT_EQ(deck->timer, 0);
  deck->ResumeFiring();
  Frames(1, 0.5f);
  EXPECT_FLOAT_EQ(deck->timer, 0.5f);
}

TEST_F(DeckAnimator, NewSettingTakesCountDamageInterval) {
  deck->GetNewSetting(3, 12.5f, 1.5f);
  EXPECT_EQ(deck->count, 3);
  EXPECT_FLOAT_EQ(deck->damage, 12.5f);
  EXPECT_FLOAT_EQ(deck->fireInterval, 1.5f);
}

// A deck without a weapon is a hero's and fires on its own (HeroDeckTest); without cards nothing fires.
TEST_F(DeckAnimator, DeckWithoutCardsNeverFires) {
  GameObject* g = CreateGameObject("Loose");
  auto* loose = g->AddComponent<CardDeckAnimator>();  // no weapon, no cards
  EXPECT_EQ(loose->currentCycleCard(), nullptr);
  // The deck picks its card when enabled, so it is switched off and on after its list is emptied.
  // The 4 s that follow would otherwise bring two shots.
  deck->cards.clear();
  g->SetActive(false);
  g->SetActive(true);
  deck->gameObject()->SetActive(false);
  deck->gameObject()->SetActive(true);
  Frames(8, 0.5f);
  EXPECT_EQ(Shots(), 0);
}

TEST_F(DeckAnimator, PutsTheDeckBackOnTheCardFaceAndRevertsOnlyTheLastShot) {
  // Binary fractions, so the timer reaches each interval on the step it should.
  constexpr float kStep = 0.03125f;
  Time::fixedDeltaTime = kStep;
  auto wiz = std::make_shared<Material>();
  auto other = std::make_shared<Material>();
  GameObject* host = CreateGameObject("Weapon2");
  auto* w2 = host->AddComponent<StaticWeapon>();
  w2->isActive = true;
  GameObject* d = CreateGameObject("Deck2", host->transform());
  d->SetActive(false);
  GameObject* anim = CreateGameObject("card_anim", d->transform());
  // Speed 3, the other material and the property block are starting values that enabling the deck
  // must replace, so the checks below cannot pass by default.
  anim->AddComponent<Animator>()->speed = 3;
  GameObject* face = CreateGameObject("Card_face", CreateGameObject("rig", anim->transform())->transform());
  auto* faceRenderer = face->AddComponent<SpriteRenderer>();
  faceRenderer->SetSharedMaterial(other);
  MaterialPropertyBlock block;
  block.SetFloat("_x", 1);
  faceRenderer->SetPropertyBlock(block);
  auto* deck2 = d->AddComponent<CardDeckAnimator>();
  deck2->deckType = CardDeckAnimator::DeckType::Wizard;
  deck2->WizCardBackMat = wiz;
  deck2->defaultBackSprite = "heroes/card_frame.svg";
  deck2->revertMaterialAfterFire = true;
  deck2->cards = {&card};
  deck2->staticWeapon = w2;
  deck2->GetNewSetting(1, 1, 0.125f);
  d->SetActive(true);
  Frames(1, 0);  // started, so its first fixed step comes with the next frame

  EXPECT_EQ(faceRenderer->sharedMaterial(), wiz);
  EXPECT_FALSE(faceRenderer->HasPropertyBlock());
  EXPECT_EQ(wiz->GetTexture("_BaseMap"), "heroes/card_frame.svg");
  EXPECT_EQ(wiz->GetVector("_BaseMap_ST"), Vec4(1, 1, 0, 0));
  EXPECT_FLOAT_EQ(deck2->cardAnim->speed, 1);

  // Shots at 0.125 s and 0.25 s; the first re-application (due 0.375 s) must not run.
  auto clear = [&] { wiz->SetTexture("_BaseMap", ""); };
  // Four steps of 0.03125 s bring the first shot at 0.125 s, the next four the second at 0.25 s.
  // Each shot schedules a re-application 0.25 s later, due at 0.375 s and 0.5 s, and the second
  // shot cancels the first one's.
  Frames(4, kStep);
  clear();
  Frames(4, kStep);
  deck2->PauseFiring();
  // Overwritten after the last shot, so finding the card frame here later proves that a
  // re-application ran. Pausing stops new shots but leaves the pending re-application in place.
  clear();
  Frames(6, kStep);  // 0.4375 s
  EXPECT_EQ(wiz->GetTexture("_BaseMap"), "");
  Frames(4, kStep);  // 0.5625 s
  EXPECT_EQ(wiz->GetTexture("_BaseMap"), "heroes/card_frame.svg");
}

TEST_F(DeckAnimator, VerboseDeckLogsItsPoolAndShots) {
  Log::Capture log;
  deck->verboseLogs = true;
  CardSO* none = nullptr;
  // The null entry is left out of the pool, so the log says Pool=1 for a list of two.
  deck->cards = {&card, none};
  // The capture is already in place, so what the deck logs on being enabled is recorded. This deck
  // has no Card_face below it, hence the expected warning.
  deck->gameObject()->SetActive(false);
  deck->gameObject()->SetActive(true);
  Frames(4, 0.5f);
  EXPECT_TRUE(log.Contains("[CardDeckAnimator] Pool=1"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[CardDeckAnimator] 'Card_face' renderer not found."));
  EXPECT_TRUE(log.Contains("[CardDeckAnimator] Fired: Samurai_Blades"));
}

// ------------------------------------------------------- slots, portraits

TEST_F(AttackTest, CardSlotHidesWithoutHero) {
  // Adding the component to an active object wakes the slot at once, before it has a hero name, so
  // it hides without a frame passing. The second slot is named on its template, so the copy wakes
  // with a hero and stays active.
  GameObject* empty = CreateGameObject("Empty");
  empty->AddComponent<CardSlot>();
  EXPECT_FALSE(empty->activeSelf());
  GameObject* tmpl = CreateTemplate("Slot");
  tmpl->AddComponent<CardSlot>()->heroName = "Wizard";
  EXPECT_TRUE(Instantiate(tmpl, Vec3{})->activeSelf());
}

// The y position selects the sprite: 1570 gives the Wizard's, 1571 and 1590 the Samurai's, 1591
// the Inventor's. The lower-case name at 1600 lies in the Inventor's range but is passed over,
// because the name match is case-sensitive.
TEST_F(AttackTest, CardHeroSpritesFollowTheImageHeight) {
  struct Case {
    const char* name;
    float y;
    const char* sprite;
  } cases[] = {{"Character", 1570, "W"}, {"Character", 1571, "S"}, {"Character", 1590, "S"},
               {"Character", 1591, "I"}, {"Character", 1560, ""},  {"character", 1600, ""}};
  std::vector<Image*> images;
  for (const Case& c : cases) {
    GameObject* g = CreateGameObject(c.name);
    g->transform()->SetPosition({0, c.y, 0});
    images.push_back(g->AddComponent<Image>());
  }
  images[0]->gameObject()->SetActive(false);  // inactive images are updated too
  auto* u = CreateGameObject("Updater")->AddComponent<HeroSpriteUpdater>();
  u->samuraiSprite = "S";
  u->wizardSprite = "W";
  u->inventorSprite = "I";
  Log::Capture log;
  u->UpdateHeroSprites();
  for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(images[i]->sprite, cases[i].sprite) << cases[i].y;
  EXPECT_TRUE(log.Contains("Updated Wizard character sprite"));
  EXPECT_TRUE(log.Contains("Updated Inventor character sprite"));
}

}  // namespace
}  // namespace gk::test
