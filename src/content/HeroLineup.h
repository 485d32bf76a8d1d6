#pragma once
// The heroes in the battle scene: their place in the line-up under the top
// bar (portrait slot and deck card), and the hero pick on the roguelike board.
#include "platform/Object.h"

namespace gk {

class GameManager;
class RoguelikeManager;

// One deck per hero, in the coordinator's order (Inventor, Wizard, Samurai),
// each inside its frame, hidden until the hero is picked. The slots go on the
// HUD canvas; the decks stand in the battlefield beside them.
void BuildHeroLineup(Transform* hud, GameManager* gm, RoguelikeManager* rm);
// The three heroes above the board's panel.
void BuildHeroPick(GameObject* board, RoguelikeManager* rm);

}  // namespace gk
