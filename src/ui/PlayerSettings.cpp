/*
 * Carries the comfort settings between the stored keys and the engine. Load builds a checked copy,
 * Apply hands it to audio, text, screen and clock, and Store writes it back. Install applies once
 * and then subscribes to scene loads, which choose the music and the speed from the scene's name.
 * Fullscreen is only loaded and stored here; SettingsPanel asks the window for it.
 */
#include "ui/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "battle/StoredKeys.h"
#include "data/SceneTable.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameClock.h"
#include "platform/ui/Text.h"

namespace gk {

namespace {
// The finite test comes first because std::clamp lets NaN through. NaN and infinity give `def`,
// while a finite 7 in the range 0 to 1 gives 1.
float Clamp(float v, float lo, float hi, float def) { return std::isfinite(v) ? std::clamp(v, lo, hi) : def; }
}  // namespace

PlayerSettings PlayerSettings::Load() {
  PlayerSettings p;
  p.master = Clamp(keys::MasterVolume.Get(), 0, 1, keys::MasterVolume.def);
  p.music = Clamp(keys::MusicVolume.Get(), 0, 1, keys::MusicVolume.def);
  p.effects = Clamp(keys::EffectsVolume.Get(), 0, 1, keys::EffectsVolume.def);
  p.mute = keys::Mute.Get() != 0;
  p.textSize = Clamp(keys::TextSize.Get(), 1, 1.4f, 1);
  p.reduceFlashes = keys::ReduceFlashes.Get() != 0;
  p.fullscreen = keys::Fullscreen.Get() != 0;
  // Only 1 and 2 exist as speeds; a stored 0 or 3 becomes 1.
  p.speed = keys::GameSpeed.Get() == 2 ? 2 : 1;
  return p;
}

void PlayerSettings::Store() const {
  keys::MasterVolume.Set(master);
  keys::MusicVolume.Set(music);
  keys::EffectsVolume.Set(effects);
  keys::Mute.Set(mute ? 1 : 0);
  keys::TextSize.Set(textSize);
  keys::ReduceFlashes.Set(reduceFlashes ? 1 : 0);
  keys::Fullscreen.Set(fullscreen ? 1 : 0);
  keys::GameSpeed.Set(speed);
}

void PlayerSettings::Apply() const {
  AudioSystem::SetVolumes(master, music, effects);
  AudioSystem::SetPlayerMuted(mute);
  Text::SetSizeScale(textSize);
  Screen::reduceFlashes = reduceFlashes;
  // The game speed is the battle's; other scenes always run at 1x.
  if (IsBattle(SceneManager::GetActiveScene().name)) GameClock::SetSpeed(static_cast<float>(speed));
}

bool PlayerSettings::IsBattle(const std::string& sceneName) {
  return sceneName == SceneName(SceneId::Game) || sceneName == SceneName(SceneId::Tutorial);
}

std::string PlayerSettings::MusicFor(const std::string& sceneName) {
  if (IsBattle(sceneName)) return "MusicBattle";
  if (sceneName == SceneName(SceneId::Lobby) || sceneName == SceneName(SceneId::Loading) ||
      sceneName == SceneName(SceneId::Startup))
    return "MusicLobby";
  return "";
}

namespace {
Subscription& SceneWatch() {
  static Subscription watch;
  return watch;
}
}  // namespace

void PlayerSettings::Install() {
  Load().Apply();
  SceneWatch() = SceneManager::onSceneLoaded.Add([](const Scene& s) {
    AudioSystem::PlayMusic(MusicFor(s.name), 1.2f);
    // Loads afresh on each scene load, so a speed chosen in one battle is still in force in the
    // next.
    GameClock::SetSpeed(IsBattle(s.name) ? static_cast<float>(Load().speed) : 1.0f);
  });
}

void PlayerSettings::Uninstall() { SceneWatch().Reset(); }

}  // namespace gk
