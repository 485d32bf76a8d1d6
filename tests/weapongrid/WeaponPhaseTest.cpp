/*
 * Checks the weapon phase from the start of a battle to the press on Fight: buying, rerolling,
 * unlocking cells, covering weapons with pieces, refills and the developer keys. Most tests open a
 * board through the fixture, write gold or levels directly, trigger one action, then compare
 * stored gold, button state, texts and deck values. Since such writes bypass the game's own
 * updates, some tests call a refresh method before they look. The last three need no scene: they
 * check icon choice, the faults reported for malformed records, and the shipped weapon data.
 */
#include <nlohmann/json.hpp>
#include <set>

#include "attacks/CardDeckAnimator.h"
#include "battle/LevelData.h"
#include "data/ContentCheck.h"
#include "platform/Assets.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "tests/platform/ScopedContentDir.h"
#include "tests/weapongrid/WeaponGridFixture.h"
#include "ui/UIManager.h"

namespace gk::test {
namespace {

class WeaponPhase : public WeaponGridTest {};

// Reads the store's own values instead of asking Settings, so a change still waiting for a flush
// does not show. The -999 for a missing key cannot be mistaken for a real balance of 0.
int FlushedGold() {
  auto& disk = dynamic_cast<MemorySettingsStore&>(Settings::store()).values();
  auto it = disk.find("gold");
  return it == disk.end() ? -999 : std::get<int>(it->second);
}

TEST_F(WeaponPhase, BattleStartsWithThreeWeaponsAndTheLevelsLocksOnDistinctCells) {
  Open(5, 4, 140, 4);
  EXPECT_TRUE(TetrisWeaponManager::isTetrisScene);
  // A set drops repeats, so three weapons and four locks give 7 entries only if no two share a
  // cell.
  std::set<std::pair<int, int>> taken;
  for (auto& w : phase()->spawnedWeapons) {
    taken.insert({w->gridPosition.x, w->gridPosition.y});
    EXPECT_EQ(w->WeaponType, SlotWeaponType::Arrow) << "a fresh install has only Arrow unlocked";
  }
  int locked = 0;
  for (auto& s : board()->inventorySlots)
    if (!s->Unlocked) {
      ++locked;
      taken.insert({s->gridPosition.x, s->gridPosition.y});
    }
  EXPECT_EQ(phase()->spawnedWeapons.size(), 3u);
  EXPECT_EQ(locked, 4);
  EXPECT_EQ(taken.size(), 7u);
  EXPECT_EQ(CellAt(2, 1)->gameObject()->name, "Cell 2 1");
}

TEST_F(WeaponPhase, BuyChargesOnlyWhenItPlacedAFullSetAndExactGoldLeavesZero) {
  Open(2, 2, 140, 0);  // four cells: three weapons at the start, one left
  Settings::SetInt("gold", 3);
  // Gold was written straight to Settings, so the button must be refreshed before its state means
  // anything.
  phase()->UIRefleshGame();
  ASSERT_TRUE(phase()->BuyButton->interactable);
  phase()->Buy();
  EXPECT_EQ(phase()->spawnedWeapons.size(), 4u) << "the weapon placed before the pool ran out stays";
  EXPECT_EQ(Settings::GetInt("gold", 0), 3) << "an exhausted pool charges nothing";

  // Shuffle refills the pool; now a full Buy with exactly the price.
  inv()->ResetgridSlotForWeapons();
  phase()->Buy();
  EXPECT_EQ(Settings::GetInt("gold", 0), 0);
  EXPECT_FALSE(phase()->BuyButton->interactable);
  EXPECT_EQ(phase()->BuyButtonPrice->text(), "3");
}

// Each way of spending run gold, called with one coin too few and then with two
// to spare: refused without a charge, then charged and on disk at once.
TEST_F(WeaponPhase, SpendingRefusesTooLittleGoldAndFlushesEveryCharge) {
  Open();
  InventorySlot* cell = QuietCell();
  // The board was opened without locks, so one is made here for the unlock case to remove.
  cell->LockSlot();
  struct Case {
    const char* what;
    int price;  // the fixture's prices
    std::function<void()> spend;
    std::function<int()> done;  // grows when the spend took effect
  } cases[] = {
      {"buy", 3, [&] { phase()->Buy(); }, [&] { return static_cast<int>(phase()->spawnedWeapons.size()); }},
      {"reroll", 1, [&] { phase()->Reroll(); }, [&] { return inv()->spawnName; }},
      {"unlock a cell", 4,
       [&] {
         cell->UnlockButtondActive();
         Frames(30);  // the button's animation
       },
       [&] { return cell->Unlocked ? 1 : 0; }},
  };
  // The cases share one scene and run in order, but each sets its own gold first, so no balance
  // carries over. For the unlock, 3 coins are refused, then 6 - 4 leaves 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings::SetInt("gold", c.price - 1);
    Settings::Flush();
    // Compared against growth, not a fixed number, because earlier cases and the opening have
    // already raised some of these counts.
    const int before = c.done();
    c.spend();
    EXPECT_EQ(c.done(), before) << "too little gold";
    EXPECT_EQ(Settings::GetInt("gold", 0), c.price - 1);

    Settings::SetInt("gold", c.price + 2);
    // Puts the higher balance on disk first, so a 2 found there afterwards can only come from the
    // charge being flushed.
    Settings::Flush();
    c.spend();
    EXPECT_GT(c.done(), before);
    EXPECT_EQ(Settings::GetInt("gold", 0), 2);
    EXPECT_EQ(FlushedGold(), 2) << "the charge must reach the disk before anything else happens";
    EXPECT_EQ(GameManager::Instance->uIManager->coinsTxt->text(), "2") << "the HUD shows it";
  }
}

TEST_F(WeaponPhase, UnlockWithExactlyThePriceFreesTheCellAfterItsAnimation) {
  Open();
  InventorySlot* cell = QuietCell();
  cell->LockSlot();
  EXPECT_EQ(cell->lockText->text(), "4");
  Settings::SetInt("gold", 3);
  Click(cell->slotUnlockButton->transform());
  EXPECT_FALSE(cell->Unlocked) << "too little gold";
  Settings::SetInt("gold", 4);
  Click(cell->slotUnlockButton->transform());
  Click(cell->slotUnlockButton->transform());  // a second press while it animates charges nothing
  EXPECT_EQ(Settings::GetInt("gold", 0), 0);
  // The board reports a locked cell as occupied, and this must hold until the animation ends even
  // though the gold is already gone.
  EXPECT_NE(board()->GetPlacedAt(cell->gridPosition.x, cell->gridPosition.y), nullptr)
      << "still locked mid-animation";
  Frames(30);
  EXPECT_TRUE(cell->Unlocked);
  EXPECT_FALSE(cell->slotUnlockButton->gameObject()->activeSelf());
  EXPECT_EQ(board()->GetPlacedAt(cell->gridPosition.x, cell->gridPosition.y), nullptr);
  EXPECT_EQ(Settings::GetInt("gold", 0), 0);
}

TEST_F(WeaponPhase, CoverageAndPowerFollowThePieceAndItsKindsLevels) {
  Open();
  StaticWeapon* w = phase()->spawnedWeapons[0].get();
  const SlotWeaponsSO* so = w->weaponData;
  DraggableWeapon* d = Offered("Single");
  DragTo(d, CellAt(w->gridPosition.x, w->gridPosition.y)->transform());
  d->placedWeapon->GetLevel(2);  // level 3
  // Levels count from 1, so level 2 reads Damage[1] = 20. LevelCountdawn is left at 1 and still
  // reads entry 0, an interval of 2. With the piece at level 3 the power is 20 * 3 = 60.
  phase()->weaponSettings[0].Level = 2;
  // Writing the setting alone does not reach the deck; this call passes the new values on.
  phase()->WeaponsSettingCheck();
  auto* deck = w->cardDeckAnimator.get();
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->count, 3);
  EXPECT_FLOAT_EQ(deck->damage, so->Damage[1]);
  EXPECT_FLOAT_EQ(deck->fireInterval, so->Countdawn[0]);
  EXPECT_FLOAT_EQ(phase()->Power, so->Damage[1] * 3);
  EXPECT_EQ(w->icon->sprite, "i1");

