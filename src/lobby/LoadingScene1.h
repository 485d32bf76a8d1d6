#pragma once
// The start-up scene's one job: go to the first battle with its tutorial
// until the player has finished the tutorial, and to the loading screen after.
#include "data/SceneTable.h"
#include "platform/Object.h"

namespace gk {

class LoadingScene1 final : public Behaviour<LoadingScene1> {
 public:
  static constexpr int kTutorialScene = SceneBuildIndex(SceneId::Tutorial);
  static constexpr int kLoadingScene = SceneBuildIndex(SceneId::Loading);

  void Start() override;
  // The build index the start-up leads to with the stored progress as it is.
  static int NextSceneIndex();
};

}  // namespace gk
