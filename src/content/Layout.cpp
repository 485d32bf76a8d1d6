/*
 * Creates the camera with its backdrop, and separately a trigger box tagged with EnemyTarget; each
 * builder hands back raw pointers for the caller to wire up.
 */
#include "content/Layout.h"

#include "enemies/EnemyTarget.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/render/SpriteRenderer.h"

namespace gk {

Battlefield BuildBattlefield() {
  GameObject* camObj = CreateGameObject("Main Camera");
  camObj->transform()->SetPosition({0, 1, -10});
  Camera* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 5;
  cam->backgroundColor = Color::Rgb255(36, 81, 74);

  GameObject* bg = CreateGameObject("Background");
  auto* sr = bg->AddComponent<SpriteRenderer>();
  sr->sprite = "battle/background.svg";
  sr->sortingOrder = -100;
  return {cam, bg};
}

GameObject* BuildEnemyZone() {
  GameObject* zone = CreateGameObject("EnemyZone");
  zone->transform()->SetPosition({0, 1.5f, 0});
  auto* col = zone->AddComponent<BoxCollider2D>();
  col->isTrigger = true;
  // Centred on y 1.5, the box covers y 0 to 3; its width is 1080 / 192 = 5.625 units, the full
  // reference width.
  col->size = {5.625f, 3.0f};
  zone->AddComponent<EnemyTarget>();
  return zone;
}

}  // namespace gk