  // Moved off the weapon: it sleeps and the power drops.
  DragTo(d, QuietCell()->transform());
  EXPECT_FALSE(w->isActive);
  EXPECT_FLOAT_EQ(phase()->Power, 0);
  EXPECT_EQ(phase()->PowerText->text(), "0");
}

TEST_F(WeaponPhase, PowerTextShowsThePowerTruncated) {
  Open();
  // The total keeps its fraction and only the text is cut: 2.9 shows 2, then 2.9 + 0.2 = 3.1 shows
  // 3. Adding to the shown 2 would have left it at 2.
  phase()->PowerFunc(2.9f, true);
  EXPECT_EQ(phase()->PowerText->text(), "2");
  phase()->PowerFunc(0.2f, false);
  EXPECT_EQ(phase()->PowerText->text(), "3");
}

TEST_F(WeaponPhase, RefillOffersAPartnerForAnOwnedPieceAtItsLevel) {
  Open();
  DraggableWeapon* d = Offered("Tower");
  DragTo(d, QuietCell()->transform());
  d->placedWeapon->GetLevel(1);
  Log::Capture log;
  // The owned Tower is now level 2, so the refill must offer another of the same kind at level 2,
  // in whichever spawn cell it lands.
  inv()->SpawnWeapons();
  EXPECT_TRUE(log.Contains("Merge üçün silah tapıldı: Tower Level: 2 AllWeaponMergeNum"));
  bool offered = false;
  for (int i = 0; i < 3; ++i)
    if (DraggableWeapon* p = PieceIn(SpawnCell(i));
        p && p->weaponData == Kind("Tower") && p->placedWeapon->WeaponLevel == 2)
      offered = true;
  EXPECT_TRUE(offered);
}

