/*
 * Hands SceneManager the table name for an id; an id without a row would load Startup.
 */
#include "data/SceneTable.h"

#include "platform/Engine.h"

namespace gk {

void LoadScene(SceneId id) { SceneManager::LoadScene(std::string(SceneName(id))); }

}  // namespace gk
