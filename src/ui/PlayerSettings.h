#pragma once
// The player's comfort settings: read from the stored settings and applied to
// the engine (volumes, mute, text size, flashes, game speed). The settings
// board changes them live; they are flushed when it closes.
#include <string>

namespace gk {

struct PlayerSettings {
  float master = 1, music = 0.7f, effects = 1;
  bool mute = false;
  float textSize = 1;
  bool reduceFlashes = false;
  bool fullscreen = false;
  int speed = 1;

  // Stored values, each clamped to its range (a hand-edited store cannot
  // set a volume of 7 or a speed of 0).
  static PlayerSettings Load();
  // Writes every value to the store (no flush).
  void Store() const;
  // Hands every value to the engine.
  void Apply() const;

  // Load and apply, and from now on start each scene's music as it loads.
  static void Install();
  // Stops starting music and setting the speed on scene loads (a program run
  // in a test process ends while others go on).
  static void Uninstall();
  // The music loop a scene plays; empty for none.
  static std::string MusicFor(const std::string& sceneName);
  static bool IsBattle(const std::string& sceneName);
};

}  // namespace gk
