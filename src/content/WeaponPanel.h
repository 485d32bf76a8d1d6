#pragma once
// The weapon phase's screen: a camera canvas (so board cells and battle
// weapons share world units) holding the sliding panel with the power text,
// the board, the spawn row and the Buy, Reroll, Shuffle and Fight buttons;
// plus the templates of pieces, cell images, cells and battle weapons.
namespace gk {

class Camera;
class InventoryManager;
class TetrisWeaponManager;
class Transform;
struct WeaponCatalogue;

// Builds the panel and wires the two managers (and a battle weapon spawner
// added beside them). Call while the managers' object is still inactive. A
// missing catalogue leaves the board without pieces or battle weapons.
// Returns the panel's fortress wall, where the scene shows the fortress health.
Transform* BuildWeaponPanel(Camera* cam, InventoryManager* inventory, TetrisWeaponManager* tetris,
                            WeaponCatalogue* catalogue);
// Same, with the process-wide catalogue.
Transform* BuildWeaponPanel(Camera* cam, InventoryManager* inventory, TetrisWeaponManager* tetris);

}  // namespace gk
