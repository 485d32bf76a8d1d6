/*
 * Drives the tutorial manager on a small hand-built scene and checks what it shows, blocks and
 * stores. Two parts of the manager are covered: the sequence of five hints, begun by StartTutorial
 * and moved on by presses of the hint buttons, and the frame-by-frame upkeep of the FIGHT button
 * and the loose hands, which runs without the sequence. Tests write the Settings keys first, call
 * Build, then alternate input with stepped frames before they look at the scene. Settings, the
 * analytics reports, the time scale and TutorialManager::Instance are global state, so each test
 * begins with a fresh store and no reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Analytics.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/ui/UiTestUtil.h"
#include "tutorial/TutorialManager.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/WeaponPiece.h"

namespace gk {
namespace {

// A weapon panel reduced to what the tutorial touches: a spawn row of three
// slots, Buy and FIGHT, five hint steps each with a raised canvas, a hand and
// a button, the dimming panel and the guard hands.
class TutorialTest : public test::EngineTest {
 protected:
  // The memory store keeps keys written by one test, such as TutorialFinish, from deciding whether
  // the next one shows hints. It is installed before Build, because the stored values must be in
  // place when the manager starts.
  void SetUp() override {
    EngineTest::SetUp();
    Settings::Use(std::make_unique<MemorySettingsStore>());
    Analytics::ClearReports();
  }

  // Builds the whole scene and returns its manager. Keys that steer the hints must be set before
  // the call. With startHints false the sequence never begins, so no panel or hint gets in the way
  // of the FIGHT, Buy and moving-hand checks.
  TutorialManager* Build(bool startHints = true) {
    Canvas* canvas = CreateCanvas("Canvas", nullptr, 10);
    Transform* root = canvas->transform();
    CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* mgrObj = CreateGameObject("Tutorial");
    // The manager's object stays inactive until all its references are filled in at the end of
    // Build. Activated earlier, it could run its startup on a half-wired scene.
    mgrObj->SetActive(false);
    auto* tm = mgrObj->AddComponent<TutorialManager>();
    auto* inv = CreateGameObject("Inventory")->AddComponent<InventoryManager>();
    // The slots sit at x = -300, 0 and 300. Each gets a bare child object as its piece, without a
    // DraggableWeapon; a test that needs a shape adds that component itself.
    for (int i = 0; i < 3; ++i) {
      GameObject* slot =
          CreateRect("Spawn " + std::to_string(i), root, {{-300.0f + 300 * i, -600}, {200, 200}});
      inv->spawnSlots.emplace_back(slot->AddComponent<InventorySlot>());
      CreateGameObject("Piece", slot->transform());
    }
    tm->inventoryManager = inv;
    auto button = [&](const char* name, Vec2 pos) {
      GameObject* g = CreateRect(name, root, {pos, {200, 120}});
      g->AddComponent<Image>();
      return g->AddComponent<Button>();
    };
    fight = button("FightButton", {350, -850});
    buy = button("BuyButton", {-350, -850});
    tm->fightButton = fight;
    tm->buyButton = buy;
    GameObject* panel = CreateStretchedRect("DimPanel", root);
    // An alpha of 200 out of 255 is about 0.78. Tests read it back through PanelAlpha as the
    // dimmed value to return to.
    panel->AddComponent<Image>()->color = Color::Rgb255(10, 12, 30, 200);
    auto* panelLayer = panel->AddComponent<Canvas>();
    panelLayer->overrideSorting = true;
    // The panel's order 3 lies between the resting order 1 of a step and the raised order 6 that
    // Steps looks for. A raised step is therefore drawn above the dimming and can be pressed,
    // while the others stay beneath it.
    panelLayer->sortingOrder = 3;
    tm->Panels = panel;
    panel->SetActive(false);  // shown by the sequence only
    // HandCanvases, HandImages and HandButtons are parallel lists: index i in each belongs to step
    // i, so they must be filled in the same order. The button is a child of the hand and the hand
    // a child of the lifted canvas, so hiding a hand also takes its button away.
    for (int i = 0; i < 5; ++i) {
      GameObject* lifted =
          CreateRect("Step " + std::to_string(i), root, {{-400.0f + 200 * i, 300}, {150, 150}});
      auto* c = lifted->AddComponent<Canvas>();
      c->overrideSorting = true;
      c->sortingOrder = 1;
      tm->HandCanvases.emplace_back(c);
      GameObject* hand =
          CreateRect("HintHand " + std::to_string(i), lifted->transform(), {{0, 0}, {150, 150}});
      tm->HandImages.emplace_back(hand);
      GameObject* b = CreateRect("HintButton " + std::to_string(i), hand->transform(), {{0, 0}, {150, 150}});
      b->AddComponent<Image>();
      tm->HandButtons.emplace_back(b->AddComponent<Button>());
      hand->SetActive(false);
    }
    GameObject* moving = CreateRect("SpawnHand", root, {{0, -500}, {100, 100}});
    tm->hand = moving;
    // Point A is where the moving hand starts and point B is 500 units above it, which gives the
    // swing test a long path to measure.
    tm->pointA = CreateRect("PointA", root, {{0, -500}, {10, 10}})->transform();
    tm->pointB = CreateRect("PointB", root, {{0, 0}, {10, 10}})->transform();
    tm->handFight = CreateRect("HandFight", fight->transform(), {{0, 100}, {100, 100}});
    tm->handBuy = CreateRect("HandBuy", buy->transform(), {{0, 100}, {100, 100}});
    mgrObj->SetActive(true);
    // Two frames let the activated manager start up before the sequence is asked for.
    Frames(2);
    if (startHints) tm->StartTutorial();
    return tm;
  }

  // Which hint hands show and which canvases are raised, as "hands|raised".
  static std::string Steps(const TutorialManager& tm) {
    // The first hint gives "0|0", and "|" means that no hand shows and no canvas is raised.
    // Keeping the two halves apart exposes a step whose hand and canvas disagree.
    std::string hands, raised;
    for (size_t i = 0; i < tm.HandImages.size(); ++i) {
      if (tm.HandImages[i]->activeSelf()) hands += std::to_string(i);
      if (tm.HandCanvases[i]->sortingOrder == 6) raised += std::to_string(i);
    }
    return hands + "|" + raised;
  }
  static float PanelAlpha(const TutorialManager& tm) { return tm.Panels->GetComponent<Image>()->color.a; }
  // Callers step frames afterwards, so that the removal and the manager's reaction to it have both
  // happened before they check.
  static void EmptySpawnRow(const TutorialManager& tm) {
    for (const auto& s : tm.inventoryManager->spawnSlots)
      for (Transform* piece : s->transform()->children()) Destroy(piece->gameObject());
  }

  // Set by Build and replaced by the next Build; they must not be used after the engine is shut
  // down.
  Button* fight = nullptr;
  Button* buy = nullptr;
};

// Each case needs a scene of its own, since the manager decides on the stored values and a second
// manager in the same scene removes itself.
TEST_F(TutorialTest, HintsRunOnlyAtLevelOneWhileTheTutorialIsUnfinished) {
  struct Case {
    int finished, level;
    const char* steps;
  };
  // Only a stored finish of exactly 1 counts as finished: {2, 1} still shows the first hint,
  // "0|0". Levels 0 and 2 check both sides of the one level that has hints.
  for (const Case& c : {Case{0, 1, "0|0"}, {1, 1, "|"}, {0, 0, "|"}, {0, 2, "|"}, {2, 1, "0|0"}}) {
    Settings::Use(std::make_unique<MemorySettingsStore>());
    Settings::SetInt("TutorialFinish", c.finished);
    Settings::SetInt("NextLevelIndex", c.level);
    TutorialManager* tm = Build();
    const std::string label = "finished " + std::to_string(c.finished) + " level " + std::to_string(c.level);
    EXPECT_EQ(Steps(*tm), c.steps) << label;
    const bool hints = std::string(c.steps) != "|";
    EXPECT_EQ(tm->Panels->activeSelf(), hints) << label;
    EXPECT_EQ(Settings::GetInt("TutorialStart", 0), hints ? 1 : 0) << label;
    // Clicks on the buttons do nothing outside the sequence.
    if (!hints) {
      // The handlers are invoked directly because the hands, and with them the buttons, are hidden
      // and could not be hit by a click.
      for (const auto& b : tm->HandButtons) b->onClick.Invoke();
      Frames(1);
      EXPECT_EQ(Settings::GetInt("TutorialFinish", 0), c.finished) << label;
      EXPECT_EQ(Steps(*tm), "|") << label;
    }
    // The game-started report carries the stored level.
    ASSERT_FALSE(Analytics::reports().empty());
    EXPECT_EQ(Analytics::reports().back()["level"], c.level) << label;
    // Drops the scene, including the manager, so the next Build starts from nothing. The engine is
    // initialised again after the last case too, which leaves it running when the test ends.
    Engine::Shutdown();
    Engine::Init();
  }
}

// Walks the sequence with real clicks, so each press also proves that the raised button is
// reachable above the panel.
TEST_F(TutorialTest, FivePressesLeadThroughTheStepsAndFinishTheTutorial) {
  Settings::SetInt("NextLevelIndex", 1);
  TutorialManager* tm = Build();
  const float dim = PanelAlpha(*tm);
  // A visible starting alpha gives the later comparisons meaning; with a dim of 0, lifted and
  // restored dimming would look the same.
  EXPECT_GT(dim, 0.5f);
  // Entry i is the state after press i. Press 0 turns the initial "0|0" into "1|1", and press 4
  // leaves nothing raised.
  const char* expected[] = {"1|1", "2|2", "3|3", "4|4", "|"};
  Frames(1);
  EXPECT_FALSE(tm->hand->activeSelf()) << "the drag hand waits while a hint shows";
  for (int i = 0; i < 5; ++i) {
    test::Click(tm->HandButtons[static_cast<size_t>(i)]->transform());
    EXPECT_EQ(Steps(*tm), expected[i]) << "after step " << i;
    EXPECT_EQ(tm->hand->activeSelf(), i == 4) << "after step " << i << "; no piece is taken yet";
    if (i == 2) {
      // Only the colour turns transparent here. The panel object stays active, so it goes on
      // catching touches meant for the controls below.
      EXPECT_EQ(PanelAlpha(*tm), 0) << "step 2 lifts the dimming";
    }
    EXPECT_EQ(tm->Panels->activeSelf(), i < 4) << "the panel blocks touches until the end";
  }
  EXPECT_FALSE(tm->Panels->activeSelf());
  EXPECT_EQ(Settings::GetInt("TutorialFinish", 0), 1);
  EXPECT_GT(Settings::pendingCount(), 0u) << "the finish waits for the next flush";
  // The dimming comes back two seconds after step 2, on the hidden panel.
  Engine::StepSeconds(2.1f);
  EXPECT_EQ(PanelAlpha(*tm), dim);
}

// Presses 0, 1 and 2 start the two-second wait, and the test then checks that it is counted in
// scaled game time.
TEST_F(TutorialTest, StepTwoDimsAgainAfterTwoSecondsOfRunningTime) {
  Settings::SetInt("NextLevelIndex", 1);
  TutorialManager* tm = Build();
  const float dim = PanelAlpha(*tm);
  for (int i = 0; i < 3; ++i) test::Click(tm->HandButtons[static_cast<size_t>(i)]->transform());
  EXPECT_EQ(Steps(*tm), "3|3") << "the next step shows at once";
  EXPECT_EQ(PanelAlpha(*tm), 0);
  // Three seconds pass at scale 0, longer than the whole wait, so a timer on real time would have
  // brought the dimming back here.
  Time::timeScale = 0;
  Engine::StepSeconds(3);
  EXPECT_EQ(PanelAlpha(*tm), 0) << "paused time holds the dimming off";
  Time::timeScale = 1;
  // The two steps straddle the limit: after 1.5 s of running time the panel is still clear, and
  // after 1.5 + 0.6 = 2.1 s it is dim again.
  Engine::StepSeconds(1.5f);
  EXPECT_EQ(PanelAlpha(*tm), 0);
  Engine::StepSeconds(0.6f);
  EXPECT_EQ(PanelAlpha(*tm), dim);
  // Only the raised step can be pressed: the panel covers the others.
  test::Click(tm->HandButtons[0]->transform());
  EXPECT_EQ(Steps(*tm), "3|3");
}

// The rule holds without the hint sequence. FIGHT opens only when the last of the three pieces is
// gone, whereas the moving hand already leaves with the first.
TEST_F(TutorialTest, FightStaysDisabledWhileAPieceIsLeftInTheSpawnRow) {
  TutorialManager* tm = Build(false);
  Frames(2);
  EXPECT_FALSE(fight->interactable);
  EXPECT_FALSE(tm->handFight->activeSelf());
  // Two of three taken: still held.
  for (int i = 0; i < 2; ++i)
    Destroy(tm->inventoryManager->spawnSlots[static_cast<size_t>(i)]->transform()->GetChild(0)->gameObject());
  Frames(2);
  EXPECT_FALSE(fight->interactable);
  EXPECT_FALSE(tm->hand->activeSelf()) << "the moving hand leaves with the first piece";
  EmptySpawnRow(*tm);
  Frames(2);
  EXPECT_TRUE(fight->interactable);
  EXPECT_TRUE(tm->handFight->activeSelf());
  test::Click(fight->transform());
  EXPECT_TRUE(tm->FightBool);
  Frames(1);
  // The reference itself tests as empty here, unlike the activeSelf checks above, which only tell
  // a hidden hand from a shown one.
  EXPECT_FALSE(tm->handFight) << "the fight hand is gone for good";
  // A refilled row after the first fight no longer holds FIGHT back, and the
  // moving hand does not come back.
  for (const auto& s : tm->inventoryManager->spawnSlots) CreateGameObject("Piece", s->transform());
  Frames(2);
  EXPECT_TRUE(fight->interactable);
  EXPECT_FALSE(tm->hand->activeSelf());
}

// A piece no spot of the board can take must not hold FIGHT back, or a
// player without the gold to reroll could never go on.
TEST_F(TutorialTest, APieceThatFitsNowhereDoesNotHoldFightBack) {
  // All three slots still hold a piece when FIGHT opens, so the manager must weigh each piece
  // against the board and not merely count them.
  TutorialManager* tm = Build(false);
  auto* grid = CreateGameObject("Grid")->AddComponent<GridInventory>();
  grid->width = 2;
  grid->height = 1;  // a strip: a vertical domino fits nowhere on it
  tm->inventoryManager->gridInventory = grid;
  // The pieces point at these locals, so they have to outlive the frames stepped below. The domino
  // needs two rows and the strip has one; single keeps its default shape.
  WeaponSO domino, single;
  domino.shapeOffsets = {{0, 0}, {0, 1}};
  for (const auto& s : tm->inventoryManager->spawnSlots)
    s->transform()->GetChild(0)->gameObject()->AddComponent<DraggableWeapon>()->weaponData = &domino;
  Frames(2);
  EXPECT_TRUE(fight->interactable);
  // One fitting piece among two that do not fit is enough to close FIGHT again, so the result is
  // worked out anew and not kept from the first check.
  tm->inventoryManager->spawnSlots[1]
      ->transform()
      ->GetChild(0)
      ->gameObject()
      ->GetComponent<DraggableWeapon>()
      ->weaponData = &single;
  Frames(2);
  EXPECT_FALSE(fight->interactable) << "a piece that fits still holds it";
}

// The test sets interactable by hand in place of a price check. Going off, on and off again shows
// that the hand follows both changes, each within one frame.
TEST_F(TutorialTest, BuyHandFollowsWhetherBuyIsAffordable) {
  TutorialManager* tm = Build(false);
  for (bool on : {false, true, false}) {
    buy->interactable = on;
    Frames(1);
    EXPECT_EQ(tm->handBuy->activeSelf(), on);
  }
}

TEST_F(TutorialTest, MovingHandSwingsBetweenItsPointsUntilAPieceIsTaken) {
  TutorialManager* tm = Build(false);
  const Vec2 a = tm->pointA->anchoredPosition(), b = tm->pointB->anchoredPosition();
  // The closest approach is kept because the frame on which the hand reaches B need not be known.
  // It starts far above the 500 unit path, so the first frame always replaces it.
  float nearestB = 1e9f;
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    nearestB = std::min(nearestB, (tm->target->anchoredPosition() - b).magnitude());
  }
  EXPECT_LT(nearestB, 1.0f) << "reaches point B after its leg of 1.5 s";
  Engine::StepSeconds(1.5f);
  // A tolerance of 40 on a path of 500 leaves room for the hand being sampled a little before or
  // after it turns at A.
  EXPECT_LT((tm->target->anchoredPosition() - a).magnitude(), 40.0f) << "and swings back";
  EXPECT_TRUE(tm->hand->activeSelf());
}

// Instance must stay with the first manager, and the second must take its whole game object along,
// since the lookup by name finds nothing one frame later.
TEST_F(TutorialTest, ASecondTutorialInTheSceneRemovesItself) {
  TutorialManager* first = Build(false);
  GameObject* other = CreateGameObject("Tutorial 2");
  other->AddComponent<TutorialManager>();
  Frames(1);
  EXPECT_EQ(TutorialManager::Instance.get(), first);
  EXPECT_EQ(FindObjectByName("Tutorial 2"), nullptr);
}

}  // namespace
}  // namespace gk
