/*
 * Drives the lobby screen from the stored settings. Start repairs prices and progress before
 * anything is drawn, then opens the battle tab. Progress is an arena index plus a match index
 * inside that arena; the level, the captions and the visible arena board are derived from the
 * pair, so the arena must be stored before the match. A purchase, from a card button or by a
 * direct call, runs through CanPay and Spend, stores the card's new state, and has ShowHeroPage
 * rebuild the page with fresh prices and listeners. Messages and pops are short tweens on top.
 */
#include "lobby/LobbyManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "audio/SoundManager.h"
#include "data/SceneTable.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gk {

namespace {

// Without a SoundManager the click is silent and the caller carries on.
void PlayClick() {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlayClick();
}

void Deactivate(const Ref<GameObject>& g) {
  if (GameObject* o = g.get()) o->SetActive(false);
}

// Scale out and back: the bounce of a card, a counter or a refused button.
void Bounce(Transform* t, float peak, float half) {
  // Celebrate passes null for a card that has neither a level text nor a button.
  if (!t) return;
  // Tweens die with their target, so the completion may hold it plainly.
  Tweens::Scale(t, {peak, peak, 1}, half).SetEase(Ease::OutQuad).OnComplete([t, half] {
    Tweens::Scale(t, Vec3::one(), half).SetEase(Ease::InQuad);
  });
}

}  // namespace

// ------------------------------------------------------------ start-up

void LobbyManager::Start() {
  // The two Ensure calls come first because the drawing below reads the stored progress and the
  // match counts they fill in.
  EnsurePriceArrays();
  EnsureProgressDefaults();
  UpdateCurrencyBars();
  UpdateArenaProgressText();
  ShowBattle();
  Analytics::GameStarted(keys::NextLevelIndex.Get());
}

void LobbyManager::EnsureProgressDefaults() {
  // The default is put in before matchesPerArena[0] is read further down. Keys that already exist
  // are left alone, so a returning player keeps their progress.
  if (matchesPerArena.empty()) matchesPerArena = {10};
  if (!keys::ArenaIndex.Exists()) keys::ArenaIndex.Set(0);
  if (!keys::MatchIndex.Exists()) keys::MatchIndex.Set(0);
  if (!keys::BattlesTotal.Exists()) keys::BattlesTotal.Set(matchesPerArena[0]);
  if (!keys::BattlesCompleted.Exists()) keys::BattlesCompleted.Set(0);
  Settings::Flush();
}

// Brings each hero's list to four non-negative prices with a free first card. A list of another
// length is not padded but replaced: {0, 150, 250} becomes {0, 0, 0, 0}.
void LobbyManager::EnsurePriceArrays() {
  for (std::vector<int>* prices : {&inventorUnlockPrices, &wizardUnlockPrices, &samuraiUnlockPrices}) {
    if (prices->size() != 4) prices->assign(4, 0);
    (*prices)[0] = 0;
    for (int& p : *prices) p = std::max(0, p);
  }
}

// ------------------------------------------------------------ currencies and progress

int LobbyManager::Coins() const { return keys::GoldMain.Get(); }

// The one place that writes the coin balance: it floors it at 0, flushes, and redraws the counters
// so they match the store.
void LobbyManager::SetCoins(int value) {
  keys::GoldMain.Set(std::max(0, value));
  Settings::Flush();
  UpdateCurrencyBars();
}

int LobbyManager::ArenaCount() const {
  return matchesPerArena.empty() ? 1 : static_cast<int>(matchesPerArena.size());
}

// An index outside the arenas, for instance after the list got shorter, sends the player back to
// arena 0 and is corrected in the settings as well, although the method is const.
int LobbyManager::ArenaIndex() const {
  int a = keys::ArenaIndex.Get();
  if (a < 0 || a >= ArenaCount()) {
    keys::ArenaIndex.Set(0);
    return 0;
  }
  return a;
}

void LobbyManager::SetArenaIndex(int value) {
  // Unlike the getter, which falls back to 0, the setter clamps to the nearest end: with 3 arenas,
  // 5 is stored as 2.
  int hi = matchesPerArena.empty() ? 0 : std::max(0, ArenaCount() - 1);
  keys::ArenaIndex.Set(std::clamp(value, 0, hi));
  Settings::Flush();
}

