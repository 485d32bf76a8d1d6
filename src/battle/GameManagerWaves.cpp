// Level run, wave spawning and kill accounting of the battle coordinator.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "battle/GameManager.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "roguelike/RoguelikeManager.h"
#include "ui/UIManager.h"
#include "weapongrid/PriceCheck.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

// Returns count evenly spaced values from min to max, both ends included, in random order. With
// min -2, max 2 and count 5 the values are -2, -1, 0, 1, 2 before shuffling. SpawnWave also uses
// it for y, and because the two lists are shuffled separately, each x and each y is used once but
// in unrelated pairs.
std::vector<float> GameManager::GenerateShuffledXPositions(float min, float max, int count) {
  std::vector<float> out;
  if (count <= 0) return out;
  // A single value takes the midpoint, because the spacing below divides by count - 1.
  if (count == 1) return {(min + max) / 2};
  out.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) out.push_back(min + (max - min) / static_cast<float>(count - 1) * k);
  // Fisher-Yates shuffle: position idx swaps with itself or a later one, so j must stay below
  // count.
  for (int idx = 0; idx < count; ++idx) {
    int j = Random::Range(idx, count);
    std::swap(out[static_cast<size_t>(idx)], out[static_cast<size_t>(j)]);
  }
  return out;
}

bool GameManager::IsSpawnPositionClear(float x) const {
  if (!enemyParent) return true;
  for (Transform* waveRoot : enemyParent->transform()->children())
    for (Transform* enemy : waveRoot->children()) {
      Vec3 p = enemy->position();
      if (std::fabs(p.x - x) < 0.5f && std::fabs(p.y - enemySpawnY) < 0.5f) return false;
    }
  return true;
}

Routine GameManager::RunLevel() {
  if (!levelManager || levelManager->levels.empty()) {
    Log::Error("[GameManager] No levels to run: the battle has no level manager or an empty level list.");
    co_return;
  }
  _waves = levelManager->levels[static_cast<size_t>(_currentLevelIndex)].waves;
  const size_t n = _waves.size();
  if (n == 0) {
    // Nothing can ever be killed, so neither wave rewards nor a win could follow.
    Log::Error(fmt::format("[GameManager] Level {0} has no waves; nothing to run.", _currentLevelIndex + 1));
    co_return;
  }
  // These lists run parallel to _waves and are indexed by wave, so they are sized together before
  // anything is spawned or counted.
  _waveRoots.assign(n, {});
  _waveCountsDeclared.assign(n, 0);
  _cumuCounts.assign(n, 0);
  _waveSpawnFinished.assign(n, false);
  _waveSpawned.assign(n, false);
  _roguelikeShown.assign(n, false);
  _totalEnemies = _totalKills = 0;
  for (size_t i = 0; i < n; ++i) {
    int sum = 0;
    for (const EnemyCount& ec : _waves[i].enemies) sum = SaturatingAdd(sum, ec.count);
    _waveCountsDeclared[i] = sum;
    _totalEnemies = SaturatingAdd(_totalEnemies, sum);
    // Running total of declared enemies: waves of 5, 8 and 4 give 5, 13 and 17. The reward boards
    // and the wave display compare _totalKills with these thresholds.
    _cumuCounts[i] = SaturatingAdd(sum, i > 0 ? _cumuCounts[i - 1] : 0);
    _waveRoots[i] =
        CreateGameObject(fmt::format("Wave {0}", i + 1), enemyParent ? enemyParent->transform() : nullptr);
  }
  if (uIManager) {
    uIManager->SetLevelText(fmt::format("Lvl {0}", _currentLevelIndex + 1));
    uIManager->SetWaveText(fmt::format("Wave {0}/{1}", 1, n));
    uIManager->SetSliderValue(0);
  }
  Subscribe();
  co_await SpawnWave(0, _waveCountsDeclared[0], _waves[0], _waveRoots[0]);
  // Wave 0 is spawned here and not by a coordinator, so its flags are set by hand. Without the
  // finished flag MidpointSpawnCoordinator would wait forever before the second wave.
  _waveSpawnFinished[0] = _waveSpawned[0] = true;
  StartRoutine(this, MidpointSpawnCoordinator());
  StartRoutine(this, RoguelikeCoordinator());
  // Entries that could not spawn count as kills as well, so the total stays reachable. A level
  // whose counts are all zero passes at once.
  co_await WaitUntil([this] { return _totalKills >= _totalEnemies; });
  if (_loseStarted) co_return;  // the fortress fell first: that outcome stands
  _winStarted = true;
  co_await WinSequence();
}

