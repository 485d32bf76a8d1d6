// The ranking board: its stored text read as outside input, generation, and the player's rank.
#include <string>

#include "platform/Log.h"
#include "platform/ui/ScrollRect.h"
#include "tests/lobby/LobbyFixture.h"

namespace gk::test {
namespace {

// One stored text and its expected outcome. The item count is compared only when the text is
// usable, so refused cases carry 0.
struct ParseCase {
  const char* what;
  std::string text;
  bool usable;
  size_t items;
};

TEST(LeaderboardParse, StoredTextIsReadWithLimits) {
  // Deep inside a member the reader would otherwise ignore.
  const std::string deep =
      R"({"items":[{"name":"A","junk":)" + std::string(40, '[') + std::string(40, ']') + "}]}";
  // The long name and the oversized text below are well-formed JSON, so it is a limit and not the
  // syntax that refuses them.
  const std::string longName = "{\"items\":[{\"name\":\"" + std::string(200, 'x') + "\"}]}";
  // The padding alone is as long as the size limit, so the text exceeds it whatever value the
  // constant has.
  const std::string huge = "{\"items\":[], \"pad\":\"" + std::string(kLeaderboardMaxBytes, ' ') + "\"}";
  // The first four cases show what is tolerated: unknown members, missing members and no list at
  // all. The rest must be refused as a whole. 4294967296 is 2 to the power 32 and would turn into
  // 0 if cut down to 32 bits, so the range has to be checked before narrowing.
  const ParseCase cases[] = {
      {"the stored form", R"({"items":[{"index":1,"name":"Ann","cups":3},{"index":2,"name":"Bo","cups":0}]})",
       true, 2},
      {"unknown members are ignored", R"({"items":[{"index":1,"name":"A","cups":3,"hat":[1]}],"v":2})", true,
       1},
      {"missing members keep their defaults", R"({"items":[{}]})", true, 1},
      {"no items member", R"({})", true, 0},
      {"not JSON", "{\"items\": [", false, 0},
      {"empty text", "", false, 0},
      {"a bare array", "[]", false, 0},
      {"items is not an array", R"({"items":5})", false, 0},
      {"an entry is not an object", R"({"items":[3]})", false, 0},
      {"a name that is a number", R"({"items":[{"name":7}]})", false, 0},
      {"cups that are a string", R"({"items":[{"cups":"9"}]})", false, 0},
      {"cups that are fractional", R"({"items":[{"cups":1.5}]})", false, 0},
      {"cups past 32 bits", R"({"items":[{"cups":4294967296}]})", false, 0},
      {"an index past 32 bits", R"({"items":[{"index":-4294967296}]})", false, 0},
      {"nesting past the limit", deep, false, 0},
      {"a name past the limit", longName, false, 0},
      {"text past the size limit", huge, false, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto data = ParseLeaderboard(c.text, error);
    EXPECT_EQ(data.has_value(), c.usable) << error;
    if (data) {
      EXPECT_EQ(data->items.size(), c.items);
    } else {
      // A refusal has to give a reason.
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(LeaderboardParse, NegativeCupsReadAsZeroAndTheBoardRoundTrips) {
  std::string error;
  // Negative cups are corrected, not refused: -12 is read as 0 and is then written back as 0. The
  // quotes in the name must be escaped again on writing, while the accented letter passes through
  // unchanged.
  auto data = ParseLeaderboard(R"({"items":[{"index":4,"name":"Zoë \"Z\"","cups":-12}]})", error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->items[0].cups, 0);
  auto again = ParseLeaderboard(SerializeLeaderboard(*data), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->items[0].index, 4);
  EXPECT_EQ(again->items[0].name, "Zoë \"Z\"");
  // Pins the exact stored form: member order, no spaces, and the list under "items".
  EXPECT_EQ(SerializeLeaderboard(*data), R"({"items":[{"index":4,"name":"Zoë \"Z\"","cups":0}]})");
}

TEST_F(LobbyTest, AFirstRunDrawsSixtyPlayersAndRanksThePlayerPastFifty) {
  Open();
  ASSERT_EQ(board->lBoardItems.size(), 60u);
  std::string error;
  // Read back from the settings, which shows that the drawn board was saved and not merely
  // displayed.
  auto stored = ParseLeaderboard(keys::Leaderboard.Get(), error);
  ASSERT_TRUE(stored) << error;
  EXPECT_EQ(stored->items.size(), 60u);
  for (size_t i = 0; i < board->lBoardItems.size(); ++i) {
    EXPECT_GE(board->lBoardItems[i].cups, 0);
    EXPECT_LT(board->lBoardItems[i].cups, 500);
    if (i) {
      EXPECT_GE(board->lBoardItems[i - 1].cups, board->lBoardItems[i].cups) << "sorted, highest first";
    }
  }
  // Index 49 is the fiftieth place. With fewer cups than that entry, at least fifty players stand
  // ahead, so the rank shown is 51 or more.
  EXPECT_LT(board->youCups, board->lBoardItems[49].cups);
  EXPECT_EQ(keys::YouCups.Get(), board->youCups);
  EXPECT_GE(std::stoi(TextOf("RankingBoard/RankingPanel/YouRow/Level/Text_Level")), 51);
  EXPECT_EQ(TextOf("RankingBoard/RankingPanel/YouRow/Text_Name"), "You");
  // Rows are named from 1 and the list counts from 0, so "Row 60" shows item 59. The label
  // "Text_Name (1)" holds the cups.
  const std::string rows = "RankingBoard/RankingPanel/RankingView/Rows/";
  EXPECT_EQ(TextOf(rows + "Row 1/Level/Text_Level"), "1");
  EXPECT_EQ(TextOf(rows + "Row 1/Text_Name"), board->lBoardItems[0].name);
  EXPECT_EQ(TextOf(rows + "Row 60/Text_Name (1)"), std::to_string(board->lBoardItems[59].cups));
}

