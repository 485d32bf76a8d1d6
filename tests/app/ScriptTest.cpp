/*
 * Covers scripted play in three stages. Lines of JSON are parsed into ScriptAction values, or
 * refused with a message that names the fault; wait patterns are matched against trace events; and
 * object paths and reference pixels are resolved against a live hierarchy. The parsing and
 * matching tests need no engine, while the path tests build a small tree in a fixture. Paths
 * follow one rule throughout: a path matches from its end, by whole names.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/Script.h"
#include "platform/Engine.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/TempDir.h"

namespace gk {
namespace {

using Kind = ScriptAction::Kind;

TEST(ScriptParseTest, GoodLinesGiveTheirActions) {
  struct Case {
    const char* line;
    std::function<void(const ScriptAction&)> check;
  };
  // Members left out are checked as well as those given: without "dt" the delay is 0, without
  // "timeout" a wait lasts 10, and "t" and "onto" stay empty.
  const Case cases[] = {
      {R"({"do": "press", "x": 540, "y": 660.5, "t": 1.25})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Press);
         EXPECT_EQ(a.point, (Vec2{540, 660.5f}));
         EXPECT_EQ(a.t, 1.25);
       }},
      {R"({"do": "move", "x": 0, "y": 0, "dt": 0.5})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Move);
         // A relative time leaves the absolute one empty; a line may carry one of the two but not
         // both.
         EXPECT_FALSE(a.t);
         EXPECT_DOUBLE_EQ(a.dt, 0.5);
       }},
      {R"({"do": "release", "x": 1, "y": 2})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Release);
         EXPECT_FALSE(a.t);
         EXPECT_DOUBLE_EQ(a.dt, 0);
       }},
      {R"({"do": "click", "path": "Board/Cell 1 2"})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Click);
         EXPECT_EQ(a.path, "Board/Cell 1 2");
       }},
      {R"({"do": "drag", "from": "Spawn 0", "to": "Cell 0 0", "t": 0})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Drag);
         EXPECT_EQ(a.from, "Spawn 0");
         EXPECT_EQ(a.to, "Cell 0 0");
         // Time 0 is a time that was given, which differs from the empty value of a line without
         // "t".
         EXPECT_EQ(a.t, 0.0);
       }},
      {R"({"do": "control", "pick": 0.25})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Control);
         EXPECT_DOUBLE_EQ(a.pick, 0.25);
         EXPECT_FALSE(a.onto);
       }},
      {R"({"do": "control", "pick": 1, "onto": 0})",
       [](const ScriptAction& a) {
         EXPECT_DOUBLE_EQ(a.pick, 1);
         // 0 is the lowest allowed value and must still count as present, because its presence is
         // what sets this case apart from the one above.
         EXPECT_EQ(a.onto, 0.0);
       }},
      {R"({"do": "key", "key": "escape"})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Key);
         // The script spells the key in lower case; names are matched without regard to case.
         EXPECT_EQ(a.key, Key::Escape);
       }},
      {R"({"do": "wait", "for": {"ev": "panel", "path": "LoseBoard", "shown": true}, "timeout": 30})",
       [](const ScriptAction& a) {
         EXPECT_EQ(a.kind, Kind::Wait);
         // Comparing the dumped text checks the whole pattern at once, free of the spaces used in
         // the script.
         EXPECT_EQ(a.waitFor.dump(), R"({"ev":"panel","path":"LoseBoard","shown":true})");
         EXPECT_DOUBLE_EQ(a.timeout, 30);
       }},
      {R"({"do": "wait", "for": {"ev": "quit"}})",
       [](const ScriptAction& a) { EXPECT_DOUBLE_EQ(a.timeout, 10); }},
      {"  {\"do\": \"quit\", \"dt\": 2}\r", [](const ScriptAction& a) { EXPECT_EQ(a.kind, Kind::Quit); }},
  };
  for (const Case& c : cases) {
    std::optional<ScriptAction> a;
    std::string error;
    ASSERT_TRUE(ParseScriptLine(c.line, a, error)) << c.line << ": " << error;
    // ParseScriptLine also returns true for a blank line, so success alone does not prove that
    // there is an action to check.
    ASSERT_TRUE(a) << c.line;
    c.check(*a);
  }
}

TEST(ScriptParseTest, BlankLinesAreSkipped) {
  // The carriage return is what remains of a line with Windows line ends once the newline is gone.
  // Such a line gives neither an action nor a fault.
  for (const char* line : {"", "   ", "\t\r"}) {
    std::optional<ScriptAction> a;
    std::string error;
    EXPECT_TRUE(ParseScriptLine(line, a, error));
    EXPECT_FALSE(a);
    EXPECT_TRUE(error.empty());
  }
}

TEST(ScriptParseTest, MalformedLinesNameTheirFault) {
  struct Case {
    const char* line;
    const char* fault;  // part of the message
  };
  // Which members are allowed depends on the action: "x" is fine for a press but unknown for a
  // click. An object path needs a name on both sides of each slash, so "Board//Cell" and "Board/"
  // are refused like the empty path.
  const Case cases[] = {
      {R"({"do": "click", "path": "Go")", "not JSON"},
      {"click Go", "not JSON"},
      {R"(["click", "Go"])", "one JSON object"},
      {R"({"path": "Go"})", "missing \"do\""},
      {R"({"do": 3})", "missing \"do\""},
      {R"({"do": "tap", "path": "Go"})", "unknown action \"tap\""},
      {R"({"do": "click", "path": "Go", "x": 3})", "unknown member \"x\" for \"click\""},
      {R"({"do": "quit", "timeout": 1})", "unknown member \"timeout\""},
      {R"({"do": "click", "path": "Go", "t": 1, "dt": 1})", "not both"},
      {R"({"do": "click", "path": "Go", "t": -1})", "\"t\" must be from 0 to 86400"},
      {R"({"do": "click", "path": "Go", "dt": "soon"})", "\"dt\" must be a number"},
      {R"({"do": "press", "x": 5})", "missing \"y\""},
      {R"({"do": "move", "x": "left", "y": 5})", "\"x\" must be a number"},
      {R"({"do": "click"})", "missing \"path\""},
      {R"({"do": "click", "path": ""})", "\"path\" must be object names"},
      {R"({"do": "click", "path": "Board//Cell"})", "\"path\" must be object names"},
      {R"({"do": "click", "path": "Board/"})", "\"path\" must be object names"},
      {R"({"do": "drag", "from": "Spawn 0"})", "missing \"to\""},
      {R"({"do": "drag", "from": 1, "to": "Cell 0 0"})", "\"from\" must be object names"},
      {R"({"do": "control"})", "missing \"pick\""},
      {R"({"do": "control", "pick": 1.5})", "\"pick\" must be from 0 to 1"},
      {R"({"do": "control", "pick": 0.5, "onto": -1})", "\"onto\" must be from 0 to 1"},
      {R"({"do": "control", "pick": 0.5, "path": "Go"})", "unknown member \"path\" for \"control\""},
      {R"({"do": "key"})", "missing \"key\""},
      {R"({"do": "key", "key": "Hyper"})", "unknown key \"Hyper\""},
      {R"({"do": "wait", "timeout": 3})", "\"for\" must be an object"},
      {R"({"do": "wait", "for": {}})", "\"for\" must be an object"},
      {R"({"do": "wait", "for": "panel"})", "\"for\" must be an object"},
      {R"({"do": "wait", "for": {"ev": "quit"}, "timeout": 0})", "\"timeout\" must be more than 0"},
  };
  for (const Case& c : cases) {
    std::optional<ScriptAction> a;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(c.line, a, error)) << c.line;
    // A search for a part, so the message may say more around it.
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.line << " gave: " << error;
  }
}

// Lines that once crashed the reader or made a headless run endless.
TEST(ScriptParseTest, OutOfRangeAndDeeplyNestedLinesAreFaults) {
  // Used both unclosed and with matching closing brackets: the depth must be reported in either
  // case, before the missing brackets are.
  const std::string deep(1000, '[');
  struct Case {
    std::string line;
    const char* fault;
  };
  // 1e999 does not fit a double and fails as a number, while 1e308 does fit and must be caught by
  // the range check. The upper bound of 86400 is one day in seconds. The last case is short in
  // depth but too long in characters.
  const Case cases[] = {
      {R"({"do":"quit","t":1e999})", "out of range"},
      {R"({"do":"quit","dt":-1e999})", "out of range"},
      {R"({"do":"quit","t":1e308})", "\"t\" must be from 0 to 86400"},
      {R"({"do":"wait","for":{"ev":"quit"},"timeout":1e308})", "\"timeout\" must be from 0 to 86400"},
      {R"({"do":"press","x":1e300,"y":0})", "\"x\" must be from"},
      {R"({"do":"quit","t":)" + deep, "nest deeper"},
      {R"({"do":"wait","for":{"ev":)" + deep + std::string(1000, ']') + "}}", "nest deeper"},
      {R"({"do":"click","path":")" + std::string(70000, 'a') + R"("})", "more than the limit"},
  };
  for (const Case& c : cases) {
    std::optional<ScriptAction> a;
    std::string error;
    // The text is cut to 60 characters so that a failure does not print thousands of brackets.
    EXPECT_FALSE(ParseScriptLine(c.line, a, error)) << c.line.substr(0, 60);
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.line.substr(0, 60) << " gave: " << error;
  }
  // Brackets inside strings do not count as nesting.
  std::optional<ScriptAction> a;
  std::string error;
  // 100 brackets in a path are plain characters, so a depth count has to keep track of where
  // strings begin and end.
  EXPECT_TRUE(ParseScriptLine(R"({"do":"click","path":")" + std::string(100, '[') + R"("})", a, error))
      << error;
}

TEST(ScriptParseTest, LoadingAFileNamesTheFileAndLineOfTheFault) {
  test::TempDir dir;
  const std::string path = dir / "play.jsonl";
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before
  // LoadScript opens the file.
  std::ofstream(path) << R"({"do": "click", "path": "Go"})"
                      << "\n\n"
                      << R"({"do": "wait", "for": {"ev": "x"}})"
                      << "\n"
                      << R"({"do": "jump"})"
                      << "\n";
  std::vector<ScriptAction> actions;
  std::string error;
  EXPECT_FALSE(LoadScript(path, actions, error));
  EXPECT_EQ(
      error,
      path + ":4: unknown action \"jump\" (press, move, release, click, drag, control, key, wait or quit)");

  // Opening the file again replaces the faulty script. The same vector and error string are passed
  // on, so actions left over from the failed load would show in the count below.
  std::ofstream(path) << R"({"do": "click", "path": "Go"})"
                      << "\n\n"
                      << R"({"do": "quit"})"
                      << "\n";
  ASSERT_TRUE(LoadScript(path, actions, error)) << error;
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].line, 1);
  EXPECT_EQ(actions[1].line, 3);

  EXPECT_FALSE(LoadScript(dir / "missing.jsonl", actions, error));
  EXPECT_EQ(error, dir / "missing.jsonl" + ": cannot read the script");
}

TEST(ScriptParseTest, KeyNamesFollowTheKeyEnumIgnoringCase) {
  // An unknown name, an empty one and "None" itself all give Key::None, so the result cannot tell
  // them apart. Digits go by "Num0" to "Num9" and letters by the letter alone.
  const std::pair<const char*, Key> cases[] = {
      {"Space", Key::Space}, {"SPACE", Key::Space}, {"Return", Key::Return},
      {"F11", Key::F11},     {"a", Key::A},         {"Z", Key::Z},
      {"Num0", Key::Num0},   {"num9", Key::Num9},   {"LeftShift", Key::LeftShift},
      {"None", Key::None},   {"", Key::None},       {"Spacebar", Key::None},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << name;
}

TEST(ScriptMatchTest, EventsMatchEveryMemberWithPathsBySuffix) {
  // The event holds more members than most patterns name; the extra ones do not stand in the way
  // of a match.
  const TraceEvent event =
      TraceEvent::parse(R"({"t":1.5,"f":90,"ev":"panel","path":"Canvas/Game/LoseBoard","shown":true})");
  struct Case {
    const char* pattern;
    bool matches;
  };
  // A member the event lacks, such as "level", fails the match, and so does a value of another
  // type: the string "true" is not the boolean. "Board" fails although the text ends with it,
  // because the last name is LoseBoard.
  const Case cases[] = {
      {R"({"ev":"panel"})", true},
      {R"({"ev":"panel","path":"LoseBoard","shown":true})", true},
      {R"({"path":"Game/LoseBoard"})", true},
      {R"({"path":"Canvas/Game/LoseBoard"})", true},
      {R"({"f":90.0})", true},  // numbers compare by value
      {R"({"path":"Board"})", false},
      {R"({"path":"WinBoard"})", false},
      {R"({"ev":"panel","shown":false})", false},
      {R"({"ev":"panel","level":"info"})", false},
      {R"({"shown":"true"})", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScriptPlayer::Matches(event, TraceEvent::parse(c.pattern)), c.matches) << c.pattern;
}

TEST(ScriptMatchTest, PathEndsWithWholeNames) {
  struct Case {
    const char* path;
    const char* suffix;
    bool ends;
  };
  // A match has to begin at the start of the path or just after a slash. So "1 0" does not match
  // "Cell 1 0", as a space does not divide names, and a suffix longer than the path fails too. The
  // empty suffix matches nothing, not everything.
  const Case cases[] = {
      {"a/b/c", "c", true},   {"a/b/c", "b/c", true},         {"a/b/c", "a/b/c", true},
      {"a/b/c", "bc", false}, {"a/b/c", "/c", false},         {"a/b/c", "x/a/b/c", false},
      {"a/b/c", "", false},   {"Cell 1 0", "Cell 1 0", true}, {"Cell 1 0", "1 0", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathEndsWith(c.path, c.suffix), c.ends) << c.path << " / " << c.suffix;
}

// A tree with deliberate doubles: three objects named "Cell 1 0" and two named "Option 0", some of
// them inactive, so that the choice between equal names can be tested.
class ScriptPathTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    GameObject* canvas = CreateGameObject("Canvas");
    GameObject* game = CreateGameObject("Game", canvas->transform());
    GameObject* board = CreateGameObject("Board", game->transform());
    // Created first, so it precedes its active twin among the children of Board.
    hiddenCell = CreateGameObject("Cell 1 0", board->transform());
    hiddenCell->SetActive(false);
    cell = CreateGameObject("Cell 1 0", board->transform());
    GameObject* closed = CreateGameObject("ClosedBoard", game->transform());
    closed->SetActive(false);
    // Active itself; what rules it out is the inactive parent, so a look at the object's own flag
    // would wrongly accept it.
    CreateGameObject("Option 0", closed->transform());
    GameObject* shop = CreateGameObject("Shop");
    shopCell = CreateGameObject("Cell 1 0", shop->transform());
    option = CreateGameObject("Option 0", shop->transform());
  }

 public:
  // Public because the table below takes addresses such as &ScriptPathTest::cell, which the
  // derived test class may not do for a protected member of its base.
  GameObject* hiddenCell = nullptr;
  GameObject* cell = nullptr;
  GameObject* shopCell = nullptr;
  GameObject* option = nullptr;
};

TEST_F(ScriptPathTest, FirstActiveObjectInHierarchyOrderWhosePathEndsWithIt) {
  struct Case {
    const char* path;
    GameObject* ScriptPathTest::*expected;  // null member: nothing
  };
  // The bare "Cell 1 0" also fits the one under Shop, but Canvas was created earlier and its cell
  // comes first. "ame/Board/Cell 1 0" starts inside a name and finds nothing.
  const Case cases[] = {
      {"Cell 1 0", &ScriptPathTest::cell},  // the inactive one before it is skipped
      {"Board/Cell 1 0", &ScriptPathTest::cell},
      {"Canvas/Game/Board/Cell 1 0", &ScriptPathTest::cell},
      {"Shop/Cell 1 0", &ScriptPathTest::shopCell},
      {"Option 0", &ScriptPathTest::option},  // the one under an inactive board is skipped
      {"ame/Board/Cell 1 0", nullptr},
      {"Cell 1", nullptr},
      {"Nowhere", nullptr},
  };
  for (const Case& c : cases) {
    // A null member pointer must not be applied to the object, so it is turned into a null
    // expectation first.
    GameObject* want = c.expected ? this->*c.expected : nullptr;
    EXPECT_EQ(FindObjectByPath(c.path), want) << c.path;
  }
}

TEST_F(ScriptPathTest, AnObjectWaitingToBeDestroyedIsNotATarget) {
  // No frame runs before the lookups, so they meet the object while it is still waiting for its
  // end.
  Destroy(cell);
  EXPECT_EQ(FindObjectByPath("Board/Cell 1 0"), nullptr);
  // With that cell out of the running, the search moves on to the next active one in the
  // hierarchy.
  EXPECT_EQ(FindObjectByPath("Cell 1 0"), shopCell);
}

TEST_F(ScriptPathTest, ReferencePixelsAreTopLeftAndScaleToTheOutput) {
  Screen::width = 540;
  Screen::height = 960;
  // Reference pixels run down from the top of a 1080 x 1920 picture, while screen points run up
  // from the bottom, so the origin lands at the full height.
  EXPECT_EQ(ReferenceToScreenPoint({0, 0}), (Vec2{0, 960}));
  EXPECT_EQ(ReferenceToScreenPoint({1080, 1920}), (Vec2{540, 0}));
  // Half of 540 is 270 across; half of 660 is 330 down from the top, and 960 - 330 = 630.
  EXPECT_EQ(ReferenceToScreenPoint({540, 660}), (Vec2{270, 630}));
}

TEST_F(ScriptPathTest, TheCentreOfARectIsWhereItShows) {
  Screen::width = 540;
  Screen::height = 960;
  Canvas* canvas = CreateCanvas("Overlay");
  // The position counts from the middle of the canvas: 540 + 100 = 640 and 960 + 300 = 1260.
  GameObject* button = CreateRect("Go", canvas->transform(), {{100, 300}, {300, 120}});
  // Reference centre (640, 1260) from the bottom-left, half size on a 540 x 960 output.
  const Vec2 c = ScreenCentreOf(*button);
  // The centre comes through float scaling, so a small tolerance is allowed.
  EXPECT_NEAR(c.x, 320, 1e-3);
  EXPECT_NEAR(c.y, 630, 1e-3);
}

}  // namespace
}  // namespace gk