// The result is at least 1, so the range 0 to total - 1 used by the match index is never empty. An
// arena past the end takes the last arena's count, and with no counts at all the answer is 10.
int LobbyManager::MatchesTotalForArena(int arenaIdx) const {
  if (matchesPerArena.empty()) return 10;
  int i = std::clamp(arenaIdx, 0, static_cast<int>(matchesPerArena.size()) - 1);
  return std::max(1, matchesPerArena[static_cast<size_t>(i)]);
}

// Clamps on reading but leaves the stored value as it is.
int LobbyManager::MatchIndex() const {
  return std::clamp(keys::MatchIndex.Get(), 0, std::max(0, MatchesTotalForArena(ArenaIndex()) - 1));
}

// The upper limit comes from the arena stored at this moment, so a caller changing both must call
// SetArenaIndex first.
void LobbyManager::SetMatchIndex(int value) {
  keys::MatchIndex.Set(std::clamp(value, 0, std::max(0, MatchesTotalForArena(ArenaIndex()) - 1)));
  Settings::Flush();
}

// Counts the matches of the arenas before the current one and adds the match index. With {10, 10,
// 10}, arena 1 and match 3 give 13.
int LobbyManager::GlobalMatchNumber() const {
  if (matchesPerArena.empty()) return MatchIndex();
  int arena = ArenaIndex();
  int sum = 0;
  for (int i = 0; i < arena && i < static_cast<int>(matchesPerArena.size()); ++i)
    sum += std::max(0, matchesPerArena[static_cast<size_t>(i)]);
  return std::max(0, sum + MatchIndex());
}

// Maps the global match number to a level index through levelOrderByGlobalMatch. Matches past the
// end of the table use its last entry, and with an empty table the match index itself is the
// level.
int LobbyManager::ComputeAndStoreNextLevelIndex() const {
  int g = GlobalMatchNumber();
  if (levelOrderByGlobalMatch.empty()) return MatchIndex();
  int v = g >= 0 && g < static_cast<int>(levelOrderByGlobalMatch.size())
              ? levelOrderByGlobalMatch[static_cast<size_t>(g)]
              : levelOrderByGlobalMatch.back();
  return std::max(0, v);
}

int LobbyManager::CurrentArenaBoardIndex() const {
  int n = static_cast<int>(arenaBoards.size());
  if (n == 0) return 0;
  // More arenas than boards wrap around: arena 5 with 3 boards shows board 2. The empty list is
  // handled above, as the remainder would divide by zero.
  return ((ArenaIndex() % n) + n) % n;
}

void LobbyManager::UpdateCurrencyBars() {
  if (Text* t = coinsTxt.get()) t->SetText(std::to_string(Coins()));
  if (Text* t = gemsTxt.get()) t->SetText(std::to_string(keys::Gems.Get()));
}

void LobbyManager::UpdateArenaProgressText() {
  // The stored match index starts at 0 and the caption at 1, so index 3 of 10 reads "4/10".
  std::string caption = fmt::format("{0}/{1}", MatchIndex() + 1, MatchesTotalForArena(ArenaIndex()));
  for (const Ref<Text>& label : areaTxt) {
    Text* t = label.get();
    // The first empty reference ends the loop, so labels placed after a gap in the list are not
    // updated.
    if (!t) break;
    t->SetText(caption);
  }
}

void LobbyManager::UpdateArenaBoardsVisual() {
  int a = CurrentArenaBoardIndex();
  for (int i = 0; i < static_cast<int>(arenaBoards.size()); ++i) {
    GameObject* b = arenaBoards[static_cast<size_t>(i)].get();
    if (!b) continue;
    // Only a board that was hidden pops, so refreshing while the same arena is shown does not
    // replay the animation.
    if (i == a && !b->activeSelf()) PopOpen(b);
    if (i != a && b->activeSelf()) b->SetActive(false);
  }
}

void LobbyManager::RefreshFromPrefsAndRedraw() {
  UpdateArenaProgressText();
  UpdateArenaBoardsVisual();
}