TEST_F(LobbyTest, AnUnusableStoredBoardIsRedrawnWithAWarningAndOtherKeysStay) {
  // Three ways to be unusable: the wrong shape, no JSON at all, and a readable board that has one
  // entry instead of sixty.
  const char* bad[] = {R"({"items":5})", "not json at all", R"({"items":[{"index":1,"name":"A","cups":1}]})"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // A new store for each text, so the board redrawn in the previous round cannot hide a failure
    // in this one.
    Settings::Use(std::make_unique<MemorySettingsStore>());
    keys::Leaderboard.Set(text);
    keys::GoldMain.Set(77);
    Settings::SetInt("Axe", 1);
    Log::Capture log;
    Open();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[LeaderboardManager]"));
    std::string error;
    auto stored = ParseLeaderboard(keys::Leaderboard.Get(), error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(stored->items.size(), 60u);
    // Only the board is replaced; gold and weapon unlocks in the same store must survive.
    EXPECT_EQ(keys::GoldMain.Get(), 77);
    EXPECT_EQ(Settings::GetInt("Axe", 0), 1);
  }
}

TEST_F(LobbyTest, AStoredBoardOfTheRightSizeIsKept) {
  LeaderboardData data;
  // Cups run from 1000 down to 941, above the range below 500 that a fresh draw uses, so a redrawn
  // board could not pass for this one.
  for (int i = 0; i < 60; ++i) data.items.push_back({i + 1, "P" + std::to_string(i), 1000 - i});
  keys::Leaderboard.Set(SerializeLeaderboard(data));
  Open();
  EXPECT_EQ(board->lBoardItems[0].name, "P0");
  EXPECT_EQ(board->lBoardItems[59].cups, 941);
}

TEST_F(LobbyTest, OnASmallBoardThePlayerRanksBelowTheLowestEntry) {
  Open();
  board->lBoardItems.assign(10, {});
  // Ten entries with 40 to 49 cups. The player must get fewer than 40 and so comes eleventh.
  for (int i = 0; i < 10; ++i) board->lBoardItems[static_cast<size_t>(i)] = {i + 1, "N", 40 + i};
  board->PopulatePlaceholders();
  board->PopulateYouBoard();
  EXPECT_LT(board->youCups, 40);
  EXPECT_EQ(TextOf("RankingBoard/RankingPanel/YouRow/Level/Text_Level"), "11");
  // Two entries at 0 leave no room below them, so the player also gets 0. Eight entries are still
  // strictly higher and ties do not count against the player, hence rank 9.
  board->lBoardItems[9].cups = 0;
  board->lBoardItems[8].cups = 0;
  board->PopulatePlaceholders();
  board->PopulateYouBoard();
  EXPECT_EQ(board->youCups, 0);
  EXPECT_EQ(TextOf("RankingBoard/RankingPanel/YouRow/Level/Text_Level"), "9");
}

TEST_F(LobbyTest, TheRankingListScrollsByDragAndWheelWithinItsRows) {
  Open();
  ClickPath("TabBar/RankingTab");
  Frames(30);  // let the page pop settle
  Transform* view = T("RankingBoard/RankingPanel/RankingView");
  auto* scroll = view->gameObject()->GetComponent<ScrollRect>();
  // Without rows beyond the visible area there is nothing to scroll, and the checks below would
  // mean nothing.
  ASSERT_GT(scroll->maxOffset(), 0);
  Vec2 centre = RefCenterOf(view);
  Press(centre);
  MoveTo(centre + Vec2{0, 400}, 8);  // finger up: rows further down come into view
  Release();
  EXPECT_NEAR(scroll->offset(), 400, 1);
  // The drag ended 400 units away from the centre, so the pointer is put back over the list, not
  // pressed, before the wheel turns.
  Input::SetPointer(RefToScreen(centre).x, RefToScreen(centre).y, false);
  Input::Scroll({0, 1});
  Frames(1);
  EXPECT_NEAR(scroll->offset(), 400 - scroll->wheelStep, 1);
  // Far more wheel travel than there are rows, first down and then up: the offset has to stop
  // exactly at each end.
  Input::Scroll({0, -100});
  Frames(1);
  EXPECT_FLOAT_EQ(scroll->offset(), scroll->maxOffset());
  Input::Scroll({0, 100});
  Frames(1);
  EXPECT_FLOAT_EQ(scroll->offset(), 0);
}

}  // namespace
}  // namespace gk::test
