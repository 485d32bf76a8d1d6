/*
 * Runs a battle from scene start to outcome. Awake picks the level, Start clears the run's gold
 * and panels, shows the saved decks and launches RunLevel, and Update watches for the fortress
 * falling. The win and lose sequences stop time and show their board; NextLevel and RetryLevel
 * store the next index, wipe the run's state and reload the scene. Progress and gold live in
 * stored keys, which is how they reach the next load.
 */
#include "battle/GameManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "attacks/CardDeckAnimator.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Analytics.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameClock.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "roguelike/RoguelikeManager.h"
#include "ui/UIManager.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/PriceCheck.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk {

namespace {
const PriceSO* Prices() { return PriceCheck::instance ? PriceCheck::instance->priceSO : nullptr; }

// Accepts null, so the result of DeckFrame can be passed in even for a deck without a parent.
void ShowObject(GameObject* g, bool show) {
  if (g && g->activeSelf() != show) g->SetActive(show);
}
GameObject* DeckFrame(CardDeckAnimator* deck) {
  Transform* p = deck->transform()->parent();
  return p ? p->gameObject() : nullptr;
}
}  // namespace

void GameManager::Awake() {
  if (Instance && Instance.get() != this) {
    // Start and Update test this flag, which keeps a surplus copy from zeroing the gold, resetting
    // the panels or starting a second level.
    _duplicate = true;
    Destroy(gameObject());
    return;
  }
  Instance = this;
  _currentLevelIndex = ResolveCurrentLevelIndex();
  Log::Info(std::to_string(keys::MatchIndex.Get()) +
            fmt::format("[GameManager] Current level index is {0}.", _currentLevelIndex));
  if (levelManager && !levelManager->levels.empty())
    gridLevelDatas = levelManager->levels[static_cast<size_t>(_currentLevelIndex)].gridLevelDatas;
  if (inventoryManager) inventoryManager->AwakeInventoryManager();
}

int GameManager::ResolveCurrentLevelIndex() const {
  if (!levelManager || levelManager->levels.empty()) return 0;
  int count = static_cast<int>(levelManager->levels.size());
  // NextLevelIndex takes over from MatchIndex once it has been stored. With 5 levels, a stored 7
  // gives 4, so play past the end repeats the last level, and a negative value gives 0.
  int stored = keys::NextLevelIndex.Exists() ? keys::NextLevelIndex.Get() : keys::MatchIndex.Get();
  return std::clamp(stored, 0, count - 1);
}

void GameManager::Start() {
  if (_duplicate) return;
  // Taken before any wave runs; heals raise it later, damage does not.
  _healthCeiling = health;
  mainCam = Camera::main();
  if (mainCam) mainCam->transparencySortAxis = {0, 0, 1};
  keys::Gold.Set(0);
  // The weapon phase may have opened first and priced its buttons with the
  // last battle's gold.
  if (TetrisWeaponManager::instance) TetrisWeaponManager::instance->UIRefleshGame();
  if (uIManager) {
    uIManager->SetCoins(0);
    uIManager->SetHealthText(std::to_string(health));
    uIManager->AnimatePanel(uIManager->winBoard.get(), false);
    uIManager->AnimatePanel(uIManager->loseBoard.get(), false);
  }
  // Switching everything off first also covers decks beyond the three that have a stored key,
  // which ActivateDecksFromPrefs doesn't visit.
  DeactivateAllDecks();
  InitialHeroSelectionAndThenStart();
}

void GameManager::Update() {
  if (_duplicate) return;
  // Health stays at 0 during the two-second wait in LoseSequence, so without the flags each frame
  // would start another loss. A win already under way also blocks it.
  if (health <= 0 && !_loseStarted && !_winStarted) {
    _loseStarted = true;
    health = 0;
    if (uIManager) uIManager->SetHealthText("0");
    StartRoutine(this, LoseSequence());
  }
}

void GameManager::OnDestroy() { Unsubscribe(); }

void GameManager::Subscribe() {
  if (_subscribed) return;
  // The callback holds a Ref and tests it before use, instead of capturing a bare this pointer
  // that could outlive the object.
  Ref<GameManager> self(this);
  _subscription = EnemyBehaviour::OnEnemyDestroyed.Add([self](EnemyBehaviour* eb) {
    if (self) self->HandleEnemyDestroyed(eb);
  });
  _subscribed = true;
}

