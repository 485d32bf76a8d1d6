/*
 * Two independent stops meet here. The rules' stop writes the time scale and audio pause, counted
 * by a depth; the player's hold is a map of counted reasons, and the world is frozen while it has
 * entries. Listeners and hold audio change only when that map fills or empties.
 */
#include "platform/GameClock.h"

#include <algorithm>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Object.h"

namespace gk {

bool GameClock::PushRulePause() {
  if (_ruleDepth++ != 0) return false;
  StopTime();
  return true;
}

bool GameClock::PopRulePause() {
  const int before = _ruleDepth;
  _ruleDepth = std::max(0, _ruleDepth - 1);
  // From depth 2 time stays stopped; from 1 or 0 it restarts, so an unmatched pop also ends a bare
  // StopTime.
  if (before > 1) return false;
  RunTime();
  return true;
}

void GameClock::StopTime() {
  Time::timeScale = 0;
  AudioSystem::SetPaused(true);
}

void GameClock::RunTime() {
  Time::timeScale = 1;
  AudioSystem::SetPaused(false);
}

void GameClock::SetTimeScale(float scale) { Time::timeScale = std::max(0.0f, scale); }

void GameClock::Hold(const std::string& reason) {
  const bool was = frozen();
  ++_holds[reason];
  if (was) return;
  AudioSystem::SetHoldPaused(true);
  onHoldChanged(true, reason);
}

void GameClock::Release(const std::string& reason) {
  auto it = _holds.find(reason);
  if (it == _holds.end()) return;
  // Spent reasons must leave the map, because frozen() tests only for emptiness.
  if (--it->second <= 0) _holds.erase(it);
  if (frozen()) return;
  AudioSystem::SetHoldPaused(false);
  onHoldChanged(false, reason);
}

void GameClock::SetSpeed(float speed) {
  // Written as a negation so that NaN is rejected too.
  if (!(speed > 0) || speed == _speed) return;
  _speed = speed;
  onSpeedChanged(_speed);
}

bool GameClock::RunsWhilePaused(const GameObject* g) {
  for (; g; g = g->parentObject())
    if (g->runsWhilePaused) return true;
  return false;
}

void GameClock::OnSceneLoad() {
  const bool was = frozen();
  _holds.clear();
  _ruleDepth = 0;
  RunTime();
  AudioSystem::SetHoldPaused(false);
  if (was) onHoldChanged(false, "scene");
}

void GameClock::Reset() {
  _holds.clear();
  _ruleDepth = 0;
  _speed = 1;
  RunTime();
  AudioSystem::SetHoldPaused(false);
}

}  // namespace gk