// Moves one match on, and into the next arena after the last match. With {10, 10, 10}, arena 0 and
// match 9 lead to arena 1 and match 0, with 10 stored as completed. After the last arena it starts
// again at arena 0, and the completed count returns to 0 with it.
void LobbyManager::AdvanceMatchProgress() {
  int total = MatchesTotalForArena(ArenaIndex());
  int next = MatchIndex() + 1;
  if (next >= total) {
    int arena = ArenaIndex();
    SetArenaIndex(arena < ArenaCount() - 1 ? arena + 1 : 0);
    next = 0;
  }
  // This must follow SetArenaIndex, because the clamp and the two totals below are worked out from
  // the arena just stored.
  SetMatchIndex(next);
  keys::BattlesCompleted.Set(std::max(0, GlobalMatchNumber()));
  keys::BattlesTotal.Set(MatchesTotalForArena(ArenaIndex()));
  Settings::Flush();
  UpdateArenaProgressText();
  UpdateArenaBoardsVisual();
}

void LobbyManager::SetProgress(int arenaIdx, int matchIdx) {
  SetArenaIndex(arenaIdx);
  SetMatchIndex(matchIdx);
  UpdateArenaProgressText();
  UpdateArenaBoardsVisual();
}

// The level index starts at 0, so 1 is added for display.
void LobbyManager::OnClickPlay() {
  ShowMessage(fmt::format("Starting Level {0}", ComputeAndStoreNextLevelIndex() + 1), greenOK);
}

void LobbyManager::OnClickAdvanceMatch() {
  AdvanceMatchProgress();
  ShowMessage("Progress advanced", greenOK);
}

void LobbyManager::OnClickResetProgress() {
  SetProgress(0, 0);
  keys::BattlesCompleted.Set(0);
  // The reset makes arena 0 current, so the total is taken from that arena.
  keys::BattlesTotal.Set(MatchesTotalForArena(0));
  Settings::Flush();
  ShowMessage("Progress reset", greenOK);
}

// ------------------------------------------------------------ tabs

void LobbyManager::ShowBattle() {
  PlayClick();
  OpenTab(ArenaBoard, battleButtonImage.get());
  UpdateArenaProgressText();
}

void LobbyManager::ShowRanking() { OpenTab(rankingBoard, rankingButtonImage.get()); }

void LobbyManager::ShowHeroes() {
  PlayClick();
  OpenTab(heroesBoard, heroesButtonImage.get());
}

// One tab's board opens, the other two and every hero page close.
void LobbyManager::OpenTab(const Ref<GameObject>& board, Image* focus) {
  // Boards are told apart by the address of the reference, so the caller must pass the member
  // itself. A copy would match none of the three, and the arena boards would not be refreshed.
  for (const Ref<GameObject>* other : {&ArenaBoard, &rankingBoard, &heroesBoard})
    if (other != &board) Deactivate(*other);
  HideAllHeroPages();
  PopOpen(board.get());
  if (&board == &ArenaBoard) UpdateArenaBoardsVisual();
  // No hero page is open on a tab, and a stale one would make ShowMessage attach its text to a
  // hidden page.
  _activePageRT = {};
  FocusButton(focus);
}

void LobbyManager::HideAllHeroPages() {
  for (const Ref<GameObject>& page : heroSingleBoards) Deactivate(page);
}

void LobbyManager::ResetAllButtonBackgrounds() {
  for (Image* img : {rankingButtonImage.get(), heroesButtonImage.get(), battleButtonImage.get()})
    if (img) img->color = normalColor;
}

void LobbyManager::FocusButton(Image* img) {
  ResetAllButtonBackgrounds();
  if (img) img->color = focusedColor;
}

void LobbyManager::OnClickStartButton() { Routines::Start(this, ClickStartTime()); }

// A routine, so the lobby keeps running while the start sound plays and the scene changes only
// after startDelay.
Routine LobbyManager::ClickStartTime() {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlayStartBattle();
  co_await WaitSeconds(startDelay);
  ComputeAndStoreNextLevelIndex();
  SceneManager::LoadScene(SceneBuildIndex(SceneId::Game));
}

// ------------------------------------------------------------ hero pages

