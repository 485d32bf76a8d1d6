#include "content/Scenes.h"

#include "content/AttackGallery.h"
#include "content/GameScene.h"
#include "content/UiGallery.h"
#include "platform/Engine.h"

namespace gk {

void RegisterGameScenes() {
  SceneManager::Register(3, "Game", BuildGameScene);
  SceneManager::Register(-1, "UiGallery", BuildUiGallery);
  SceneManager::Register(-1, "AttackGallery", BuildAttackGallery);
}

void RegisterContentValidators() {}

}  // namespace gk
