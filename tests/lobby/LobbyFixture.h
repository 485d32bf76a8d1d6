/*
 * Builds the lobby from the project's own content and gives tests short ways to click, read labels
 * and reach the managers. A test first stores the gold, levels or board it needs, then calls
 * Open(), because the scene reads them as it is built. After that, clicks and lookups go by paths
 * below the lobby canvas. The fixed random seed keeps drawn values the same from run to run.
 */
#pragma once
// The real lobby scene, headless, on a memory store, driven through the event system.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "lobby/LeaderboardManager.h"
#include "lobby/LobbyContent.h"
#include "lobby/LobbyManager.h"
#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Hook.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/LobbyScene.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/ScopedContentDir.h"
#include "tests/platform/ui/UiTestUtil.h"

namespace gk::test {

class LobbyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Reset();
    Settings::Use(std::make_unique<MemorySettingsStore>());
    Analytics::ClearReports();
    Random::InitState(5);
    // The content directory is set before the shared lobby content is reset, so the next load
    // reads from it.
    contentDir.emplace(GRIDKEEP_SOURCE_DIR "/content");
    LobbyContent::ResetShared();
    flushes = 0;
    flushSub = Settings::onFlush.Add([this] { ++flushes; });
  }
  void TearDown() override {
    // Unsubscribed first, because the handler writes to this object. The content directory is
    // released last, after the engine and the shared content are done with it.
    flushSub = {};
    EngineTest::TearDown();
    LobbyContent::ResetShared();
    contentDir.reset();
  }
  std::optional<ScopedContentDir> contentDir;
  // Builds the lobby and runs its first frame.
  void Open() {
    // Can be called again within a test; the pointers to the managers and the canvas are then
    // looked up anew, and earlier ones should not be kept.
    SceneManager::Register(4, "Lobby", BuildLobbyScene);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Lobby"));
    Frames(1);
    lobby = FindObjectOfType<LobbyManager>();
    board = FindObjectOfType<LeaderboardManager>();
    ASSERT_NE(lobby, nullptr);
    canvas = FindObjectByName("LobbyCanvas")->transform();
  }
  // Takes a slash-separated path below the canvas. A wrong one is reported with its text, which
  // names the object that moved or was renamed.
  Transform* T(const std::string& path) const {
    Transform* t = canvas->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }
  GameObject* G(const std::string& path) const { return T(path)->gameObject(); }
  std::string TextOf(const std::string& path) const { return G(path)->GetComponent<Text>()->text(); }
  void ClickPath(const std::string& path) {
    // The extra frame lets the effects of the click take place before the test looks.
    Click(T(path));
    Frames(1);
  }
  // The texts of the floating messages on screen, oldest first.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    // Messages are recognised by the name of the text's parent object.
    for (Text* t : FindObjectsOfType<Text>())
      if (t->transform()->parent() && t->transform()->parent()->gameObject()->name == "Message")
        out.push_back(t->text());
    return out;
  }

  LobbyManager* lobby = nullptr;
  LeaderboardManager* board = nullptr;
  Transform* canvas = nullptr;
  // Counts settings flushes since SetUp; set it to 0 just before the action of interest.
  int flushes = 0;
  Subscription flushSub;
};

}  // namespace gk::test