std::string LobbyManager::UnlockKey(SlotWeaponType k) { return keys::WeaponUnlockKey(SlotWeaponTypeName(k)); }
std::string LobbyManager::LevelKey(SlotWeaponType k) { return keys::WeaponLevelKey(SlotWeaponTypeName(k)); }

// Only a stored 1 counts as unlocked. A kind with nothing stored takes its default from the key
// definitions.
bool LobbyManager::IsUnlocked(SlotWeaponType k) {
  return Settings::GetInt(UnlockKey(k), keys::WeaponUnlockedDefault(SlotWeaponTypeName(k))) == 1;
}

void LobbyManager::SetUnlocked(SlotWeaponType k, bool) { Settings::SetInt(UnlockKey(k), 1); }

int LobbyManager::GetLevel(SlotWeaponType k, int fallback) { return Settings::GetInt(LevelKey(k), fallback); }

// A negative level becomes 0, which ShowHeroPage treats as not usable.
void LobbyManager::SetLevel(SlotWeaponType k, int level) {
  Settings::SetInt(LevelKey(k), std::max(0, level));
}

// A name other than "Inventor" or "Wizard" reads the Samurai list. An index without a price gives
// 999999 instead of reading out of bounds.
int LobbyManager::GetUnlockPrice(const std::string& deck, int index) const {
  const std::vector<int>& prices = deck == "Inventor" ? inventorUnlockPrices
                                   : deck == "Wizard" ? wizardUnlockPrices
                                                      : samuraiUnlockPrices;
  if (index < 0 || index >= static_cast<int>(prices.size())) return 999999;
  return prices[static_cast<size_t>(index)];
}

// The price grows in step with the level: with a base of 100, going from level 3 to 4 costs 300.
// Both factors are at least 1, so an upgrade is never free.
int LobbyManager::GetUpgradePrice(int currentLevel) const {
  return std::max(1, upgradePriceBase) * std::max(1, currentLevel);
}

bool LobbyManager::HasEnough(int amt) const { return amt <= 0 || Coins() >= amt; }

void LobbyManager::Spend(int amt) {
  // A free card leaves here, so the balance is not rewritten and the counter does not bounce.
  if (amt <= 0) return;
  SetCoins(Coins() - amt);
  if (Text* t = coinsTxt.get()) Bounce(t->transform(), 1.12f, 0.1f);
}

std::vector<UICard>* LobbyManager::CardsOf(const std::string& deck) {
  return deck == "Inventor" ? &inventorCards : deck == "Wizard" ? &wizardCards : &samuraiCards;
}

