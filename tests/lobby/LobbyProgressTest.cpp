// Arena and match progress, tabs and the start of a battle, on the real lobby.
#include "tests/lobby/LobbyFixture.h"

namespace gk::test {
namespace {

// The first four values after the name are inputs and the rest are what must come out. With no
// levelOrder the next level equals the match within its arena; with one, it is the entry at the
// global match number, or the last entry when the list is too short.
struct ProgressCase {
  const char* what;
  std::vector<int> matchesPerArena;
  std::vector<int> levelOrder;
  int storedArena, storedMatch;
  int arena, match, global, nextLevel;
  const char* caption;
};

TEST_F(LobbyTest, ProgressReadsClampAndRepairTheStoredKeys) {
  // The global match number is the matches of all earlier arenas plus the match in this one: with
  // {3, 5}, arena 1 and match 2 give 3 + 2 = 5. Level order {4, 2, 9, 1, 1, 9, 3} holds 9 at index
  // 5, while {4, 2, 7} ends before it and gives 7. Captions count from one, so match 2 of five
  // reads "3/5".
  const ProgressCase cases[] = {
      {"middle of the second arena", {3, 5}, {}, 1, 2, 1, 2, 5, 2, "3/5"},
      {"stored arena past the end is repaired", {3, 5}, {}, 7, 1, 0, 1, 1, 1, "2/3"},
      {"negative arena is repaired", {3, 5}, {}, -2, 0, 0, 0, 0, 0, "1/3"},
      {"match past the arena is clamped", {3, 5}, {}, 0, 9, 0, 2, 2, 2, "3/3"},
      {"an arena of 0 matches has one", {0, 4}, {}, 0, 3, 0, 0, 0, 0, "1/1"},
      {"level order by global match", {3, 5}, {4, 2, 9, 1, 1, 9, 3}, 1, 2, 1, 2, 5, 9, "3/5"},
      {"global match past the level order takes its last", {3, 5}, {4, 2, 7}, 1, 2, 1, 2, 5, 7, "3/5"},
  };
  Open();
  // One open lobby serves every row, so each row sets both lists and both keys again; nothing may
  // carry over from the row before.
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.what);
    lobby->matchesPerArena = c.matchesPerArena;
    lobby->levelOrderByGlobalMatch = c.levelOrder;
    keys::ArenaIndex.Set(c.storedArena);
    keys::MatchIndex.Set(c.storedMatch);
    EXPECT_EQ(lobby->ArenaIndex(), c.arena);
    // This has to follow the ArenaIndex() call above, because that read is what repairs the key: a
    // stored 7 with two arenas becomes 0. A match out of range is treated differently: it is
    // clamped in the answer and the stored 9 stays.
    EXPECT_EQ(keys::ArenaIndex.Get(), c.arena) << "an out-of-range arena is rewritten on read";
    EXPECT_EQ(lobby->MatchIndex(), c.match);
    EXPECT_EQ(keys::MatchIndex.Get(), c.storedMatch) << "reading a match never writes";
    EXPECT_EQ(lobby->GlobalMatchNumber(), c.global);
    EXPECT_EQ(lobby->ComputeAndStoreNextLevelIndex(), c.nextLevel);
    lobby->UpdateArenaProgressText();
    EXPECT_EQ(TextOf("ArenaBoard/MatchPill/MatchText"), c.caption);
  }
}

