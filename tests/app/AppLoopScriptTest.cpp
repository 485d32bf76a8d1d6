// Whole headless runs through the app's frame loop: a tiny scene, a script
// file in, a trace file out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppLoop.h"
#include "app/Script.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/NullBackend.h"
#include "tests/platform/TempDir.h"

namespace gk {
namespace {

using test::NullBackend;

// Follows the pointer while dragged.
struct DragPiece : Behaviour<DragPiece> {
  DragPiece() { pointerEvents = kBeginDrag | kDrag | kEndDrag; }
  void OnBeginDrag(PointerEventData&) override {
    gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = false;
  }
  void OnDrag(PointerEventData& e) override {
    const Canvas* c = Canvas::Of(gameObject());
    transform()->SetPosition(c->ScreenToWorld(e.position));
  }
  void OnEndDrag(PointerEventData&) override {
    gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = true;
  }
};

struct DropSlot : Behaviour<DropSlot> {
  DropSlot() { pointerEvents = kDrop; }
  Ref<Text> label;
  void OnDrop(PointerEventData& e) override {
    if (label && e.pointerDrag) label->SetText("dropped " + e.pointerDrag->name);
  }
};

// Camera, event system, overlay canvas; the button "Go" (reference centre
// 540, 660 from the top-left) writes a seeded number into "Label", counts
// clicks in the store, plays a sound and opens "ResultPanel". "Piece" can be
// dragged onto "Slot".
void BuildTinyScene(Scene&) {
  CreateGameObject("Main Camera")->AddComponent<Camera>();
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  Canvas* canvas = CreateCanvas("Canvas");
  Text* label = CreateRect("Label", canvas->transform(), {{0, -600}, {800, 100}})->AddComponent<Text>();
  GameObject* panel = CreateRect("ResultPanel", canvas->transform(), {{0, -400}, {400, 100}});
  panel->SetActive(false);

  GameObject* go = CreateRect("Go", canvas->transform(), {{0, 300}, {300, 120}});
  go->AddComponent<Image>();
  Ref<Text> labelRef = label;
  Ref<GameObject> panelRef = panel;
  go->AddComponent<Button>()->onClick.AddListener([labelRef, panelRef] {
    labelRef->SetText("clicked " + std::to_string(Random::Range(0, 1000000)));
    Settings::SetInt("Clicks", Settings::GetInt("Clicks") + 1);
    AudioSystem::Play("click");
    panelRef->SetActive(true);
  });
  GameObject* hidden = CreateRect("Hidden", canvas->transform(), {{0, 600}, {300, 120}});
  hidden->AddComponent<Image>();
  hidden->SetActive(false);

  GameObject* piece = CreateRect("Piece", canvas->transform(), {{-300, 0}, {160, 160}});
  piece->AddComponent<Image>();
  piece->AddComponent<CanvasGroup>();
  piece->AddComponent<DragPiece>();
  GameObject* slot = CreateRect("Slot", canvas->transform(), {{300, 0}, {200, 200}});
  slot->AddComponent<Image>();
  slot->AddComponent<DropSlot>()->label = label;
}

struct RunResult {
  bool prepared = false;
  std::string prepareError;
  int code = -1;
  std::vector<TraceEvent> events;
  std::string traceText;
  std::vector<Log::Line> log;

  // The first event with every member of the pattern, or null.
  const TraceEvent* Find(const char* pattern) const {
    const auto p = TraceEvent::parse(pattern);
    for (const TraceEvent& e : events)
      if (ScriptPlayer::Matches(e, p)) return &e;
    return nullptr;
  }
};

class AppLoopScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetStderrEnabled(false); }
  void TearDown() override {
    Engine::Shutdown();
    SceneManager::ClearRegistry();
    AudioSystem::Reset();
    Log::SetStderrEnabled(true);
  }

