/*
 * Holds the state of one battle and the entry points other code uses to change it. References and
 * tuning values are public fields, while counters and outcome flags are private and read through
 * const getters. Awake must run before Start, because the level index it resolves selects the grid
 * data. Results that must outlast a scene load are written to stored keys, not kept in these
 * fields.
 */
#pragma once
// The battle coordinator: level choice, wave spawning, kill accounting, the
// between-wave phases, fortress health, and the win and lose sequences.
#include <array>
#include <string>
#include <vector>

#include "battle/LevelData.h"
#include "battle/StoredKeys.h"
#include "platform/GameClock.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace gk {

// Forward declarations are enough here because the class holds these types through Ref or passes
// pointers to them.
class UIManager;
class RoguelikeManager;
class TetrisWeaponManager;
class InventoryManager;
class CardDeckAnimator;
class EnemyBehaviour;
class Camera;

class GameManager final : public Behaviour<GameManager> {
 public:
  // The first copy to wake claims this; a later one destroys its own game object.
  static inline Ref<GameManager> Instance;

  Ref<LevelManager> levelManager;
  Ref<UIManager> uIManager;
  Ref<RoguelikeManager> roguelikeManager;
  Ref<TetrisWeaponManager> tetrisWeaponManager;
  Ref<InventoryManager> inventoryManager;
  std::vector<Ref<CardDeckAnimator>> cardDeckAnimators;  // Inventor, Wizard, Samurai
  Ref<GameObject> enemyParent;
  float enemySpawnY = 3.5f;
  float enemySpawnXMin = -1.5f, enemySpawnXMax = 1.5f;
  float enemySpawnYMin = 3, enemySpawnYMax = 3.5f;
  float checkInterval = 0.1f;
  float checkIntervalGroup = 0.1f;
  float IntervalWave = 0.1f;
  float bulletInterval = 3;
  // Starting value as well as live value: Start copies it into the ceiling, so a different
  // starting health has to be set before then.
  int health = 100;
  float midpointY = 0;
  float spawnZStart = 0.84f, spawnZStep = 0.01f;
  Ref<Camera> mainCam;

  static constexpr const char* PrefNextLevelIndex = keys::NextLevelIndex.name;
  static constexpr const char* PrefArenaIndex = keys::ArenaIndex.name;
  static constexpr const char* PrefMatchIndex = keys::MatchIndex.name;
  static constexpr const char* PrefBattlesCompleted = keys::BattlesCompleted.name;
  static constexpr const char* PrefBattlesTotal = keys::BattlesTotal.name;
  // Position matters: entry i belongs to deck i in cardDeckAnimators, so both lists must keep the
  // same hero order.
  static inline const std::array<std::string, 3> DeckActiveKeys = {keys::DeckActiveKey(keys::kHeroNames[0]),
                                                                   keys::DeckActiveKey(keys::kHeroNames[1]),
                                                                   keys::DeckActiveKey(keys::kHeroNames[2])};
  static inline const std::array<std::string, 3> HeroKeys = {keys::HeroKey(keys::kHeroNames[0]),
                                                             keys::HeroKey(keys::kHeroNames[1]),
                                                             keys::HeroKey(keys::kHeroNames[2])};

  // Copied from the chosen level in Awake; stays at its default when there is no level list.
  GridLevelData gridLevelDatas;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Fortress and run gold
  void TakeDamage(int amount);
  void HealFortress(int amount);
  void InCreaseGold(int amount);  // spends run gold despite the name
  void AwardGoldGame(int amount);
  // The amount has no effect on the sum paid, which comes from the price data. Without price data
  // nothing is paid and an error is logged.
  void AwardGold(int amount);

  // Each call needs a matching ResumeGameAfterRoguelike, since pauses nest by count.
  void PauseGameForRoguelike();
  void ResumeGameAfterRoguelike();
  void NextLevel();
  void RetryLevel();
  void ActivateDeckAnimatorParent(int index);

  // Returns 0 without levels, otherwise an index valid for the level list.
  int ResolveCurrentLevelIndex() const;
  static std::vector<float> GenerateShuffledXPositions(float min, float max, int count);
  bool IsSpawnPositionClear(float x) const;

  // Read-only views for the HUD and for tests.
  int currentLevelIndex() const { return _currentLevelIndex; }
  // The most the fortress may have: its health at the start plus every heal; -1 before Start.
  int healthCeiling() const { return _healthCeiling; }
  int totalKills() const { return _totalKills; }
  int totalEnemies() const { return _totalEnemies; }
  int pauseDepth() const { return GameClock::rulePauseDepth(); }
  bool loseStarted() const { return _loseStarted; }
  bool winStarted() const { return _winStarted; }
  const std::vector<int>& waveCountsDeclared() const { return _waveCountsDeclared; }
  const std::vector<int>& cumuCounts() const { return _cumuCounts; }
  // Throws std::out_of_range for a bad index, including a negative one, which the cast turns into
  // a huge value.
  bool waveSpawnFinished(int i) const { return _waveSpawnFinished.at(static_cast<size_t>(i)); }
  int spawnSequenceIndex() const { return _spawnSequenceIndex; }

 private:
  Routine RunLevel();
  Routine SpawnWave(int wi, int enemiesThis, const Wave& wave, Ref<GameObject> waveRoot);
  Routine MidpointSpawnCoordinator();
  Routine RoguelikeCoordinator();
  Routine WinSequence();
  Routine LoseSequence();
  void HandleEnemyDestroyed(EnemyBehaviour* eb);
  void UpdateWaveUIFromTotals();
  void CountUnspawned();
  void DeactivateAllDecks();
  void ActivateDecksFromPrefs();
  void InitialHeroSelectionAndThenStart();
  void AdvanceProgressOnWin();
  void BumpNextLevelIndexAfterWin();
  void ResetRunPrefs();
  void ResetCardSessionLevelsToOne();
  void Subscribe();
  void Unsubscribe();

  std::vector<Wave> _waves;  // the level in play; the roguelike choice fills its options in place
  // Fixed in Awake for the life of the scene. NextLevel and RetryLevel derive the stored index
  // from it, so it must not follow changes to the keys.
  int _currentLevelIndex = 0;
  int _healthCeiling = -1;
  bool _loseStarted = false;
  bool _winStarted = false;  // the first of win and lose to start is the outcome
  std::vector<Ref<GameObject>> _waveRoots;
  std::vector<int> _waveCountsDeclared;
  std::vector<int> _cumuCounts;
  std::vector<bool> _waveSpawnFinished, _waveSpawned;
  std::vector<bool> _roguelikeShown;
  int _totalEnemies = 0, _totalKills = 0;
  bool _subscribed = false;
  // Token for removing the enemy-destroyed callback; it has meaning while _subscribed is true.
  int _subscription = 0;
  int _spawnSequenceIndex = 0;
  // Marks a surplus copy so that its Start and Update do nothing.
  bool _duplicate = false;
};

}  // namespace gk
