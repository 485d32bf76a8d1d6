/*
 * Checks the engine's tag lookup, its scene ordering, and the launch heading that depends on both.
 * Each test builds a few objects through the engine fixture, changes their tags, parents,
 * positions or active state, and compares what GameObject or Bullet then answers. The heading test
 * ties the other two together, since its candidates are picked by tag and its ties fall by scene
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "attacks/Bullet.h"
#include "platform/Engine.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

using TagTest = test::EngineTest;

bool Holds(const std::vector<GameObject*>& list, const GameObject* g) {
  return std::find(list.begin(), list.end(), g) != list.end();
}

// The per-tag lists follow every way an object gains or loses a tag.
TEST_F(TagTest, ListsFollowRetaggingClonesAndDestruction) {
  GameObject* a = CreateGameObject("a");
  GameObject* b = CreateGameObject("b");
  a->SetTag("Enemy");
  b->SetTag("Enemy");
  GameObject* clone = Instantiate(a);
  ASSERT_EQ(GameObject::Tagged("Enemy").size(), 3u);
  EXPECT_TRUE(Holds(GameObject::Tagged("Enemy"), clone));
  a->SetTag("Fortress");
  EXPECT_FALSE(Holds(GameObject::Tagged("Enemy"), a));
  EXPECT_TRUE(Holds(GameObject::Tagged("Fortress"), a));
  // Destruction takes effect during the frame that follows, so one frame has to run before the
  // list is compared.
  Destroy(b);
  Frames(1);
  EXPECT_EQ(GameObject::Tagged("Enemy"), std::vector<GameObject*>{clone});
  EXPECT_TRUE(GameObject::Tagged("Untagged").empty());
  EXPECT_TRUE(GameObject::Tagged("Nobody").empty());
}

TEST_F(TagTest, ComesBeforeFollowsTheDepthFirstWalk) {
  GameObject* r0 = CreateGameObject("r0");
  GameObject* r1 = CreateGameObject("r1");
  GameObject* c0 = CreateGameObject("c0", r0->transform());
  GameObject* c1 = CreateGameObject("c1", r0->transform());
  GameObject* deep = CreateGameObject("deep", c1->transform());
  const std::vector<GameObject*> walk{r0, c0, c1, deep, r1};
  // The pairs include i == j, so an object must not come before itself either.
  for (size_t i = 0; i < walk.size(); ++i)
    for (size_t j = 0; j < walk.size(); ++j)
      EXPECT_EQ(walk[i]->ComesBefore(*walk[j]), i < j) << walk[i]->name << " vs " << walk[j]->name;
  // Moving c1 to the front carries its child along: the walk becomes r0, c1, deep, c0, r1.
  c1->transform()->SetSiblingIndex(0);
  EXPECT_TRUE(deep->ComesBefore(*c0));
}

// The launch heading: nearest live "Enemy" within a unit, ties to the first
// in the scene's order whatever order the tags were given in.
TEST_F(TagTest, LaunchHeadingTakesTheNearestLiveEnemyFirstInSceneOrder) {
  GameObject* left = CreateGameObject("left");
  GameObject* right = CreateGameObject("right");
  GameObject* hidden = CreateGameObject("hidden");
  GameObject* tmpl = CreateTemplate("template");
  // right is tagged ahead of left, so a tie broken by tagging order would give +1 below. hidden
  // and the template are nearer, at 0.1, and would turn the heading to y if they counted.
  for (GameObject* g : {hidden, right, left, tmpl}) g->SetTag("Enemy");
  left->transform()->SetPosition({-0.5f, 0, 0});
  right->transform()->SetPosition({0.5f, 0, 0});
  hidden->transform()->SetPosition({0, 0.1f, 0});
  tmpl->transform()->SetPosition({0, -0.1f, 0});
  hidden->SetActive(false);
  Vec3 d = Bullet::FindDirectionToClosestEnemy({0, 0, 0});
  EXPECT_NEAR(d.x, -1, 1e-6f);  // left is a root before right
  right->transform()->SetSiblingIndex(0);
  d = Bullet::FindDirectionToClosestEnemy({0, 0, 0});
  EXPECT_NEAR(d.x, 1, 1e-6f);
  left->transform()->SetPosition({-2, 0, 0});
  right->transform()->SetPosition({2, 0, 0});
  d = Bullet::FindDirectionToClosestEnemy({0, 0, 0});
  EXPECT_NEAR(d.y, 1, 1e-6f);  // none that close: straight up
}

}  // namespace
}  // namespace gk
