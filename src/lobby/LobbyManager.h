/*
 * Declares the lobby behaviour and the card record it draws with. The public fields hold scene
 * references and tuning values, with defaults that apply until something sets them. The methods
 * fall into stored progress, tabs, hero pages and messages, and the one piece of state they share
 * outside the settings is the open hero page. Cards, prices and weapon kinds are parallel lists
 * joined by index, so their order matters.
 */
#pragma once
// The lobby: currencies, arena and match progress, the three tabs, the hero
// pages with card unlock and upgrade, floating messages and small pops.
// It keeps no progress of its own: every query reads the stored settings and
// every change is stored and flushed at once.
#include <array>
#include <string>
#include <vector>

#include "battle/StoredKeys.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "weapongrid/WeaponData.h"

namespace gk {

class Image;
class Text;

// One card of a hero page.
struct UICard {
  // Each reference may be empty; the page code tests it and skips that part of the card.
  Ref<GameObject> lockIcon;
  Ref<Text> lvlTxt;
  Ref<GameObject> upgradeBtn;
};

class LobbyManager final : public Behaviour<LobbyManager> {
 public:
  Ref<GameObject> ArenaBoard;
  // Shown one at a time, picked by the arena index, which wraps when there are fewer boards than
  // arenas.
  std::vector<Ref<GameObject>> arenaBoards;
  Ref<GameObject> rankingBoard;
  Ref<GameObject> heroesBoard;
  // In the order Inventor, Wizard, Samurai, as ShowHeroPage looks pages up by position.
  std::vector<Ref<GameObject>> heroSingleBoards;
  Ref<Text> coinsTxt;
  Ref<Text> gemsTxt;
  // Fill this without gaps: updating stops at the first empty entry.
  std::vector<Ref<Text>> areaTxt;
  Ref<Image> rankingButtonImage, heroesButtonImage, battleButtonImage;
  // Empty reads as missing.
  std::vector<int> matchesPerArena = {2};
  // Indexed by the global match number, counted across arenas. When empty, the match index inside
  // the arena serves as the level.
  std::vector<int> levelOrderByGlobalMatch;
  // The scale runs from start to peak in popInTime and settles to 1 in popSettleTime.
  float popStartScale = 0.9f, popPeakScale = 1.12f, popInTime = 0.18f, popSettleTime = 0.12f;
  Color normalColor = Color::Rgb255(30, 36, 64);
  Color focusedColor = Color::Rgb255(68, 82, 213);
  Color greenOK = Color::Rgb255(59, 214, 107);
  Color redWarn = Color::Rgb255(255, 90, 90);
  Color whiteShadow = Color::Rgb255(255, 255, 255, 220);

  // Card i of each hero stands for cardPrefKeys[i]; cards beyond that list are not drawn.
  std::vector<UICard> inventorCards, wizardCards, samuraiCards;
  // One price per card. Start zeroes the first one and replaces a list that does not have exactly
  // four entries.
  std::vector<int> inventorUnlockPrices = {0, 150, 250, 350};
  std::vector<int> wizardUnlockPrices = {0, 150, 250, 350};
  std::vector<int> samuraiUnlockPrices = {0, 150, 250, 350};
  int upgradePriceBase = 100;
  // Shared by the three heroes. Reordering it changes which weapon a card and its price belong to.
  std::vector<SlotWeaponType> cardPrefKeys = {SlotWeaponType::Arrow, SlotWeaponType::Bomb,
                                              SlotWeaponType::Axe, SlotWeaponType::Stone};

  Ref<GameObject> messagePrefab;
  float messageFadeIn = 0.15f, messageHold = 0.9f, messageFadeOut = 0.35f;
  // Seconds between the start sound and the battle.
  float startDelay = 0.7f;

  // Taken from the key objects, so these names cannot drift from the ones used for storage.
  static constexpr const char* PrefGold = keys::GoldMain.name;
  static constexpr const char* PrefGems = keys::Gems.name;
  static constexpr const char* PrefArenaIndex = keys::ArenaIndex.name;
  static constexpr const char* PrefMatchIndex = keys::MatchIndex.name;
  static constexpr const char* PrefNextLevelIndex = keys::NextLevelIndex.name;
  static constexpr const char* PrefBattlesCompleted = keys::BattlesCompleted.name;
  static constexpr const char* PrefBattlesTotal = keys::BattlesTotal.name;

