// A store that cannot be written: the player is told, every flush point tries
// again, and a run whose last flush failed does not end as a success.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/AppLoop.h"
#include "app/Script.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/NullBackend.h"
#include "tests/platform/TempDir.h"

namespace gk {
namespace {

// A disk that fills up and frees again when the test says.
class DiskStore : public MemorySettingsStore {
 public:
  // Static, so the FreeDisk button's callback can reach it without a pointer to the store. The
  // value would carry over into later tests, which is why TearDown clears it.
  static inline bool full = false;
  // While the disk is full this returns before the base class sees the changes, so values() keeps
  // just what was committed earlier. The error text matters: the first test expects it word for
  // word after "Progress cannot be saved: ".
  bool Commit(const std::vector<SettingChange>& changes, std::string& error) override {
    if (full) {
      error = "cannot write 'settings.sqlite3': database or disk is full";
      return false;
    }
    return MemorySettingsStore::Commit(changes, error);
  }
};

GameObject* AddButton(Canvas* canvas, const char* name, Vec2 at, std::function<void()> onClick) {
  GameObject* go = CreateRect(name, canvas->transform(), {at, {300, 120}});
  go->AddComponent<Image>();
  go->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
  return go;
}

// "Win" adds gold and flushes, as a won battle does; "FreeDisk" frees the disk.
void BuildScene(Scene&) {
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  Canvas* canvas = CreateCanvas("Canvas");
  AddButton(canvas, "Win", {0, 300}, [] {
    // The sum goes into Settings before the flush, so a failed flush does not take the gold away
    // from the running game. A second win then reads 100 and writes 200.
    Settings::SetInt("goldMain", Settings::GetInt("goldMain") + 100);
    Settings::Flush();
  });
  AddButton(canvas, "FreeDisk", {0, -300}, [] { DiskStore::full = false; });
}

class FlushFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderrEnabled(false);
    SceneManager::ClearRegistry();
    Engine::Init();
    auto store = std::make_unique<DiskStore>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. Settings
    // owns the store from here on; disk is just for reading values() and must not be used once
    // TearDown has replaced the store.
    disk = store.get();
    Settings::Use(std::move(store));
    Screen::width = 540;
    Screen::height = 960;
    SceneManager::Register(0, "Flush", BuildScene);
  }
  void TearDown() override {
    Engine::Shutdown();
    SceneManager::ClearRegistry();
    Settings::Use(nullptr);
    DiskStore::full = false;
    Log::SetStderrEnabled(true);
  }

  // Plays the script; the trace's text lines land in `texts`.
  int Play(const std::string& script) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // whole script is on disk before the loop reads it.
    std::ofstream(dir / "script.jsonl") << script;
    AppOptions opts;
    opts.headless = true;
    opts.script = dir / "script.jsonl";
    opts.trace = dir / "trace.jsonl";
    // A limit in game time, so a script that never reaches its quit step still ends.
    opts.seconds = 20;
    test::NullBackend backend;
    // The loop is declared after the backend it refers to and is therefore destroyed first. Both
    // are gone when Play returns, before a test reads the trace.
    AppLoop loop(opts, backend);
    std::string error;
    EXPECT_TRUE(loop.Prepare(error)) << error;
    EXPECT_TRUE(SceneManager::LoadSceneNow("Flush"));
    return loop.Run();
  }
  std::string Trace() const {
    std::ifstream in(dir / "trace.jsonl");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  DiskStore* disk = nullptr;
  test::TempDir dir;
};

TEST_F(FlushFailureTest, AFullDiskIsShownAndTheRunDoesNotEndAsASuccess) {
  DiskStore::full = true;
  // The wait step holds the quit back until the notice's text has been traced. The disk stays full
  // to the end, so the flush at quit fails too and the run gives 4 instead of 0.
  const int code = Play(R"({"do": "click", "path": "Win", "t": 0.1}
{"do": "wait", "for": {"ev": "text", "path": "SaveNoticeText"}, "timeout": 1}
{"do": "quit", "dt": 0.1}
)");
  EXPECT_EQ(code, 4);
  EXPECT_NE(
      Trace().find(
          R"("text":"Progress cannot be saved: cannot write 'settings.sqlite3': database or disk is full")"),
      std::string::npos)
      << Trace();
  EXPECT_NE(Trace().find(R"("ev":"quit","code":4)"), std::string::npos);
  EXPECT_TRUE(disk->values().empty()) << "nothing was stored";
}

TEST_F(FlushFailureTest, TheNextFlushPointStoresWhatTheFailedOneCouldNot) {
  DiskStore::full = true;
  // The order carries the test: the first win fails to flush, the notice appears, the disk is
  // freed, and the second win flushes again. The gold goes 0, 100, 200, and the store receives it
  // for the first time at 200.
  const int code = Play(R"({"do": "click", "path": "Win", "t": 0.1}
{"do": "wait", "for": {"ev": "text", "path": "SaveNoticeText"}, "timeout": 1}
{"do": "click", "path": "FreeDisk", "dt": 0.1}
{"do": "click", "path": "Win", "dt": 0.1}
{"do": "quit", "dt": 0.1}
)");
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(disk->values().count("goldMain"));
  EXPECT_EQ(std::get<int>(disk->values().at("goldMain")), 200) << "both wins are stored";
  // The scene is still there after Run returns, because the engine is shut down in TearDown, so a
  // null result means the notice itself was removed.
  EXPECT_EQ(FindObjectByPath(SaveNotice::kCanvasName), nullptr) << "the notice goes once saving works";
}

}  // namespace
}  // namespace gk
