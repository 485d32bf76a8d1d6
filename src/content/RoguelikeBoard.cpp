#include "content/RoguelikeBoard.h"

#include <string>

#include "attacks/CardSO.h"
#include "content/Widgets.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roguelike/RoguelikeButton.h"
#include "roguelike/RoguelikeCardFace.h"
#include "roguelike/RoguelikeCardPresenter.h"
#include "roguelike/RoguelikeManager.h"
#include "ui/CaptionFit.h"
#include "ui/UIManager.h"

namespace gk {

namespace {

// Card size on screen: the card sprite at 0.8.
constexpr float kCardW = 240, kCardH = 336;

// The picture shown for a heal, which has no weapon of its own.
CardSO* HealthCard() {
  static CardSO card = [] {
    CardSO c;
    c.name = "HealthUpCard";
    c.cardName = "Health";
    c.artwork = "ui/icon_heal.svg";
    return c;
  }();
  return &card;
}

// Children in this order: the board hands the option's picture to the first
// Image of a slot, so the art window must come before every other Image.
RoguelikeButton* Card(int index, Transform* parent, float x, float y, int pips, Text** captionOut) {
  GameObject* slot = UiRect("Option " + std::to_string(index), parent, x, y, kCardW, kCardH);
  slot->AddComponent<Button>();
  auto* card = slot->AddComponent<RoguelikeButton>();
  Transform* s = slot->transform();

  GameObject* face = UiRect("Face", s, 0, 0, kCardW, kCardH);
  face->AddComponent<RoguelikeCardFace>();
  Picture("Art", s, 24, 24, 192, 176);
  card->buttonImage = Picture("Icon", s, 168, 8, 64, 64);

  GameObject* captionObj = UiRect("Caption", s, 19, 213, 202, 59);
  auto* caption = captionObj->AddComponent<Text>();
  caption->fontSize = 30;
  caption->bold = true;
  caption->raycastTarget = false;
  caption->maxLines = 1;
  auto* fit = captionObj->AddComponent<CaptionFit>();
  fit->baseSize = caption->fontSize;
  fit->floor = 20;
  card->nameText = caption;
  *captionOut = caption;

  const float pip = 26, gap = 4;
  const float row = pips * pip + (pips - 1) * gap;
  for (int k = 0; k < pips; ++k) {
    const float px = (kCardW - row) / 2 + k * (pip + gap);
    Picture("PipOff " + std::to_string(k), s, px, 286, pip, pip, "ui/pip_off.svg");
    card->selectedRoguelikes.push_back(
        Picture("Pip " + std::to_string(k), s, px, 286, pip, pip, "ui/pip_on.svg"));
  }
  return card;
}

}  // namespace

void BuildRoguelikeBoard(GameObject* board, Transform* hud, UIManager* ui, RoguelikeManager* roguelike,
                         RoguelikeBoardLayout layout) {
  if (!board || !ui || !roguelike) return;

  // Cards in one row inside the board's panel, under its title.
  const float gap = 20;
  const float rowW = layout.slots * kCardW + (layout.slots - 1) * gap;
  GameObject* cards = UiRect("Options", board->transform(), 540 - rowW / 2, 880, rowW, kCardH);
  // Three cards fill the board's width at phone size.
  if (layout.slots <= 3) cards->transform()->SetLocalScale({1.2f, 1.2f, 1});
  ui->offeredroguelikes.clear();
  ui->offeredCardSlotTxt.clear();
  for (int i = 0; i < layout.slots; ++i) {
    Text* caption = nullptr;
    ui->offeredroguelikes.push_back(
        Card(i, cards->transform(), i * (kCardW + gap), 0, layout.pips, &caption));
    ui->offeredCardSlotTxt.push_back(caption);
  }
  ui->emptyOfferedSprite = "ui/star.svg";

  // Picks stay listed under the top bar for the rest of the battle.
  roguelike->SelectedSprites.clear();
  if (hud) {
    GameObject* row = UiRect("PickedUpgrades", hud, 30, 150, layout.icons * 84.0f, 72);
    for (int k = 0; k < layout.icons; ++k) {
      Image* icon = Picture("Pick " + std::to_string(k), row->transform(), k * 84.0f, 0, 72, 72);
      icon->color = Color(1, 1, 1, 0);  // shows once a pick fills it
      roguelike->SelectedSprites.push_back(icon);
    }
  }

  auto* presenter = ui->gameObject()->AddComponent<RoguelikeCardPresenter>();
  presenter->uiManager = ui;
  presenter->roguelikeManager = roguelike;
  roguelike->cardPresenter = presenter;
  roguelike->healthUpCard = HealthCard();
}

}  // namespace gk
