#include "lobby/LoadingScene1.h"

#include "platform/Engine.h"
#include "platform/Settings.h"
#include "tutorial/TutorialManager.h"

namespace gk {

int LoadingScene1::NextSceneIndex() {
  return Settings::GetInt(TutorialManager::PrefTutorialFinish, 0) != 0 ? kLoadingScene : kTutorialScene;
}

void LoadingScene1::Start() { SceneManager::LoadScene(NextSceneIndex()); }

}  // namespace gk
