#include "content/Scenes.h"

#include "content/AttackGallery.h"
#include "content/AttackTemplates.h"
#include "content/BattleContentCheck.h"
#include "content/GameScene.h"
#include "content/UiGallery.h"
#include "platform/Engine.h"
#include "weapongrid/WeaponData.h"

namespace gk {

void RegisterGameScenes() {
  // Hero portraits are loaded by resource path, so the names must exist before any scene.
  AttackTemplates::RegisterHeroSpriteResources();
  SceneManager::Register(3, "Game", BuildGameScene);
  SceneManager::Register(-1, "UiGallery", BuildUiGallery);
  SceneManager::Register(-1, "AttackGallery", BuildAttackGallery);
}

void RegisterContentValidators() {
  RegisterAttackContentValidator();
  RegisterWeaponContentCheck();
  RegisterBattleContentCheck();
}

}  // namespace gk
