/*
 * Joins each scene id to the function that builds it, and gathers the content checks of the
 * subsystems behind one call. The build index and name a scene is registered under come from its
 * row in the scene table, so the list here pairs ids with builders and holds no numbers of its
 * own.
 */
#include "scenes/Scenes.h"

#include "content/AttackTemplates.h"
#include "content/BattleContentCheck.h"
#include "data/SceneTable.h"
#include "lobby/LobbyContent.h"
#include "platform/Engine.h"
#include "scenes/AttackGallery.h"
#include "scenes/GameScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobbyScene.h"
#include "scenes/StartupScene.h"
#include "scenes/TutorialScene.h"
#include "scenes/UiGallery.h"
#include "weapongrid/WeaponData.h"

namespace gk {

namespace {
void Register(SceneId id, SceneBuilder builder) {
  // Index and name are read from the same row, so a scene loaded by either one reaches the same
  // builder.
  const SceneRow& row = SceneEntry(id);
  SceneManager::Register(row.buildIndex, std::string(row.name), std::move(builder));
}
}  // namespace

void RegisterGameScenes() {
  // Hero portraits are loaded by resource path, so the names must exist before any scene.
  AttackTemplates::RegisterHeroSpriteResources();
  Register(SceneId::Startup, BuildStartupScene);
  Register(SceneId::Tutorial, BuildTutorialScene);
  Register(SceneId::Loading, BuildLoadingScene);
  Register(SceneId::Game, BuildGameScene);
  Register(SceneId::Lobby, BuildLobbyScene);
  Register(SceneId::UiGallery, BuildUiGallery);
  Register(SceneId::AttackGallery, BuildAttackGallery);
}

void RegisterContentValidators() {
  RegisterAttackContentValidator();
  RegisterWeaponContentCheck();
  RegisterBattleContentCheck();
  RegisterLobbyContentCheck();
}

}  // namespace gk