  RunResult Play(const std::string& script, uint64_t seed = 1) {
    SceneManager::ClearRegistry();
    Engine::Init();
    Settings::Use(nullptr);
    AudioSystem::Reset();
    Analytics::ClearReports();
    Random::InitState(seed);
    Screen::width = 540;
    Screen::height = 960;
    SceneManager::Register(0, "Tiny", BuildTinyScene);

    const std::string scriptPath = dir / "script.jsonl";
    const std::string tracePath = dir / "trace.jsonl";
    std::ofstream(scriptPath) << script;
    AppOptions opts;
    opts.headless = true;
    opts.script = scriptPath;
    opts.trace = tracePath;
    opts.seconds = 20;  // a safety net: every script here ends long before

    RunResult run;
    Log::Capture capture;
    NullBackend backend;
    {
      AppLoop loop(opts, backend);
      run.prepared = loop.Prepare(run.prepareError);
      if (run.prepared) {
        EXPECT_TRUE(SceneManager::LoadSceneNow("Tiny"));
        run.code = loop.Run();
      }
    }
    run.log = capture.lines();
    std::ifstream in(tracePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.traceText = text.str();
    std::istringstream lines(run.traceText);
    for (std::string line; std::getline(lines, line);) run.events.push_back(TraceEvent::parse(line));
    return run;
  }

  std::string ScriptPath() const { return dir / "script.jsonl"; }
  bool Logged(const RunResult& run, const std::string& text) const {
    for (const Log::Line& l : run.log)
      if (l.level == LogLevel::Error && l.text == text) return true;
    return false;
  }

  test::TempDir dir;
};

TEST_F(AppLoopScriptTest, AClickAtItsTimeChangesTheLabelAndTheWaitLetsTheScriptGoOn) {
  // Frame k starts at (k - 1) / 60 s: the press goes into frame 31 (0.5 s),
  // the release into frame 32, which fires the click. The wait ends at the
  // start of frame 33; 0.21 s later the quit runs in frame 46.
  const RunResult run = Play(R"({"do": "click", "path": "Go", "t": 0.5}
{"do": "wait", "for": {"ev": "text", "path": "Canvas/Label"}, "timeout": 2}
{"do": "quit", "dt": 0.21}
)");
  ASSERT_TRUE(run.prepared) << run.prepareError;
  EXPECT_EQ(run.code, 0);
  const TraceEvent* text = run.Find(R"({"ev": "text", "path": "Label"})");
  ASSERT_NE(text, nullptr) << run.traceText;
  EXPECT_EQ((*text)["f"], 32);
  EXPECT_EQ((*text)["t"], 0.533333);
  EXPECT_EQ((*text)["text"].get<std::string>().rfind("clicked ", 0), 0u);
  EXPECT_NE(run.Find(R"({"ev": "store", "key": "Clicks", "type": "int", "value": 1, "f": 32})"), nullptr);
  EXPECT_NE(run.Find(R"({"ev": "sound", "id": "click", "f": 32})"), nullptr);
  EXPECT_NE(run.Find(R"({"ev": "panel", "path": "Canvas/ResultPanel", "shown": false, "f": 0})"), nullptr);
  EXPECT_NE(run.Find(R"({"ev": "panel", "path": "Canvas/ResultPanel", "shown": true, "f": 32})"), nullptr);
  EXPECT_NE(run.Find(R"({"ev": "scene", "name": "Tiny", "index": 0, "f": 0})"), nullptr);
  ASSERT_GE(run.events.size(), 2u);
  // A quit flushes the store, and the quit is the last line.
  EXPECT_EQ(run.events[run.events.size() - 2], TraceEvent::parse(R"({"t":0.766667,"f":46,"ev":"flush"})"));
  EXPECT_EQ(run.events.back(), TraceEvent::parse(R"({"t":0.766667,"f":46,"ev":"quit","code":0})"));
}

TEST_F(AppLoopScriptTest, PressAndReleaseUseTopLeftReferencePixels) {
  struct Case {
    int y;  // the button's centre is 660 from the top, 1260 from the bottom
    int code;
  };
  const Case cases[] = {{660, 0}, {1260, 5}};
  for (const Case& c : cases) {
    const std::string y = std::to_string(c.y);
    const RunResult run = Play(R"({"do": "press", "x": 540, "y": )" + y + R"(, "t": 0.1}
{"do": "release", "x": 540, "y": )" +
                               y + R"(, "dt": 0.05}
{"do": "wait", "for": {"ev": "text", "path": "Label"}, "timeout": 0.5}
)");
    ASSERT_TRUE(run.prepared) << run.prepareError;
    EXPECT_EQ(run.code, c.code) << "y " << c.y << "\n" << run.traceText;
    EXPECT_EQ(run.Find(R"({"ev": "text", "path": "Label"})") != nullptr, c.code == 0) << "y " << c.y;
  }
}

TEST_F(AppLoopScriptTest, ADragPressesMovesForAFifthOfASecondAndReleasesOverTheTarget) {
  // Press in frame 8 (0.1167 s), moves in frames 9 to 20, release in 21.
  const RunResult run = Play(R"({"do": "drag", "from": "Piece", "to": "Slot", "t": 0.11}
{"do": "wait", "for": {"ev": "text", "text": "dropped Piece"}}
)");
  ASSERT_TRUE(run.prepared) << run.prepareError;
  EXPECT_EQ(run.code, 0);
  const TraceEvent* drop = run.Find(R"({"ev": "text", "text": "dropped Piece"})");
  ASSERT_NE(drop, nullptr) << run.traceText;
  EXPECT_EQ((*drop)["f"], 21);
  // Headless, the end of the script ends the run after the frame that saw it.
  EXPECT_EQ(run.events.back()["f"], 22);
  EXPECT_EQ(run.events.back()["ev"], "quit");
}

TEST_F(AppLoopScriptTest, AWaitSeesWhatThePreviousActionCausedButNotWhatEndedAnEarlierWait) {
  // Both waits run after the click; the second must not reuse the first one's event.
  const RunResult run = Play(R"({"do": "click", "path": "Go"}
{"do": "wait", "for": {"ev": "panel", "path": "ResultPanel", "shown": true}, "dt": 0.3}
{"do": "wait", "for": {"ev": "panel", "path": "ResultPanel", "shown": true}, "timeout": 0.5}
)");
  ASSERT_TRUE(run.prepared) << run.prepareError;
  EXPECT_EQ(run.code, 5);
  EXPECT_TRUE(
      Logged(run, ScriptPath() +
                      ":3: wait: no event matched {\"ev\":\"panel\",\"path\":\"ResultPanel\",\"shown\":true} "
                      "within 0.5 s"))
      << run.traceText;
}

TEST_F(AppLoopScriptTest, AWaitThatTimesOutEndsTheRunWithCodeFive) {
  // The wait begins at 0 s and gives up at the start of frame 31 (0.5 s).
  const RunResult run = Play(R"({"do": "wait", "for": {"ev": "text", "text": "never"}, "timeout": 0.5}
{"do": "click", "path": "Go"}
)");
  ASSERT_TRUE(run.prepared) << run.prepareError;
  EXPECT_EQ(run.code, 5);
  EXPECT_TRUE(Logged(
      run, ScriptPath() + ":1: wait: no event matched {\"ev\":\"text\",\"text\":\"never\"} within 0.5 s"));
  EXPECT_EQ(run.Find(R"({"ev": "text"})"), nullptr);  // the click never ran
  EXPECT_NE(run.Find(R"({"ev": "log", "level": "error", "f": 30})"), nullptr);
  EXPECT_EQ(run.events.back(), TraceEvent::parse(R"({"t":0.5,"f":30,"ev":"quit","code":5})"));
}

TEST_F(AppLoopScriptTest, APathThatMatchesNothingWhenItsActionRunsEndsTheRunWithCodeFive) {
  struct Case {
    const char* line2;
    const char* message;  // after "<script>:2: "
  };
  const Case cases[] = {
      {R"({"do": "click", "path": "Nowhere", "t": 0.1})",
       "click: no active object matches the path \"Nowhere\""},
      {R"({"do": "click", "path": "Canvas/Hidden", "t": 0.1})",
       "click: no active object matches the path \"Canvas/Hidden\""},
      {R"({"do": "drag", "from": "Piece", "to": "Bin", "t": 0.1})",
       "drag: no active object matches the path \"Bin\""},
  };
  for (const Case& c : cases) {
    const RunResult run = Play(std::string(R"({"do": "move", "x": 10, "y": 10})") + "\n" + c.line2 + "\n");
    ASSERT_TRUE(run.prepared) << run.prepareError;
    EXPECT_EQ(run.code, 5) << c.line2;
    EXPECT_TRUE(Logged(run, ScriptPath() + ":2: " + c.message)) << c.line2 << "\n" << run.traceText;
    EXPECT_EQ(run.events.back()["code"], 5);
  }
}

TEST_F(AppLoopScriptTest, AControlActionTapsOrDragsTheControlItPicksAmongThoseOnScreen) {
  // On screen, in scan order: Go (660 from the top), then Slot and Piece side by side (960),
  // Slot first because it is taller, so its top row comes sooner; Hidden is inactive and the
  // labels take no pointer.
  struct Case {
    const char* line;
    const char* logged;  // after "<script>:1: control: "
    const char* text;    // what the label then shows, as a prefix
  };
  const Case cases[] = {
      {R"({"do": "control", "pick": 0})", "tap Canvas/Go (of 3 on screen)", "clicked "},
      {R"({"do": "control", "pick": 0.2})", "tap Canvas/Go (of 3 on screen)", "clicked "},
      {R"({"do": "control", "pick": 0.9, "onto": 0.4})",
       "drag Canvas/Piece onto Canvas/Slot (of 3 on screen)", "dropped Piece"},
  };
  for (const Case& c : cases) {
    const RunResult run =
        Play(std::string(c.line) + "\n" + R"({"do": "wait", "for": {"ev": "text", "path": "Label"}})" + "\n");
    ASSERT_TRUE(run.prepared) << run.prepareError;
    EXPECT_EQ(run.code, 0) << c.line << "\n" << run.traceText;
    const TraceEvent* log = run.Find(R"({"ev": "log", "level": "info"})");
    ASSERT_NE(log, nullptr) << c.line;
    EXPECT_EQ((*log)["text"], ScriptPath() + ":1: control: " + c.logged);
    const TraceEvent* text = run.Find(R"({"ev": "text", "path": "Label"})");
    ASSERT_NE(text, nullptr) << c.line;
    EXPECT_EQ((*text)["text"].get<std::string>().rfind(c.text, 0), 0u) << (*text)["text"];
  }
}

TEST_F(AppLoopScriptTest, AMalformedLineStopsBeforeTheFirstFrame) {
  const RunResult run = Play(R"({"do": "click", "path": "Go"}
{"do": "click", "path": "Go", "when": 3}
)");
  EXPECT_FALSE(run.prepared);
  EXPECT_EQ(run.prepareError, ScriptPath() + ":2: unknown member \"when\" for \"click\"");
  EXPECT_TRUE(run.events.empty());
}

TEST_F(AppLoopScriptTest, TheSameSeedAndScriptGiveByteIdenticalTraces) {
  const std::string script = R"({"do": "click", "path": "Go", "t": 0.2}
{"do": "wait", "for": {"ev": "text", "path": "Label"}}
{"do": "drag", "from": "Piece", "to": "Slot", "dt": 0.1}
{"do": "click", "path": "Go", "dt": 0.3}
{"do": "key", "key": "Space"}
{"do": "quit", "dt": 0.5}
)";
  const RunResult first = Play(script, 42);
  const RunResult second = Play(script, 42);
  const RunResult otherSeed = Play(script, 43);
  ASSERT_EQ(first.code, 0);
  ASSERT_GT(first.events.size(), 10u);
  EXPECT_EQ(first.traceText, second.traceText);
  // The label shows a seeded number, so the trace does follow the seed.
  EXPECT_NE(first.traceText, otherSeed.traceText);
}

}  // namespace
}  // namespace gk