// Arena 1 with match 4 is the last of five matches in the last arena, so one advance has to go
// back to arena 0, match 0, and restart the battle counters for an arena of 3.
TEST_F(LobbyTest, AdvancingPastTheLastMatchOfTheLastArenaWrapsToTheFirst) {
  Open();
  lobby->matchesPerArena = {3, 5};
  keys::ArenaIndex.Set(1);
  keys::MatchIndex.Set(4);
  // Zeroed after the setup, so that only a flush made by the advance itself can satisfy the check
  // below.
  flushes = 0;
  lobby->AdvanceMatchProgress();
  EXPECT_EQ(keys::ArenaIndex.Get(), 0);
  EXPECT_EQ(keys::MatchIndex.Get(), 0);
  EXPECT_EQ(keys::BattlesCompleted.Get(), 0);
  EXPECT_EQ(keys::BattlesTotal.Get(), 3);
  EXPECT_GE(flushes, 1);
  EXPECT_FALSE(Settings::pendingCount()) << "every write of the advance reached the disk";

  // From 0/0 the first two advances move the match to 1 and 2, and the third rolls over into arena
  // 1. BattlesCompleted then reads 3, while BattlesTotal is the new arena's own 5.
  lobby->AdvanceMatchProgress();
  lobby->AdvanceMatchProgress();
  lobby->AdvanceMatchProgress();  // 3 matches done: on to arena 1
  EXPECT_EQ(keys::ArenaIndex.Get(), 1);
  EXPECT_EQ(keys::MatchIndex.Get(), 0);
  EXPECT_EQ(keys::BattlesCompleted.Get(), 3);
  EXPECT_EQ(keys::BattlesTotal.Get(), 5);
}

// The lobby has three boards, so arena 4 shows board 4 % 3 = 1. Five arenas are configured to keep
// index 4 in range; with fewer, reading the index would repair it to 0 and another board would
// show.
TEST_F(LobbyTest, TheArenaBoardShownIsTheArenaIndexModuloTheBoards) {
  Open();
  lobby->matchesPerArena = {1, 1, 1, 1, 1};
  keys::ArenaIndex.Set(4);
  lobby->UpdateArenaBoardsVisual();
  EXPECT_FALSE(G("ArenaBoard/Arena 0")->activeSelf());
  EXPECT_TRUE(G("ArenaBoard/Arena 1")->activeSelf());
  EXPECT_FALSE(G("ArenaBoard/Arena 2")->activeSelf());
}

// No key is set before Open(), so the values read here are the ones the lobby stores for itself.
// The start report is looked up as the latest one in the list.
TEST_F(LobbyTest, AFirstRunStoresTheDefaultsAndReportsTheGameStarted) {
  Open();
  EXPECT_EQ(keys::ArenaIndex.Get(), 0);
  EXPECT_EQ(keys::MatchIndex.Get(), 0);
  EXPECT_EQ(keys::BattlesCompleted.Get(), 0);
  EXPECT_EQ(keys::BattlesTotal.Get(), 4) << "the first arena's matches from lobby.json";
  EXPECT_EQ(TextOf("ArenaBoard/MatchPill/MatchText"), "1/4");
  EXPECT_EQ(TextOf("CoinsCounter/CoinsText"), "0");
  ASSERT_FALSE(Analytics::reports().empty());
  EXPECT_EQ(Analytics::reports().back()["event"], "game_started");
}

// The keys are set before Open(), since the opening lobby has to pick them up without any further
// call. Stored match 1 shows as "2/4" because the caption counts from one.
TEST_F(LobbyTest, StoredProgressAndGoldShowOnOpening) {
  keys::GoldMain.Set(250);
  keys::Gems.Set(7);
  keys::ArenaIndex.Set(2);
  keys::MatchIndex.Set(1);
  keys::BattlesTotal.Set(4);
  Open();
  EXPECT_EQ(TextOf("CoinsCounter/CoinsText"), "250");
  EXPECT_EQ(TextOf("GemsCounter/GemsText"), "7");
  EXPECT_EQ(TextOf("ArenaBoard/MatchPill/MatchText"), "2/4");
  EXPECT_TRUE(G("ArenaBoard/Arena 2")->activeSelf());
  EXPECT_FALSE(G("ArenaBoard/Arena 0")->activeSelf());
}