// Rebuilds a hero's page from the stored state; the buy methods call it again after a purchase.
// Weapon state is keyed by kind and not by hero, so a kind unlocked on one page shows as unlocked
// on the others too.
void LobbyManager::ShowHeroPage(const std::string& deckName) {
  PlayClick();
  Deactivate(ArenaBoard);
  Deactivate(rankingBoard);
  Deactivate(heroesBoard);
  HideAllHeroPages();
  // The order of heroSingleBoards is fixed by this line: Inventor, Wizard, then the page for other
  // names.
  size_t p = deckName == "Inventor" ? 0 : deckName == "Wizard" ? 1 : 2;
  _activePageRT = {};
  if (p < heroSingleBoards.size())
    if (GameObject* page = heroSingleBoards[p].get()) {
      PopOpen(page);
      _activePageRT = page->transform();
    }
  std::vector<UICard>& cards = *CardsOf(deckName);
  // Cards past the weapon kinds have no stored state to show.
  for (size_t i = 0; i < cards.size() && i < cardPrefKeys.size(); ++i) {
    UICard& card = cards[i];
    SlotWeaponType k = cardPrefKeys[i];
    int level = GetLevel(k, keys::kWeaponLevelDefault);
    // Both stored values must agree: a card marked unlocked but at level 0 is drawn locked, and
    // its button offers the unlock.
    bool usable = IsUnlocked(k) && level > 0;
    if (GameObject* lock = card.lockIcon.get()) lock->SetActive(!usable);
    ApplyCardUnlockedVisual(&card, usable);
    if (Text* lvl = card.lvlTxt.get()) {
      lvl->gameObject()->SetActive(usable);
      // ApplyCardUnlockedVisual has just set the alpha of the card's texts, so the level text is
      // adjusted after it.
      if (usable) {
        lvl->color.a = 1;
        lvl->SetEnabled(true);
        lvl->SetText(std::to_string(std::max(1, level)));
      }
    }
    GameObject* btnGO = card.upgradeBtn.get();
    Button* button = btnGO ? btnGO->GetComponent<Button>() : nullptr;
    Text* caption = btnGO ? FindTMPOnButton(btnGO) : nullptr;
    if (!button || !caption) continue;
    if (GameObject* icon = GetFirstImmediateImageChild(btnGO)) icon->SetActive(usable);
    // The page is rebuilt many times with the same buttons. Without this, old listeners would pile
    // up and one press would buy several times at outdated prices.
    button->onClick.RemoveAllListeners();
    int price = usable ? GetUpgradePrice(level) : GetUnlockPrice(deckName, static_cast<int>(i));
    bool affordable = price <= 0 || Coins() >= price;
    caption->SetText(std::to_string(price));
    button->interactable = affordable;
    SetButtonAffordabilityVisual(btnGO, affordable);
    // The listeners outlive this call, so they hold Refs that can be tested at the press, and
    // their own copies of the deck, price and level.
    Ref<LobbyManager> self(this);
    Ref<Transform> btnT(btnGO->transform());
    int index = static_cast<int>(i);
    std::string deck = deckName;
    if (usable)
      button->onClick.AddListener([self, btnT, deck, index, price, level] {
        if (self) self->BuyUpgrade(deck, index, price, std::max(0, level + 1), true, btnT.get());
      });
    else
      button->onClick.AddListener([self, btnT, deck, index, price] {
        if (self) self->BuyUnlock(deck, index, price, true, btnT.get());
      });
  }
  FocusButton(heroesButtonImage.get());
}

// A refusal pulses the pressed button and says why.
bool LobbyManager::CanPay(int price, bool fromButton, Transform* button) {
  // Tested at the time of buying, since the balance may have changed after the button was drawn. A
  // price of 0 or less passes even with no coins.
  if (price <= 0 || Coins() >= price) return true;
  if (fromButton) Pulse(button);
  ShowMessage("Not enough coins!", redWarn);
  return false;
}

void LobbyManager::BuyUnlock(const std::string& deck, int index, int price, bool fromButton,
                             Transform* button) {
  if (!CanPay(price, fromButton, button)) return;
  Spend(price);
  // The index is not checked here; UnlockCard checks it, and the card buttons take theirs from a
  // loop bounded by cardPrefKeys.
  SlotWeaponType k = cardPrefKeys[static_cast<size_t>(index)];
  SetUnlocked(k, true);
  // A card needs a level above 0 as well as the unlock flag to be usable, so both are stored.
  SetLevel(k, 1);
  Settings::Flush();
  ShowHeroPage(deck);
  std::vector<UICard>& cards = *CardsOf(deck);
  // The bounce comes after the redraw, on a card that already shows its new level.
  if (index < static_cast<int>(cards.size())) Celebrate(&cards[static_cast<size_t>(index)]);
  ShowTransaction("Unlocked!", -price, greenOK);
}

void LobbyManager::BuyUpgrade(const std::string& deck, int index, int price, int newLevel, bool fromButton,
                              Transform* button) {
  if (!CanPay(price, fromButton, button)) return;
  Spend(price);
  SetLevel(cardPrefKeys[static_cast<size_t>(index)], newLevel);
  Settings::Flush();
  ShowHeroPage(deck);
  std::vector<UICard>& cards = *CardsOf(deck);
  if (index < static_cast<int>(cards.size())) Celebrate(&cards[static_cast<size_t>(index)]);
  ShowTransaction("Level Up!", -price, greenOK);
}

void LobbyManager::UnlockCard(const std::string& deckName, int index) {
  if (index < 0 || index >= static_cast<int>(cardPrefKeys.size())) return;
  // Without this check a second call would charge again and set the card back to level 1.
  if (IsUnlocked(cardPrefKeys[static_cast<size_t>(index)])) return;
  BuyUnlock(deckName, index, GetUnlockPrice(deckName, index), false, nullptr);
}

