#pragma once
// The comfort screens: the settings board (lobby and battle) and the
// battle's pause layer (pause and speed buttons, pause board, settings board).
#include "platform/Object.h"

namespace gk {

class Button;
class GameManager;
class PauseMenu;
class SettingsPanel;
class UIManager;

// A hidden "SettingsBoard" filling `parent`, with its panel component on it.
// The board and everything under it run while the game is held.
SettingsPanel* BuildSettingsBoard(Transform* parent);

// A round gear button at (x, y) (reference pixels from the parent's top-left)
// that opens `panel`.
Button* BuildSettingsGear(Transform* parent, float x, float y, SettingsPanel* panel);

// The battle's pause layer: its own canvas above the HUD's boards.
PauseMenu* BuildPauseLayer(GameManager* gameManager, UIManager* uiManager);

}  // namespace gk
