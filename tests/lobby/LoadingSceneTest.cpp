/*
 * Runs the start-up and loading screens against empty target scenes and checks where they lead and
 * what they show on the way. The start-up test stores a tutorial flag and looks at which scene
 * becomes active. For the loading bar, a helper builds a small screen, listens to its text changes
 * until the scene is left, and returns them with their times for the tests to judge. The last test
 * calls the rule for the next percentage directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lobby/LoadingScene.h"
#include "lobby/LoadingScene1.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

// Registers the target scenes with empty builders, so arriving in one has no effect beyond its
// name becoming the active one.
class LoadingTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Settings::Use(std::make_unique<MemorySettingsStore>());
    for (auto [index, name] : {std::pair{1, "Tutorial"}, {2, "Loading"}, {-1, "Lobby"}})
      SceneManager::Register(index, name, [](Scene&) {});
  }
  static std::string Active() { return SceneManager::GetActiveScene().name; }
};

TEST_F(LoadingTest, StartUpGoesToTheTutorialUntilItIsFinished) {
  struct Case {
    std::optional<int> stored;
    const char* expected;
  };
  // A missing flag counts like 0, and 2 counts as finished just as 1 does.
  for (const Case& c : {Case{std::nullopt, "Tutorial"}, {0, "Tutorial"}, {1, "Loading"}, {2, "Loading"}}) {
    // A new store per case, so the case without a flag does not inherit one from an earlier round.
    Settings::Use(std::make_unique<MemorySettingsStore>());
    if (c.stored) Settings::SetInt("TutorialFinish", *c.stored);
    SceneManager::Register(0, "Startup",
                           [](Scene&) { CreateGameObject("Startup")->AddComponent<LoadingScene1>(); });
    ASSERT_TRUE(SceneManager::LoadSceneNow("Startup"));
    Frames(2);
    EXPECT_EQ(Active(), c.expected) << "stored " << (c.stored ? std::to_string(*c.stored) : "none");
  }
}

// A loading screen in a scene of its own, with a record of every text it shows
// and the scaled time it showed it at.
struct Shown {
  int percent;
  double at;
  std::string scene;
};

// Plays one loading screen from start to finish. The seed fixes its random steps, so a failing run
// can be repeated. The result holds one entry per text change, so a step that leaves the number as
// it was adds nothing.
std::vector<Shown> RunLoading(float duration, uint64_t seed) {
  Random::InitState(seed);
  SceneManager::Register(3, "Splash", [duration](Scene&) {
    Canvas* canvas = CreateCanvas("Canvas");
    auto* slider =
        CreateRect("LoadingSlider", canvas->transform(), {{0, 0}, {600, 40}})->AddComponent<Slider>();
    slider->SetMaxValue(100);
    // The object's name matters: the listener below uses it to pick out this label.
    auto* text = CreateRect("LoadingText", canvas->transform(), {{0, 100}, {300, 80}})->AddComponent<Text>();
    auto* loading = CreateGameObject("Loading")->AddComponent<LoadingScene>();
    loading->slider = slider;
    loading->sliderTxt = text;
    loading->loadDuration = duration;
    loading->nextSceneName = "Lobby";
  });
  std::vector<Shown> shown;
  // Subscribed before the scene loads, so the opening "0%" is recorded too. The subscription ends
  // with this function, as does the list it writes to.
  Subscription watch = Text::onTextChanged.Add([&shown](const Text& t, const std::string& s) {
    if (t.name() != "LoadingText") return;
    EXPECT_EQ(s.back(), '%');
    shown.push_back({std::stoi(s), Time::time, SceneManager::GetActiveScene().name});
  });
  EXPECT_TRUE(SceneManager::LoadSceneNow("Splash"));
  // Stops as soon as the loading screen gives way. The limit of 600 frames is ten seconds at this
  // step, so a screen that hangs ends the loop and fails the caller's checks.
  for (int i = 0; i < 600 && SceneManager::GetActiveScene().name == "Splash"; ++i) Engine::Step(1.0f / 60.0f);
  return shown;
}

TEST_F(LoadingTest, BarNeverGoesBackNorAheadAndShowsHundredOnlyAtTheEnd) {
  for (uint64_t seed : {1u, 2u, 3u, 17u, 99u}) {
    const std::vector<Shown> shown = RunLoading(3, seed);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front().percent, 0);
    EXPECT_EQ(shown.back().percent, 100);
    EXPECT_EQ(Active(), "Lobby") << seed;
    // 3 s in steps of 0.1 .. 0.5 s; a step that shows the same number again
    // is not seen, so only the upper bound is exact.
    EXPECT_LE(shown.size() - 1, 30u) << seed;
    EXPECT_GE(shown.back().at, 3.0 - 1e-3) << seed;
    // Compares neighbours, so the first entry has no test of its own here. As an example of the
    // last check, 1.5 s into a 3 s load the label may read at most 50.
    for (size_t i = 1; i < shown.size(); ++i) {
      const int prev = shown[i - 1].percent, now = shown[i].percent;
      EXPECT_GE(now, prev) << seed << " at " << i;
      if (i + 1 < shown.size()) {
        EXPECT_LT(now, 100) << "100% only at the end";
      }
      // A step shows once its wait is over, so never ahead of the time spent.
      EXPECT_LE(now, std::floor(shown[i].at / 3.0 * 100 + 1e-3)) << seed << " at " << i;
    }
  }
}

TEST_F(LoadingTest, NoDurationShowsZeroThenHundredAndLoadsInTheFirstFrame) {
  const std::vector<Shown> shown = RunLoading(0, 4);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].percent, 0);
  EXPECT_EQ(shown[1].percent, 100);
  // Equal times show that no frame passed between the two texts.
  EXPECT_EQ(shown[0].at, shown[1].at);
  EXPECT_EQ(Active(), "Lobby");
}

TEST_F(LoadingTest, NextPercentJumpsAtLeastFiveButNeverPastTheTruth) {
  struct Case {
    int percent, target;
  };
  for (const Case& c : {Case{0, 3}, {0, 5}, {0, 6}, {10, 15}, {10, 16}, {40, 99}, {95, 100}}) {
    // The jump is random, so each pair is drawn many times. From 10 towards 16 the result may be
    // 15 or 16; towards 15 there is no room to choose and the target itself comes back.
    for (int i = 0; i < 50; ++i) {
      const int next = LoadingScene::NextPercent(c.percent, c.target);
      if (c.percent + 5 < c.target) {
        EXPECT_GE(next, c.percent + 5);
        EXPECT_LE(next, c.target);
      } else {
        EXPECT_EQ(next, c.target);
      }
    }
  }
}

}  // namespace
}  // namespace gk