void LobbyManager::UpgradeCard(const std::string& deckName, int index) {
  if (index < 0 || index >= static_cast<int>(cardPrefKeys.size())) return;
  SlotWeaponType k = cardPrefKeys[static_cast<size_t>(index)];
  if (!IsUnlocked(k)) return;
  int level = GetLevel(k, keys::kWeaponLevelDefault);
  // For a card at level 3 with a base of 100 this charges 300 and stores level 4.
  BuyUpgrade(deckName, index, GetUpgradePrice(level), std::max(1, level) + 1, false, nullptr);
}

void LobbyManager::ApplyCardUnlockedVisual(const UICard* ui, bool usable) {
  if (!ui) return;
  Transform* root = nullptr;
  // The card's root is not stored in UICard. It is taken as the parent of the button or, without
  // one, of the level text.
  Transform* btn = ui->upgradeBtn ? ui->upgradeBtn->transform() : nullptr;
  if (btn)
    root = btn->parent();
  else if (ui->lvlTxt)
    root = ui->lvlTxt->transform()->parent();
  if (!root) return;
  GameObject* lock = ui->lockIcon.get();
  for (Image* img : root->gameObject()->GetComponentsInChildren<Image>(true)) {
    // The lock must stay fully visible on a dimmed card, and the button has its own fading by
    // affordability.
    if (img->gameObject() == lock || IsUnder(img->transform(), btn)) continue;
    img->color.a = usable ? 1.0f : 0.5f;
  }
  for (Text* txt : root->gameObject()->GetComponentsInChildren<Text>(true)) {
    if (IsUnder(txt->transform(), btn)) continue;
    txt->color.a = usable ? 1.0f : 0.65f;
  }
}

void LobbyManager::SetButtonAffordabilityVisual(GameObject* buttonGO, bool affordable) {
  if (!buttonGO) return;
  // A group fades the button with its caption and icon together and leaves their own colours
  // alone; it is added on first use.
  auto* group = buttonGO->GetComponent<CanvasGroup>();
  if (!group) group = buttonGO->AddComponent<CanvasGroup>();
  group->alpha = affordable ? 1.0f : 0.45f;
}

Text* LobbyManager::FindTMPOnButton(GameObject* buttonGO) {
  if (!buttonGO) return nullptr;
  Transform* t = buttonGO->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* c = t->GetChild(i);
    // A direct child with this exact name is preferred, so a text nested deeper in the button is
    // taken only when there is none.
    if (c->gameObject()->name == "Text (TMP)")
      if (Text* txt = c->gameObject()->GetComponent<Text>()) return txt;
  }
  return buttonGO->GetComponentInChildren<Text>(true);
}

GameObject* LobbyManager::GetFirstImmediateImageChild(GameObject* buttonGO) {
  if (!buttonGO) return nullptr;
  Transform* t = buttonGO->transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (t->GetChild(i)->gameObject()->GetComponent<Image>()) return t->GetChild(i)->gameObject();
  return nullptr;
}

// ------------------------------------------------------------ messages and celebrations

