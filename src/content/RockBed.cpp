#include "content/RockBed.h"

#include <string>

#include "enemies/RockBedManager.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/render/SpriteRenderer.h"

namespace gk {

namespace {

// The art is 360 x 160 px at 192 px per unit.
constexpr float kBedW = 360.0f / 192, kBedH = 160.0f / 192;

SpriteRenderer* Sprite(GameObject* g, const char* path, float w, float h, int order) {
  auto* sr = g->AddComponent<SpriteRenderer>();
  sr->sprite = path;
  sr->size = {w, h};
  sr->sortingOrder = order;
  return sr;
}

void Bed(Transform* parent, int i, Vec3 at) {
  GameObject* bed = CreateGameObject("RockBed " + std::to_string(i), parent);
  bed->SetActive(false);
  bed->transform()->SetPosition(at);
  Sprite(bed, "battle/rockbed.svg", kBedW, kBedH, -50);
  // Enemies walk over the stones, so only its lower part counts as touching.
  auto* col = bed->AddComponent<BoxCollider2D>();
  col->isTrigger = true;
  col->size = {kBedW * 0.85f, kBedH * 0.6f};
  // Dust kicked up on both sides and a glint on top while it is trodden.
  const struct {
    const char* name;
    const char* sprite;
    Vec3 pos;
    float size;
  } vfx[] = {{"hit_vfx_dust_left", "fx/smoke_puff.svg", {-0.6f, -0.2f, 0}, 0.55f},
             {"hit_vfx_dust_right", "fx/smoke_puff.svg", {0.62f, -0.16f, 0}, 0.5f},
             {"hit_vfx_spark", "fx/hit_spark.svg", {0.05f, 0.2f, 0}, 0.42f}};
  for (const auto& v : vfx) {
    GameObject* g = CreateGameObject(v.name, bed->transform());
    g->transform()->SetLocalPosition(v.pos);
    Sprite(g, v.sprite, v.size, v.size, -49)->color = Color(1, 1, 1, 0.85f);
  }
  bed->AddComponent<RockBedManager>();
  bed->SetActive(true);
}

}  // namespace

GameObject* BuildRockBeds() {
  GameObject* beds = CreateGameObject("RockBeds");
  // Just above the fortress wall as it stands in the fight, either side of
  // the road's middle, where the enemies come down.
  Bed(beds->transform(), 0, {-1.15f, 0.62f, 0.5f});
  Bed(beds->transform(), 1, {1.2f, 0.58f, 0.5f});
  return beds;
}

}  // namespace gk