TEST_F(WeaponPhase, TheThirdTutorialRefillRaisesEveryPieceOneLevel) {
  Open();
  inv()->isTutorialSpawn = true;
  // Runs one refill past the third to show that the raise does not last: the levels go 1, 1, 2, 1.
  for (int refill = 1; refill <= 4; ++refill) {
    inv()->SpawnWeapons();
    for (int i = 0; i < 3; ++i) {
      DraggableWeapon* p = PieceIn(SpawnCell(i));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->weaponData, catalogue->pieces[static_cast<size_t>(i)].get()) << "catalogue order";
      EXPECT_EQ(p->placedWeapon->WeaponLevel, refill == 3 ? 2 : 1) << "refill " << refill;
    }
  }
}

TEST_F(WeaponPhase, FightClosesThePhaseAndRerollChargesItsPrice) {
  Open();
  Settings::SetInt("gold", 1);
  // spawnName serves as a refill counter here: a refill of the row raises it by 6, so an unchanged
  // value means no refill took place.
  const int before = inv()->spawnName;
  phase()->Reroll();
  EXPECT_EQ(Settings::GetInt("gold", 0), 0);
  EXPECT_EQ(inv()->spawnName, before + 6);
  phase()->Reroll();
  EXPECT_EQ(inv()->spawnName, before + 6) << "no gold, no reroll";
  Click(phase()->FightButton->transform());
  EXPECT_FALSE(TetrisWeaponManager::isTetrisScene);
  EXPECT_EQ(phase()->TetrisCancas->sortingOrder, 2);
  EXPECT_FALSE(phase()->AnimatorController->GetBool("UpTetrisBool"));
}