void LobbyManager::ShowMessage(const std::string& message, Color color, Transform* overrideParent) {
  GameObject* tmpl = messagePrefab.get();
  if (!tmpl) {
    Log::Warning("[LobbyManager] Message Prefab is not assigned.");
    return;
  }
  std::string line = message;
  // The message is kept to one line, so breaks and tabs in it turn into spaces.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  // The parent is chosen in order: the one given, the open hero page, the canvas holding the coin
  // counter, and last this object if it is a rect.
  Transform* parent = overrideParent;
  if (!parent) parent = _activePageRT.get();
  if (!parent && coinsTxt)
    if (Canvas* c = Canvas::Of(coinsTxt->gameObject())) parent = c->transform();
  if (!parent && transform()->isRect) parent = transform();
  GameObject* copy = Instantiate(tmpl, parent, false);
  Transform* t = copy->transform();
  t->isRect = true;
  t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  t->SetPivot({0.5f, 0.5f});
  t->SetAnchoredPosition({0, 0});
  t->SetLocalScale(Vec3::one());
  if (Text* txt = copy->GetComponentInChildren<Text>(true)) {
    txt->SetText(line);
    txt->color = color;
    txt->alignment = TextAnchor::MiddleCenter;
    txt->wrap = false;
    txt->overflow = TextOverflow::Overflow;
    txt->maxLines = 1;
    // The outline is a quarter of the face's stroke weight, in pixels at this size.
    txt->outlineWidth = std::max(1.0f, 0.25f * txt->fontSize * 0.12f);
    txt->outlineColor = whiteShadow;
  }
  auto* group = copy->GetComponent<CanvasGroup>();
  if (!group) group = copy->AddComponent<CanvasGroup>();
  group->alpha = 0;
  t->SetLocalScale({0.96f, 0.96f, 1});
  // Both tweens are bound to the copy, so they never outlive what they touch.
  Tweens::Value(copy, 0, 1, std::max(messageFadeIn, 0.01f), [group, t](float v) {
    group->alpha = v;
    // The scale follows the fade, from 0.96 to 1: at v = 0.5 it is 0.98. Values outside 0 to 1 are
    // held at the ends.
    float s = v < 0 ? 0.96f : 0.96f + 0.04f * std::min(v, 1.0f);
    t->SetLocalScale({s, s, 1});
  });
  // The fade-out waits for the fade-in and the hold. With the default times it starts at 1.05 s,
  // and the copy is destroyed at about 1.4 s.
  Tweens::Value(copy, 1, 0, std::max(messageFadeOut, 0.01f), [group](float v) { group->alpha = v; })
      .SetDelay(std::max(0.0f, messageFadeIn + messageHold))
      .OnComplete([copy] { Destroy(copy); });
}

void LobbyManager::ShowTransaction(const std::string& label, int delta, Color color) {
  std::string prefix;
  // A price of 150 arrives as -150 and gives "-150  •  Unlocked!", while a free card shows the
  // label alone. Negating as long long keeps the smallest int from overflowing.
  if (delta != 0)
    prefix = (delta > 0 ? "+" : "-") + std::to_string(delta > 0 ? delta : -static_cast<long long>(delta));
  ShowMessage(prefix.empty() ? label : prefix + "  •  " + label, color, nullptr);
}

void LobbyManager::PopOpen(GameObject* go) {
  if (!go) return;
  Tweens::KillTarget(go);
  if (!go->activeSelf()) go->SetActive(true);
  // The floors keep a badly set field from giving a zero scale, a peak below the final size or a
  // tween without duration. By default the object goes from 0.9 to 1.12 and back to 1 in 0.3 s.
  float start = std::max(popStartScale, 0.01f);
  float peak = std::max(popPeakScale, 1.0f);
  float settle = std::max(popSettleTime, 0.01f);
  Transform* t = go->transform();
  t->SetLocalScale({start, start, start});
  Tweens::Scale(t, {peak, peak, peak}, std::max(popInTime, 0.01f))
      .SetEase(Ease::OutQuad)
      .OnComplete([t, settle] { Tweens::Scale(t, Vec3::one(), settle).SetEase(Ease::InQuad); });
}

void LobbyManager::Pulse(Transform* t) {
  if (!t) return;
  // A press during an earlier pulse would otherwise start from a half-grown scale.
  t->SetLocalScale(Vec3::one());
  Bounce(t, 1.05f, 0.08f);
}

void LobbyManager::Celebrate(const UICard* ui) {
  if (!ui) return;
  Transform* anchor = ui->lvlTxt       ? ui->lvlTxt->transform()
                      : ui->upgradeBtn ? ui->upgradeBtn->transform()
                                       : nullptr;
  Bounce(anchor, 1.12f, 0.1f);
}

// An object counts as being under itself, so the button's own image is left out of the dimming
// too. A null parent gives false, so a card without a button excludes nothing on this account.
bool LobbyManager::IsUnder(const Transform* t, const Transform* maybeParent) {
  if (!t || !maybeParent) return false;
  for (const Transform* p = t; p; p = p->parent())
    if (p == maybeParent) return true;
  return false;
}

}  // namespace gk
