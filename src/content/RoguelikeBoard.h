#pragma once
// The roguelike board's cards and the row of picked-upgrade icons, wired to
// the battle's UI manager and roguelike manager.
namespace gk {

class GameObject;
class RoguelikeManager;
class Transform;
class UIManager;

struct RoguelikeBoardLayout {
  int slots = 3;
  int icons = 6;  // one per pick a battle can make
  int pips = 5;
};

// `board` is the panel object the UI manager opens and closes; the icon row
// goes under `hud` so it stays on screen after the board closes.
void BuildRoguelikeBoard(GameObject* board, Transform* hud, UIManager* ui, RoguelikeManager* roguelike,
                         RoguelikeBoardLayout layout = {});

}  // namespace gk