TEST_F(WeaponPhase, DeveloperKeysRefillBuyForFreeLockAndDescribeTheBoard) {
  Open();
  // With no gold at all, the three extra weapons after Z prove that the key skips the price.
  Settings::SetInt("gold", 0);
  const int names = inv()->spawnName;
  const size_t weapons = phase()->spawnedWeapons.size();
  // Runs a frame after the press and another after the release, so the game sees both and the next
  // key starts from a released state.
  auto tap = [](Key k) {
    Input::PressKey(k);
    Frames(1);
    Input::ReleaseKey(k);
    Frames(1);
  };
  tap(Key::C);
  EXPECT_EQ(inv()->spawnName, names + 6);
  tap(Key::Z);
  EXPECT_EQ(phase()->spawnedWeapons.size(), weapons + 3);
  EXPECT_EQ(Settings::GetInt("gold", 0), 0);
  int lockedBefore = 0, lockedAfter = 0;
  for (auto& s : board()->inventorySlots) lockedBefore += s->Unlocked ? 0 : 1;
  // Sets how many cells X locks, so the expected growth is known.
  RandomWeaponSpawner::instance->spawnLockCount = 2;
  tap(Key::X);
  for (auto& s : board()->inventorySlots) lockedAfter += s->Unlocked ? 0 : 1;
  EXPECT_EQ(lockedAfter, lockedBefore + 2);
  tap(Key::Space);
  EXPECT_NE(board()->line.find("TempPlacedWeapon"), std::string::npos);
}

TEST_F(WeaponPhase, GetNewIconIndexesTheMapDirectly) {
  // Uses its own four icons because the fixture's kinds have three, too few for the highest levels
  // tried here.
  SlotWeaponsSO so;
  so.icons = {"a", "b", "c", "d"};
  // After entry 0, two neighbouring arguments share an icon: 1 and 2 give b, 3 and 4 give c, 5 and
  // 6 give d.
  const char* expected[] = {"a", "b", "b", "c", "c", "d", "d"};
  Log::Capture log;
  for (int level = 0; level < 7; ++level) EXPECT_EQ(so.GetNewIcon(level), expected[level]) << level;
  EXPECT_TRUE(log.Contains("GetNewIcon 3"));
  WeaponSetting fresh;
  EXPECT_EQ(fresh.Level, 1);
  EXPECT_EQ(fresh.LevelCountdawn, 1);
}

TEST_F(WeaponPhase, MalformedWeaponRecordsNameFileMemberAndFault) {
  struct Case {
    const char* json;
    const char* fault;
  };
  // Every record carries one fault, and the message must lead to it by file, list index and
  // member. Only the start of the wording is compared, so the rest of a message may change freely.
  const Case cases[] = {
      {R"({"pieces": [{"name": "A", "shapeOffsets": [[0]]}]})",
       "w.json: pieces[0].shapeOffsets[0]: expected a pair"},
      {R"({"battleWeapons": [{"name": "B", "weaponName": "Sword"}]})",
       "w.json: battleWeapons[0].weaponName: unknown"},
      {R"({"battleWeapons": [{"name": "B", "Countdawn": [0]}]})",
       "w.json: battleWeapons[0].Countdawn[0]: a fire"},
      {R"({"weaponSettings": [{"slotWeaponsSO": "Nope"}]})",
       "w.json: weaponSettings[0].slotWeaponsSO: unknown"},
      {R"({"pieces": [{"levelWeapon": 1}]})", "w.json: pieces[0].name: missing"},
  };
  for (const Case& c : cases) {
    try {
      // The file name is just a label for messages; the JSON comes from the string.
      ParseWeapons(nlohmann::json::parse(c.json), "w.json");
      ADD_FAILURE() << c.json;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST_F(WeaponPhase, ShippedWeaponContentPassesItsCheck) {
  ScopedContentDir shipped(std::string(GRIDKEEP_SOURCE_DIR) + "/content");
  // Registered before RunAll so that the weapon check is among those run.
  RegisterWeaponContentCheck();
  std::vector<ContentFault> faults = ContentCheck::RunAll();
  // RunAll may also report faults in other content; only files with "weapons" in their name fail
  // this test.
  for (auto& f : faults)
    if (f.file.find("weapons") != std::string::npos) ADD_FAILURE() << f.member << ": " << f.message;
}

}  // namespace
}  // namespace gk::test