TEST_F(LobbyTest, TabsShowOnePageAndFocusTheirButton) {
  Open();
  struct TabCase {
    const char* tab;
    const char* page;
  };
  // Battle comes last, so its press has to bring back a page that the two presses before it hid.
  const TabCase tabs[] = {{"TabBar/RankingTab", "RankingBoard"},
                          {"TabBar/HeroesTab", "HeroesBoard"},
                          {"TabBar/BattleTab", "ArenaBoard"}};
  for (const TabCase& c : tabs) {
    SCOPED_TRACE(c.tab);
    ClickPath(c.tab);
    // InventorBoard belongs to none of these tabs; it is in the list to prove that it stays hidden
    // whichever tab is pressed.
    for (const char* page : {"ArenaBoard", "RankingBoard", "HeroesBoard", "InventorBoard"})
      EXPECT_EQ(G(page)->activeSelf(), std::string(page) == c.page) << page;
    // Every tab's colour is checked after each press, which also catches a tab that keeps its
    // focus colour once another is chosen.
    for (const TabCase& other : tabs) {
      Color want = std::string(other.tab) == c.tab ? lobby->focusedColor : lobby->normalColor;
      EXPECT_EQ(G(other.tab)->GetComponent<Image>()->color, want) << other.tab;
    }
  }
}

TEST_F(LobbyTest, StartPlaysItsSoundThenLoadsTheBattleByBuildIndex) {
  int built = 0;
  // The battle scene must be registered under index 3 before the press, as the load looks it up by
  // that number. Its builder only counts how often it runs.
  SceneManager::Register(3, "Game", [&](Scene&) { ++built; });
  std::vector<std::string> sounds;
  Subscription s = AudioSystem::onPlay.Add([&](const std::string& id) { sounds.push_back(id); });
  Open();
  // Drops whatever played while the lobby opened, so the list holds just the sounds of the press.
  sounds.clear();
  ClickPath("ArenaBoard/StartButton");
  EXPECT_EQ(sounds, std::vector<std::string>{"StartBattle"});
  Frames(30);
  EXPECT_EQ(built, 0) << "the battle waits for the start sound";
  // The load is due somewhere after the 30th and by the 50th frame stepped since the press;
  // changing the length of the delay may mean changing both counts.
  Frames(20);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 3);
}

// The handlers are called directly, without their buttons, so the developer strip need not be
// built. Messages() keeps the earlier texts, which is why the last check lists all three in order.
TEST_F(LobbyTest, ProgressToolsShowTheirMessages) {
  Open();
  lobby->OnClickPlay();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Starting Level 1"});
  lobby->OnClickAdvanceMatch();
  EXPECT_EQ(keys::MatchIndex.Get(), 1);
  lobby->OnClickResetProgress();
  EXPECT_EQ(keys::MatchIndex.Get(), 0);
  EXPECT_EQ(keys::BattlesTotal.Get(), 4);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Starting Level 1", "Progress advanced", "Progress reset"}));
}

TEST_F(LobbyTest, TheDeveloperStripIsThereOnlyWithTheDevFlag) {
  LobbySceneOptions::devTools = false;
  Open();
  EXPECT_EQ(canvas->Find("ArenaBoard/DevStrip"), nullptr);
  // The flag takes effect while the scene is being built, so the lobby has to be loaded again to
  // gain the strip.
  LobbySceneOptions::devTools = true;
  ASSERT_TRUE(SceneManager::LoadSceneNow("Lobby"));
  Frames(1);
  // The reload replaced the scene's objects, so the canvas and lobby pointers kept from Open()
  // must be looked up again before ClickPath or TextOf uses them.
  canvas = FindObjectByName("LobbyCanvas")->transform();
  lobby = FindObjectOfType<LobbyManager>();
  ClickPath("ArenaBoard/DevStrip/AdvanceMatchButton");
  // The flag is static and outlives the test, so it is put back for the tests that follow.
  LobbySceneOptions::devTools = false;
  EXPECT_EQ(keys::MatchIndex.Get(), 1);
  EXPECT_EQ(TextOf("ArenaBoard/MatchPill/MatchText"), "2/4");
}

}  // namespace
}  // namespace gk::test
