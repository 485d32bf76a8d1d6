#pragma once
// The battle scene "Game": camera, battlefield, fortress, enemy zone, HUD,
// the win, lose and roguelike boards, and the battle's coordinators.
namespace gk {

struct BattleContent;
class Scene;

// Builds the battle from the given content (which must outlive the scene).
void BuildBattleScene(BattleContent& content);
// The registered builder: the process-wide content from the content dir.
void BuildGameScene(Scene& scene);

}  // namespace gk