// Queues the kinds round by round, so they come mixed and not in blocks: counts A 3 and B 1 give
// A, B, A, A. Each entry then ends either as a live enemy or as a call to CountUnspawned, which
// keeps the declared total true.
Routine GameManager::SpawnWave(int wi, int enemiesThis, const Wave& wave, Ref<GameObject> waveRoot) {
  std::vector<const EnemySO*> queue;
  for (int r = 0;; ++r) {
    bool appended = false;
    for (const EnemyCount& ec : wave.enemies)
      if (ec.count > r) {
        queue.push_back(ec.enemy);
        appended = true;
      }
    if (!appended || static_cast<int>(queue.size()) >= enemiesThis) break;
  }
  std::vector<float> xs = GenerateShuffledXPositions(enemySpawnXMin, enemySpawnXMax, enemiesThis);
  std::vector<float> ys = GenerateShuffledXPositions(enemySpawnYMin, enemySpawnYMax, enemiesThis);

  for (size_t i = 0; i < queue.size() && i < xs.size(); ++i) {
    const EnemySO* kind = queue[i];
    if (!kind || !kind->prefab) {
      Log::Error(fmt::format("[SpawnWave] EnemySO or prefab missing at index {0} in wave {1}.", i, wi + 1));
      CountUnspawned();
      continue;
    }
    while (!IsSpawnPositionClear(xs[i])) co_await WaitSeconds(checkIntervalGroup);
    // The depth index is taken after the wait for a free position and runs on across waves, so
    // successive enemies get successive depths. Starting at 0 with a step of 0.5, the third gets
    // 1.0.
    float z = spawnZStart + spawnZStep * static_cast<float>(_spawnSequenceIndex);
    _spawnSequenceIndex += 1;
    const GameObject* prefab = kind->prefab.get();
    if (!prefab) {  // the template went away while this position waited
      CountUnspawned();
      continue;
    }
    // The wave root as parent puts the enemy where IsSpawnPositionClear looks for it.
    GameObject* clone =
        Instantiate(prefab, Vec3(xs[i], ys[i], z), 0, waveRoot ? waveRoot->transform() : nullptr);
    EnemyBehaviour* eb = clone ? clone->GetComponentInChildren<EnemyBehaviour>(true) : nullptr;
    if (!eb) {
      Log::Error("[SpawnWave] EnemyBehaviour not found on prefab '" + prefab->name + "'.");
      CountUnspawned();
      continue;
    }
    eb->health = static_cast<float>(kind->health);
    eb->attack = kind->attack;
    eb->moveSpeed = kind->moveSpeed;
    eb->rewardGold = kind->rewardedGold;
    // The enemy may outlive the coordinator, so the callback holds a Ref and tests it before use.
    Ref<GameManager> self(this);
    eb->onFortressDamage = [self](int amount) {
      if (self) self->TakeDamage(amount);
    };
    // Skipped entries jump past this pause and add no gap to the wave.
    co_await WaitSeconds(checkInterval);
  }
}

// Starts each wave as soon as the one before has finished spawning, whether or not its enemies are
// dead. Enemies of several waves can therefore be on the field together.
Routine GameManager::MidpointSpawnCoordinator() {
  const int n = static_cast<int>(_waves.size());
  for (int wi = 0; wi < n - 1; ++wi) {
    co_await WaitRealSeconds(0);
    co_await WaitUntil([this, wi] { return static_cast<bool>(_waveSpawnFinished[static_cast<size_t>(wi)]); });
    const size_t next = static_cast<size_t>(wi + 1);
    if (!_waveSpawned[next]) {
      // Marked before the await, since spawning spans many frames; the finished flag set
      // afterwards lets the next round of the loop go on.
      _waveSpawned[next] = true;
      co_await SpawnWave(wi + 1, _waveCountsDeclared[next], _waves[next], _waveRoots[next]);
      _waveSpawnFinished[next] = true;
    }
  }
}