void GameManager::Unsubscribe() {
  if (!_subscribed) return;
  EnemyBehaviour::OnEnemyDestroyed.Remove(_subscription);
  _subscribed = false;
}

// ------------------------------------------------------------------ decks

void GameManager::DeactivateAllDecks() {
  for (auto& ref : cardDeckAnimators) {
    CardDeckAnimator* deck = ref.get();
    if (!deck) continue;
    deck->PauseFiring();
    ShowObject(deck->gameObject(), false);
    ShowObject(DeckFrame(deck), false);
  }
}

void GameManager::ActivateDecksFromPrefs() {
  for (size_t i = 0; i < cardDeckAnimators.size() && i < DeckActiveKeys.size(); ++i) {
    CardDeckAnimator* deck = cardDeckAnimators[i].get();
    if (!deck) continue;
    // A deck is shown when its key holds exactly 1; a missing key reads as 0. The frame and the
    // deck are switched on before firing resumes, and firing pauses before they are hidden.
    if (Settings::GetInt(DeckActiveKeys[i], 0) == 1) {
      ShowObject(DeckFrame(deck), true);
      ShowObject(deck->gameObject(), true);
      deck->ResumeFiring();
    } else {
      deck->PauseFiring();
      ShowObject(deck->gameObject(), false);
      ShowObject(DeckFrame(deck), false);
    }
  }
}

// Shows a deck during play without writing its stored key. An index out of range or an empty slot
// is ignored.
void GameManager::ActivateDeckAnimatorParent(int index) {
  if (index < 0 || index >= static_cast<int>(cardDeckAnimators.size())) return;
  CardDeckAnimator* deck = cardDeckAnimators[static_cast<size_t>(index)].get();
  if (!deck) return;
  ShowObject(DeckFrame(deck), true);
  ShowObject(deck->gameObject(), true);
  deck->ResumeFiring();
}

void GameManager::InitialHeroSelectionAndThenStart() {
  if (uIManager) {
    uIManager->DisableSlotsWithoutImage();
    uIManager->SetRougelikeBoardActive(false);
  }
  ActivateDecksFromPrefs();
  StartRoutine(this, RunLevel());
}

// ------------------------------------------------------------ fortress, gold

void GameManager::TakeDamage(int amount) {
  // Stops at 0: 30 health less 50 damage gives 0. Update starts the loss, not this method.
  health = std::max(0, health - amount);
  if (uIManager) uIManager->SetHealthText(std::to_string(health));
}

void GameManager::HealFortress(int amount) {
  if (amount <= 0) return;
  health = std::max(0, SaturatingAdd(health, amount));
  // The ceiling grows by the full heal, so 80 health under a ceiling of 100 healed by 30 becomes
  // 110 under 130. Before Start it is still -1 and is left alone, since Start will copy the healed
  // value.
  if (_healthCeiling >= 0) _healthCeiling = SaturatingAdd(_healthCeiling, amount);
  if (uIManager) uIManager->SetHealthText(std::to_string(health));
}

void GameManager::InCreaseGold(int amount) {
  // Spending adds the negated amount: 50 gold and an amount of 20 leave 30. Negating INT_MIN would
  // overflow, so INT_MAX stands in for it.
  int gold = SaturatingAdd(keys::Gold.Get(), amount == INT_MIN ? INT_MAX : -amount);
  keys::Gold.Set(gold);
  Settings::Flush();
  if (uIManager) uIManager->SetCoins(gold);
}

void GameManager::AwardGoldGame(int amount) {
  int gold = SaturatingAdd(keys::Gold.Get(), amount);
  keys::Gold.Set(gold);
  Settings::Flush();
  if (uIManager) uIManager->SetCoins(gold);
}

// The argument is ignored; the sum comes from WinCoin. It goes to GoldMain, apart from the run's
// Gold, which Start sets to zero.
void GameManager::AwardGold(int) {
  const PriceSO* prices = Prices();
  if (!prices) {
    Log::Error("[GameManager] No price data: the win reward is not paid.");
    return;
  }
  keys::GoldMain.Set(SaturatingAdd(keys::GoldMain.Get(), prices->WinCoin));
  Settings::Flush();
}

