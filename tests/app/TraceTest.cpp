/*
 * Drives the engine's services while a Trace listens and compares what it writes with exact
 * expected lines. A trace is opened on a path, then started with a time origin, and from then on
 * events go to its file and its onEvent subscribers until it is stopped. The services keep static
 * state and hooks, so the fixture resets some of them around each test. Smaller tests cover the
 * rounding of times, a path that cannot be written and the choice of names that count as panels.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "app/Trace.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/TempDir.h"

namespace gk {
namespace {

// Binary mode keeps the bytes as written, so a stray carriage return would show up in the
// comparison.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class TraceTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    Settings::Use(nullptr);
    AudioSystem::Reset();
    Analytics::ClearReports();
    Log::SetStderrEnabled(false);
  }
  // The trace stops first, so a test that ended early does not leave it listening while the
  // services are reset. Tests that stopped it themselves cause a second Stop here.
  void TearDown() override {
    trace.Stop();
    Log::SetStderrEnabled(true);
    AudioSystem::Reset();
    test::EngineTest::TearDown();
  }
  // Declared before the trace and therefore destroyed after it, as the trace file lies in this
  // directory.
  test::TempDir dir;
  Trace trace;
};

TEST_F(TraceTest, EveryKindOfEventIsOneLineWithStableMembers) {
  const std::string path = dir / "trace.jsonl";
  std::string error;
  ASSERT_TRUE(trace.Open(path, error)) << error;
  Ref<GameObject> board;
  // This builder runs within the load, so hiding the board is traced ahead of the scene line,
  // whose index is the 3 given here.
  SceneManager::Register(3, "Game", [&board](Scene&) {
    board = CreateGameObject("WinBoard");
    board->SetActive(false);
  });
  // Moves the clock and the frame count off their starting values; otherwise a trace that ignored
  // its origin could still report frame 0.
  Engine::StepFrames(2);
  // The origin is the clock before the run's first frame, whatever came before.
  trace.Start(Time::unscaledTime, Time::frameCount);
  ASSERT_TRUE(SceneManager::LoadSceneNow("Game"));

  // Three frames of 1/60 s give t 0.05 and f 3. No frame is stepped after this, so the later
  // events all carry that stamp.
  Engine::StepFrames(3);
  Log::Warning("low on \"gold\"");
  Canvas* canvas = CreateCanvas("Canvas");
  Text* label = CreateRect("Gold", canvas->transform())->AddComponent<Text>();
  label->SetText("120");
  // The byte ff is not valid UTF-8; the expected line holds the replacement character, bytes EF BF
  // BD, in its place.
  label->SetText("bad \xff byte");
  CreateTemplate("Label")->AddComponent<Text>()->SetText("a template is never traced");
  Settings::SetInt("Gold", 120);
  Settings::SetFloat("Volume", 0.5f);
  // A whole number stored as a float is expected as 2.0, which keeps it distinct from an int.
  Settings::SetFloat("Speed", 2);
  Settings::SetString("Hero", "Wizard");
  Settings::DeleteKey("Old");
  Settings::Flush();
  // No clip has this name, so two lines are expected: the sound event, then the warning.
  AudioSystem::Play("trace-coin");
  Analytics::GameStarted(4);
  GameObject* panel = CreateGameObject("ShopPanel", canvas->transform());
  panel->SetActive(false);
  CreateGameObject("Enemy")->SetActive(false);  // neither a board nor a panel
  CreateTemplate("LoseBoard")->SetActive(false);
  board->SetActive(true);
  trace.Emit("quit");
  trace.Stop();
  Log::Info("after the trace stopped");

  const std::vector<std::string> expected = {
      R"({"t":0.0,"f":0,"ev":"panel","path":"WinBoard","shown":false})",
      R"({"t":0.0,"f":0,"ev":"scene","name":"Game","index":3})",
      R"({"t":0.05,"f":3,"ev":"log","level":"warning","text":"low on \"gold\""})",
      R"({"t":0.05,"f":3,"ev":"text","path":"Canvas/Gold","text":"120"})",
      "{\"t\":0.05,\"f\":3,\"ev\":\"text\",\"path\":\"Canvas/Gold\",\"text\":\"bad \xEF\xBF\xBD byte\"}",
      R"({"t":0.05,"f":3,"ev":"store","key":"Gold","type":"int","value":120})",
      R"({"t":0.05,"f":3,"ev":"store","key":"Volume","type":"float","value":0.5})",
      R"({"t":0.05,"f":3,"ev":"store","key":"Speed","type":"float","value":2.0})",
      R"({"t":0.05,"f":3,"ev":"store","key":"Hero","type":"string","value":"Wizard"})",
      R"({"t":0.05,"f":3,"ev":"store","key":"Old","type":"delete","value":null})",
      R"({"t":0.05,"f":3,"ev":"flush"})",
      R"({"t":0.05,"f":3,"ev":"sound","id":"trace-coin"})",
      R"({"t":0.05,"f":3,"ev":"log","level":"warning","text":"[AudioSystem] No sound clip named 'trace-coin'."})",
      R"({"t":0.05,"f":3,"ev":"analytics","report":{"event":"game_started","level":4}})",
      R"({"t":0.05,"f":3,"ev":"panel","path":"Canvas/ShopPanel","shown":false})",
      R"({"t":0.05,"f":3,"ev":"panel","path":"WinBoard","shown":true})",
      R"({"t":0.05,"f":3,"ev":"quit"})",
  };
  EXPECT_EQ(ReadLines(path), expected);
}

TEST_F(TraceTest, OtherWatchersOfTheHooksAreUndisturbedByStartAndStop) {
  int heard = 0;
  Subscription other = Log::onLine.Add([&](LogLevel, const std::string&) { ++heard; });
  std::vector<std::string> seen;
  // No file is opened in this test; subscribers get events all the same.
  Subscription watch =
      trace.onEvent.Add([&](const TraceEvent& e) { seen.push_back(e["ev"].get<std::string>()); });
  trace.Start(0, 0);
  Log::Info("one");
  trace.Stop();
  Log::Info("two");
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(seen, std::vector<std::string>{"log"});
  // Stop has to leave these hooks empty, while the log keeps exactly one subscriber, the test's
  // own. That one hears both lines, the trace only the first.
  EXPECT_FALSE(Settings::onWrite);
  EXPECT_FALSE(GameObject::onActiveChanged);
  EXPECT_EQ(Log::onLine.size(), 1u);
}

TEST_F(TraceTest, TimesAreRoundedToMicroseconds) {
  // 1.0000004 s is 1000000.4 microseconds and rounds down; 2.5000005 s lies at the half and is
  // expected to round up.
  const std::pair<double, double> cases[] = {
      {0.016666666666666666, 0.016667}, {1.0000004, 1.0}, {2.5000005, 2.500001}, {-1e-9, 0.0}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Trace::RoundMicros(in), out) << in;
  // Negative zero compares equal to zero, so the table above cannot catch a lost sign; only the
  // written text shows it.
  TraceEvent e;
  e["t"] = Trace::RoundMicros(-1e-9);
  EXPECT_EQ(Trace::Line(e), R"({"t":0.0})");  // never "-0.0"
}

TEST_F(TraceTest, AnUnwritableFileIsNamed) {
  std::string error;
  // The parent directories are missing, so opening fails whatever permissions the user has.
  EXPECT_FALSE(trace.Open(dir / "no/such/dir/trace.jsonl", error));
  EXPECT_EQ(error, "cannot write the trace file " + dir / "no/such/dir/trace.jsonl");
}

TEST(TracePanelNameTest, BoardsAndPanelsAreWhatTheNameEndsWith) {
  // The bare suffix counts as a panel name, a suffix followed by more letters does not, and the
  // empty name must be handled.
  const std::pair<const char*, bool> cases[] = {
      {"WinBoard", true}, {"RoguelikeBoard", true}, {"WeaponPanel", true},      {"Board", true},
      {"Panel", true},    {"BoardCell", false},     {"PanelBackground", false}, {"Boardx", false},
      {"", false}};
  for (const auto& [name, panel] : cases) EXPECT_EQ(IsPanelName(name), panel) << name;
}

}  // namespace
}  // namespace gk