  void Start() override;

  // Currencies and progress.
  int Coins() const;
  void SetCoins(int value);
  // May write: an index out of range is stored back as 0.
  int ArenaIndex() const;
  void SetArenaIndex(int value);
  int MatchesTotalForArena(int arenaIdx) const;
  int MatchIndex() const;
  void SetMatchIndex(int value);
  int GlobalMatchNumber() const;
  int ComputeAndStoreNextLevelIndex() const;
  int CurrentArenaBoardIndex() const;

  void EnsureProgressDefaults();
  void EnsurePriceArrays();
  void UpdateCurrencyBars();
  void UpdateArenaProgressText();
  void UpdateArenaBoardsVisual();
  void RefreshFromPrefsAndRedraw();
  void AdvanceMatchProgress();
  // Both values are clamped, the match against the arena just set.
  void SetProgress(int arenaIdx, int matchIdx);

  // Tabs and the start of a battle.
  void ShowBattle();
  void ShowRanking();
  void ShowHeroes();
  void ResetAllButtonBackgrounds();
  void FocusButton(Image* img);
  void HideAllHeroPages();
  // Pass one of the three board members itself, as it is recognised by address.
  void OpenTab(const Ref<GameObject>& board, Image* focus);
  void OnClickStartButton();
  Routine ClickStartTime();

  // Progress tools (the developer strip).
  void OnClickPlay();
  void OnClickAdvanceMatch();
  void OnClickResetProgress();

  // Hero pages.
  static std::string UnlockKey(SlotWeaponType k);
  static std::string LevelKey(SlotWeaponType k);
  static bool IsUnlocked(SlotWeaponType k);
  static void SetUnlocked(SlotWeaponType k, bool v);
  static int GetLevel(SlotWeaponType k, int fallback);
  static void SetLevel(SlotWeaponType k, int level);
  int GetUnlockPrice(const std::string& deck, int index) const;
  int GetUpgradePrice(int currentLevel) const;
  bool HasEnough(int amt) const;
  void Spend(int amt);
  void ShowHeroPage(const std::string& deckName);
  void UnlockCard(const std::string& deckName, int index);
  void UpgradeCard(const std::string& deckName, int index);
  static void ApplyCardUnlockedVisual(const UICard* ui, bool isUnlockedAndUsable);
  static void SetButtonAffordabilityVisual(GameObject* buttonGO, bool affordable);
  static Text* FindTMPOnButton(GameObject* buttonGO);
  static GameObject* GetFirstImmediateImageChild(GameObject* buttonGO);

  // Messages and celebrations.
  void ShowMessage(const std::string& message, Color color, Transform* overrideParent = nullptr);
  void ShowTransaction(const std::string& label, int delta, Color color);
  void PopOpen(GameObject* go);
  static void Pulse(Transform* t);
  static void Celebrate(const UICard* ui);
  static bool IsUnder(const Transform* t, const Transform* maybeParent);

  // Null while a tab is open, and also when the hero's page is not assigned.
  Transform* activePage() const { return _activePageRT.get(); }

 private:
  std::vector<UICard>* CardsOf(const std::string& deck);
  bool CanPay(int price, bool fromButton, Transform* button);
  // Both buy methods need an index inside cardPrefKeys, and do nothing but refuse when the coins
  // fall short. With fromButton set, a refusal also pulses the button.
  void BuyUnlock(const std::string& deck, int index, int price, bool fromButton, Transform* button);
  void BuyUpgrade(const std::string& deck, int index, int price, int newLevel, bool fromButton,
                  Transform* button);
  int ArenaCount() const;
  // Set by ShowHeroPage and cleared by OpenTab; ShowMessage uses it as the parent for its text.
  Ref<Transform> _activePageRT;
};

}  // namespace gk
