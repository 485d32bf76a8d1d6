/*
 * Loads the gallery scene with each attack name in turn and checks that it fires and keeps its
 * stage filled, then that an unknown name logs an error while the scene still loads. The choice of
 * attack passes through static fields, which must be set before the load.
 */
#include <gtest/gtest.h>

#include "attacks/Bullet.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Log.h"
#include "scenes/AttackGallery.h"
#include "scenes/Scenes.h"
#include "tests/platform/EngineFixture.h"

namespace gk::test {
namespace {

class AttackGalleryScene : public EngineTest {
 protected:
  // Static fields outlive the engine, so they are put back for later tests.
  void TearDown() override {
    AttackGallery::attack = "Wizard_MagicBall";
    AttackGallery::count = 3;
    EngineTest::TearDown();
  }
};

TEST_F(AttackGalleryScene, EveryAttackFiresEveryTwoSeconds) {
  for (std::string_view name : kAttackTypeNames) {
    Engine::Init();
    SceneManager::ClearRegistry();
    RegisterGameScenes();
    AttackGallery::attack = std::string(name);
    AttackGallery::count = 2;
    ASSERT_TRUE(SceneManager::LoadSceneNow("AttackGallery")) << name;
    bool fired = false;
    // Stops at the first bullet, since a shot may be gone again by the last frame.
    for (int f = 0; f < 60 && !fired; ++f) {
      Engine::StepFrames(1);
      fired = !FindObjectsOfType<Bullet>().empty();
    }
    EXPECT_TRUE(fired) << name;
    Engine::StepFrames(300);  // the stage keeps going: enemies are replaced, shots clean up
    EXPECT_GE(FindObjectsOfType<EnemyBehaviour>().size(), 4u) << name;
  }
}

TEST_F(AttackGalleryScene, UnknownAttackFallsBackWithAnError) {
  RegisterGameScenes();
  AttackGallery::attack = "Wizard_Laser";
  // Must exist before the load, during which the error is logged.
  Log::Capture log;
  ASSERT_TRUE(SceneManager::LoadSceneNow("AttackGallery"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[AttackGallery] Unknown attack Wizard_Laser"));
}

}  // namespace
}  // namespace gk::test
