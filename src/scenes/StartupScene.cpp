/*
 * Puts the splash on its own canvas, then hands control to a LoadingScene1 component on a separate
 * object.
 */
#include "scenes/StartupScene.h"

#include "lobby/LoadingScene1.h"
#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiObjects.h"
#include "scenes/LoadingScene.h"

namespace gk {

void BuildStartupScene(Scene&) {
  BuildSplash(CreateCanvas("SplashCanvas")->transform());
  CreateGameObject("Startup")->AddComponent<LoadingScene1>();
}

}  // namespace gk