// ------------------------------------------------------------------ pause

// The nesting count lives in the game clock, beside the player's own pause.
void GameManager::PauseGameForRoguelike() {
  // The depth is read before the push, so decks are paused by the outermost pause and nested ones
  // just add to the count.
  if (GameClock::rulePauseDepth() == 0)
    for (auto& deck : cardDeckAnimators)
      if (deck) deck->PauseFiring();
  GameClock::PushRulePause();
}

void GameManager::ResumeGameAfterRoguelike() {
  if (!GameClock::PopRulePause()) return;
  // Decks hidden in the hierarchy are skipped, otherwise a hero not in play would be told to fire.
  for (auto& deck : cardDeckAnimators)
    if (deck && deck->gameObject()->activeInHierarchy()) deck->ResumeFiring();
}

// ------------------------------------------------------------ win and lose

Routine GameManager::LoseSequence() {
  co_await WaitRealSeconds(2);
  Log::Info("[GameManager] Player has lost the level.");
  GameClock::StopTime();
  if (uIManager) uIManager->AnimatePanel(uIManager->loseBoard.get(), true);
  SetEnabled(false);
  Analytics::GameFinished(false, 30, keys::NextLevelIndex.Get());
}

Routine GameManager::WinSequence() {
  // Progress is stored before the wait, so leaving during those two seconds keeps the win. The
  // coin reward is paid after the board is shown.
  AdvanceProgressOnWin();
  BumpNextLevelIndexAfterWin();
  co_await WaitRealSeconds(2);
  Analytics::GameFinished(true, 50, keys::NextLevelIndex.Get());
  GameClock::StopTime();
  if (uIManager) uIManager->AnimatePanel(uIManager->winBoard.get(), true);
  AwardGold(0);
}

void GameManager::AdvanceProgressOnWin() {
  int arena = keys::ArenaIndex.Get();
  int match = keys::MatchIndex.Get();
  int total = keys::BattlesTotal.Get();
  // With a total of 3, match goes 0, 1, 2, and the next win moves to the following arena at match
  // 0. A total of 0 or less counts as 1, so every win changes arena.
  if (SaturatingAdd(match, 1) < std::max(1, total)) {
    keys::MatchIndex.Set(match + 1);
  } else {
    keys::ArenaIndex.Set(std::max(0, SaturatingAdd(arena, 1)));
    keys::MatchIndex.Set(0);
  }
  keys::BattlesCompleted.Set(SaturatingAdd(keys::BattlesCompleted.Get(), 1));
  Settings::Flush();
}

void GameManager::BumpNextLevelIndexAfterWin() {
  if (!levelManager || levelManager->levels.empty()) return;
  keys::NextLevelIndex.Set(SaturatingAdd(keys::NextLevelIndex.Get(), 1));
  Settings::Flush();
}

void GameManager::NextLevel() {
  Unsubscribe();
  // Writes an absolute index from the level just played, so the bump made by WinSequence isn't
  // counted twice: after level 4 both give 5.
  keys::NextLevelIndex.Set(_currentLevelIndex + 1);
  ResetRunPrefs();
  ResetCardSessionLevelsToOne();
  Settings::Flush();
  SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex);
}

// The pause menu's restart: the same level again, from a clean run.
void GameManager::RetryLevel() {
  Unsubscribe();
  keys::NextLevelIndex.Set(_currentLevelIndex);
  ResetRunPrefs();
  ResetCardSessionLevelsToOne();
  Settings::Flush();
  SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex);
}

// With these keys at 0, the reloaded scene starts with its decks hidden.
void GameManager::ResetRunPrefs() {
  for (auto& k : DeckActiveKeys) Settings::SetInt(k, 0);
  for (auto& k : HeroKeys) Settings::SetInt(k, 0);
}

// Session levels sit on the card objects and not in Settings, so ResetRunPrefs doesn't reach them.
void GameManager::ResetCardSessionLevelsToOne() {
  if (!roguelikeManager) return;
  for (auto* cards :
       {&roguelikeManager->inventorCards, &roguelikeManager->wizardCards, &roguelikeManager->samuraiCards})
    for (CardSO* card : *cards)
      if (card) card->sessionLevel = 1;
}

}  // namespace gk
