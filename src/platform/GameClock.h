#pragma once
// Who holds the game still, and how fast it runs. Nothing else writes
// Time::timeScale or pauses the game's sounds.
//
// Two kinds of hold live here side by side and never touch each other:
// - The game's rules set the time scale (0 while a reward phase, a win or a
//   loss is on screen, 1 otherwise) and pause its sounds. Their pause nests:
//   only the first pause and the matching last resume act.
// - The player (the pause menu, the window losing focus) freezes the whole
//   game world: neither game clock advances, the frame count stands, and no
//   update, tween or routine of the game runs, except on objects marked
//   runsWhilePaused (the pause and settings boards). Released, the world goes
//   on from exactly where it stood; the rules never see the hold.
// The speed factor multiplies the scaled clock after the time scale, so a
// time scale of 0 stays 0. It survives scene loads; everything else here is
// reset by one (a new scene starts running: time scale 1, sounds on, no hold).
#include <map>
#include <string>

#include "platform/Hook.h"

namespace gk {

class GameObject;

class GameClock {
 public:
  // --- the rules' pause
  // Depth + 1; the first pause sets time scale 0 and pauses the sounds.
  // Returns whether it was the first.
  static bool PushRulePause();
  // Depth - 1 (never below 0); when the depth before was 1 or 0: time scale 1
  // and sounds on. Returns whether it acted.
  static bool PopRulePause();
  static int rulePauseDepth() { return _ruleDepth; }
  // Stops time and sounds without counting (a win or a loss on screen).
  static void StopTime();
  // Runs time and sounds again without counting (leaving a finished battle).
  static void RunTime();
  static void SetTimeScale(float scale);

  // --- the player's hold, by reason ("menu", "focus"); holds of one reason count
  static void Hold(const std::string& reason);
  static void Release(const std::string& reason);
  static bool frozen() { return !_holds.empty(); }
  static bool held(const std::string& reason) { return _holds.count(reason) > 0; }

  // --- the game speed (1 or 2 in the game; any value > 0 works)
  static void SetSpeed(float speed);
  static float speed() { return _speed; }

  // Whether g or one of its parents runs while the world is frozen.
  static bool RunsWhilePaused(const GameObject* g);

  // Called by the engine before a new scene is built.
  static void OnSceneLoad();
  // Engine init and tests: everything back to its default, speed 1.
  static void Reset();

  // Fired after a change of the player's hold or of the speed (traces show them).
  static inline Hook<bool /*frozen*/, const std::string& /*reason*/> onHoldChanged;
  static inline Hook<float> onSpeedChanged;

 private:
  static inline int _ruleDepth = 0;
  static inline std::map<std::string, int> _holds;
  static inline float _speed = 1;
};

}  // namespace gk