// Runs the break after each wave but the last, which leads to the win instead: reward, optional
// roguelike board, weapon phase, then resume.
Routine GameManager::RoguelikeCoordinator() {
  const int n = static_cast<int>(_waves.size());
  for (int wi = 0; wi < n - 1; ++wi) {
    const size_t w = static_cast<size_t>(wi);
    // Kills are not tied to a wave. With a threshold of 5, three kills from the first wave and two
    // from the second open the first break.
    co_await WaitUntil([this, w] { return _totalKills >= _cumuCounts[w]; });
    // Once the fortress has fallen there is nothing left to choose: a board
    // opened now would cover the defeat board and its Retry.
    if (_loseStarted) co_return;
    if (_roguelikeShown[w]) continue;
    _roguelikeShown[w] = true;

    // A missing price costs only the reward; the pause and the weapon phase below still follow.
    const PriceSO* prices = PriceCheck::instance ? PriceCheck::instance->priceSO : nullptr;
    if (!prices)
      Log::Error(fmt::format("[GameManager] No price data: no reward for wave {0}.", wi + 1));
    else if (w >= prices->WaweCoins.size())
      Log::Error(fmt::format("[GameManager] WaweCoins has no entry for wave {0}: no reward paid.", wi + 1));
    else
      AwardGoldGame(prices->WaweCoins[w]);

    PauseGameForRoguelike();
    if (_waves[w].RoguelikeBool) {
      if (roguelikeManager) co_await roguelikeManager->RunRoguelike(wi + 1, _waves[w].roguelikeOptions);
      // The wait holds its own Ref, so it also ends if the UI or its board is destroyed while
      // open.
      Ref<UIManager> ui = uIManager;
      if (ui && ui->roguelikeBoard && ui->roguelikeBoard->activeSelf())
        co_await WaitUntil([ui] { return !ui || !ui->roguelikeBoard || !ui->roguelikeBoard->activeSelf(); });
      ActivateDecksFromPrefs();
    }
    if (TetrisWeaponManager::instance) TetrisWeaponManager::instance->StartTetrisWawe();
    co_await WaitUntil([] { return !TetrisWeaponManager::isTetrisScene; });
    // One pause covers both the board and the weapon phase, so play resumes only once both are
    // over.
    ResumeGameAfterRoguelike();
  }
}

void GameManager::HandleEnemyDestroyed(EnemyBehaviour* eb) {
  if (!eb) return;
  _totalKills += 1;
  UpdateWaveUIFromTotals();
}

// A declared enemy that can never appear still has to leave its wave, or
// neither the wave's end nor the win could ever come.
void GameManager::CountUnspawned() {
  _totalKills = SaturatingAdd(_totalKills, 1);
  UpdateWaveUIFromTotals();
}

// Finds the first wave whose threshold is not yet reached. With waves of 5, 8 and 4 and 7 kills
// that is the second: 2 of its 8 are gone, so the slider shows 0.25. At 17 kills the index runs
// past the end, progress stays 1 and the clamp keeps the text at "Wave 3/3".
void GameManager::UpdateWaveUIFromTotals() {
  const int n = static_cast<int>(_cumuCounts.size());
  if (n == 0) return;
  int i = 0;
  while (i < n && _totalKills >= _cumuCounts[static_cast<size_t>(i)]) ++i;
  float progress = 1;
  if (i < n) {
    int before = i > 0 ? _cumuCounts[static_cast<size_t>(i - 1)] : 0;
    int killedHere = std::max(0, _totalKills - before);
    progress = std::clamp(static_cast<float>(killedHere) /
                              static_cast<float>(std::max(1, _waveCountsDeclared[static_cast<size_t>(i)])),
                          0.0f, 1.0f);
  }
  if (!uIManager) return;
  uIManager->SetWaveText(fmt::format("Wave {0}/{1}", std::clamp(i + 1, 1, n), n));
  uIManager->SetSliderValue(progress);
}

}  // namespace gk
