/*
 * Builds the hero portraits with their firing card decks, and the row of buttons for picking a
 * hero. For each hero, BuildHeroLineup places a portrait slot in the HUD and a deck in the
 * battlefield at the matching world position, links the two, and registers the deck with the
 * GameManager and the cards with the RoguelikeManager. BuildHeroPick fills a board with three
 * choices and leaves their handling to HeroPicker. Hero names are the keys that join these parts,
 * so they must be spelled alike throughout.
 */
#include "content/HeroLineup.h"

#include <memory>
#include <string>

#include "attacks/CardData.h"
#include "attacks/CardDeckAnimator.h"
#include "attacks/CardSlot.h"
#include "attacks/HeroSlotLink.h"
#include "attacks/HeroSpriteUpdater.h"
#include "battle/GameManager.h"
#include "content/AttackTemplates.h"
#include "content/Widgets.h"
#include "platform/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roguelike/HeroPicker.h"
#include "roguelike/RoguelikeManager.h"

namespace gk {

namespace {

struct HeroSpot {
  const char* name;
  CardDeckAnimator::DeckType type;
  // Portrait centre, reference pixels from the top: the portrait updater tells
  // the heroes apart by these heights, and only one hero shows at a time.
  float portraitY;
};
constexpr HeroSpot kHeroes[] = {{"Inventor", CardDeckAnimator::DeckType::Inventor, 322},
                                {"Wizard", CardDeckAnimator::DeckType::Wizard, 355},
                                {"Samurai", CardDeckAnimator::DeckType::Samurai, 340}};

constexpr float kPortrait = 110;
constexpr float kSlotX = 16;
// The battle camera: orthographic size 5 around (0, 1), 192 reference pixels a unit.
constexpr float kPixelsPerUnit = 192, kViewLeft = -2.8125f, kViewTop = 6;

// Turns over in 0.3 s: shrinks to its edge, then opens on the other side.
std::shared_ptr<AnimatorController> FlipController() {
  // Built once and shared by all decks; a change to it affects every card.
  static std::shared_ptr<AnimatorController> c = [] {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = "CardFlip";
    ctl->AddState("Idle", 1, true);
    // The empty path means the animated object itself. Its width goes from 1 to 0 in the first
    // 0.12 s and back to 1 over the remaining 0.18 s.
    ctl->AddState("Flip", 0.3f).AddTrack("", AnimProperty::ScaleX, {{0, 1}, {0.12f, 0}, {0.3f, 1}}).smooth =
        true;
    // Leaves Flip when the clip has run out, so nobody has to trigger the way back.
    ctl->AddTransition("Flip", "Idle").hasExitTime = true;
    return ctl;
  }();
  return c;
}

}  // namespace

// Without a GameManager nothing is built. Without a HUD the decks are still made, but with no
// portraits and no slot links. A hero missing from the card library gets a deck whose cards are
// not set here.
void BuildHeroLineup(Transform* hud, GameManager* gm, RoguelikeManager* rm) {
  if (!gm) return;
  CardLibrary* lib = AttackTemplates::Cards();
  // One card-back material per hero deck.
  auto inv = std::make_shared<Material>(), wiz = std::make_shared<Material>(),
       sam = std::make_shared<Material>();
  GameObject* decks = CreateGameObject("Decks");
  GameObject* lineup = hud ? UiRect("HeroLineup", hud, 0, 0, 1080, 1920) : nullptr;
  for (const HeroSpot& spot : kHeroes) {
    const std::string hero = spot.name;
    HeroSO* record = lib ? lib->FindHero(hero) : nullptr;

    GameObject* slot = nullptr;
    if (lineup) {
      // portraitY is the centre while UiRect wants the top edge: for the Inventor 322 - 55 = 267.
      const float top = spot.portraitY - kPortrait / 2;
      slot = UiRect("HeroSlot " + hero, lineup->transform(), kSlotX, top, 260, kPortrait + 44);
      auto* cardSlot = slot->AddComponent<CardSlot>();
      cardSlot->heroName = hero;
      Image* ring = Picture("Ring", slot->transform(), 0, 0, kPortrait, kPortrait, "ui/circle.svg");
      ring->color = palette::Focus;
      Picture("Character", slot->transform(), 8, 8, kPortrait - 16, kPortrait - 16);
      // Starting at -20 and 40 wider than the portrait, the name stays centred under it and has
      // room for longer names.
      Outlined(Label("Name", slot->transform(), -20, kPortrait - 4, kPortrait + 40, 44, hero, 28));
    }

    // The deck card beside the portrait, in the battlefield, so its shots
    // leave from where the player sees the card turn.
    const float cardX = kSlotX + kPortrait + 70, cardY = spot.portraitY;
    GameObject* frame = CreateGameObject(hero + "DeckFrame", decks->transform());
    // Converts reference pixels to world units. cardX is 16 + 110 + 70 = 196, so x is -2.8125 +
    // 196 / 192, about -1.79; for the Inventor y is 6 - 322 / 192, about 4.32. A change to the
    // battle camera must be matched in the view constants.
    frame->transform()->SetPosition(
        {kViewLeft + cardX / kPixelsPerUnit, kViewTop - cardY / kPixelsPerUnit, 0.5f});
    GameObject* deckObj = CreateGameObject(hero + "Deck", frame->transform());
    // Inactive while the parts and fields are set, so the deck animator wakes complete.
    deckObj->SetActive(false);
    GameObject* anim = CreateGameObject("card_anim", deckObj->transform());
    // The face and the frame are both children of this object, so the flip squeezes them together.
    anim->AddComponent<Animator>()->SetController(FlipController());
    // The card frame's see-through window is its upper two thirds.
    GameObject* face = CreateGameObject("Card_face", anim->transform());
    face->transform()->SetLocalPosition({0, 0.07f, 0});
    auto* faceSr = face->AddComponent<SpriteRenderer>();
    faceSr->sprite = "heroes/card_back.svg";
    faceSr->size = {0.43f, 0.43f};
    // One below the frame's 9, so the face shows through the frame's window.
    faceSr->sortingOrder = 8;
    auto* frameSr = CreateGameObject("Frame", anim->transform())->AddComponent<SpriteRenderer>();
    frameSr->sprite = "heroes/deck_frame.svg";
    frameSr->size = {0.5f, 0.643f};
    frameSr->sortingOrder = 9;

    auto* deck = deckObj->AddComponent<CardDeckAnimator>();
    deck->deckType = spot.type;
    // Every deck gets all three materials, and the same three instances serve all decks.
    deck->InvCardBackMat = inv;
    deck->WizCardBackMat = wiz;
    deck->SamCardBackMat = sam;
    deck->defaultBackSprite = "heroes/card_back.svg";
    deck->revertMaterialAfterFire = true;
    deck->revertDelay = 0.7f;
    deck->fireInterval = 2.5f;
    if (record) deck->cards = record->heroCards;
    deckObj->SetActive(true);
    if (slot) frame->AddComponent<HeroSlotLink>()->slot = slot;
    gm->cardDeckAnimators.push_back(deck);

    if (rm && record) {
      // The comma joins two assignments under one condition, so the record and its cards are set
      // together. A hero added to kHeroes needs its own line here.
      if (hero == "Inventor") rm->inventorSO = record, rm->inventorCards = record->heroCards;
      if (hero == "Wizard") rm->wizardSO = record, rm->wizardCards = record->heroCards;
      if (hero == "Samurai") rm->samuraiSO = record, rm->samuraiCards = record->heroCards;
    }
  }
  // Added after the loop, once the slots already exist under the lineup.
  if (lineup) lineup->AddComponent<HeroSpriteUpdater>();
}

void BuildHeroPick(GameObject* board, RoguelikeManager* rm) {
  if (!board || !rm) return;
  GameObject* holder = UiRect("HeroPick", board->transform(), 90, 240, 900, 300);
  GameObject* row = Stretch("Row", holder->transform());
  auto* backing = row->AddComponent<Image>();
  backing->sprite = "ui/panel.svg";
  backing->raycastTarget = false;
  // Sits on the holder, not on the row, so hiding the row does not deactivate the picker itself.
  auto* picker = holder->AddComponent<HeroPicker>();
  picker->roguelikeManager = rm;
  picker->row = row;
  picker->ringColor = palette::Focus;
  picker->chosenRingColor = palette::Gold;
  picker->title = Outlined(Label("Title", row->transform(), 40, 18, 820, 56, "", 38, palette::Gold));
  // Centres three buttons in the 900-wide row: 3 * 240 + 2 * 30 = 780 leaves 60 at each side, so
  // they start at x 60, 330 and 600.
  const float w = 240, gap = 30, x0 = (900 - (3 * w + 2 * gap)) / 2;
  const char* order[] = {"Inventor", "Wizard", "Samurai"};
  // Matched to the names above by index; keep both lists in the same order.
  const char* portraits[] = {"heroes/inventor.svg", "heroes/wizard.svg", "heroes/samurai.svg"};
  for (int i = 0; i < 3; ++i) {
    GameObject* b = UiRect(std::string("Hero ") + order[i], row->transform(), x0 + i * (w + gap), 80, w, 200);
    auto* hit = b->AddComponent<Image>();
    hit->color = Color(0, 0, 0, 0);  // the button's hit area
    auto* button = b->AddComponent<Button>();
    Image* ring = Picture("Ring", b->transform(), (w - 150) / 2, 0, 150, 150, "ui/circle.svg");
    // 130 wide inside the 150-wide ring and 10 lower, which leaves an even rim of 10 for the ring
    // colour to show.
    Image* portrait = Picture("Portrait", b->transform(), (w - 130) / 2, 10, 130, 130, portraits[i]);
    Outlined(Label("Name", b->transform(), 0, 150, w, 46, order[i], 32));
    picker->choices.push_back({order[i], button, portrait, ring});
  }
}

}  // namespace gk
