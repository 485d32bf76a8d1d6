/*
 * Picks a scene from the stored tutorial flag, where any non-zero value counts as finished, and
 * loads it at start.
 */
#include "lobby/LoadingScene1.h"

#include "battle/StoredKeys.h"
#include "platform/Engine.h"

namespace gk {

int LoadingScene1::NextSceneIndex() {
  return keys::TutorialFinish.Get() != 0 ? kLoadingScene : kTutorialScene;
}

void LoadingScene1::Start() { SceneManager::LoadScene(NextSceneIndex()); }

}  // namespace gk
