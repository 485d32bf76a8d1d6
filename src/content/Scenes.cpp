#include "content/Scenes.h"

#include "content/UiGallery.h"
#include "platform/Engine.h"

namespace gk {

void RegisterGameScenes() { SceneManager::Register(-1, "UiGallery", BuildUiGallery); }

void RegisterContentValidators() {}

}  // namespace gk
