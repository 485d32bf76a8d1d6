/*
 * Records in one list what behaviours hear when their object is switched on or off and what
 * GameObject::onActiveChanged reports, so the order between the two can be compared as plain
 * strings. The fixture hooks in once the engine is up, and each test clears the list after
 * building its objects, leaving only the changes it makes itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

std::vector<std::string> gEvents;

struct EnableRecorder : Behaviour<EnableRecorder> {
  void OnEnable() override { gEvents.push_back(name() + ":OnEnable"); }
  void OnDisable() override { gEvents.push_back(name() + ":OnDisable"); }
};

class ActiveChangedHookTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    gEvents.clear();
    hook = GameObject::onActiveChanged.Add(
        [](GameObject& g, bool active) { gEvents.push_back(g.name + (active ? ":shown" : ":hidden")); });
  }
  void TearDown() override {
    // Unhooked before the engine shuts down, so that clearing the scene adds no events.
    hook.Reset();
    test::EngineTest::TearDown();
  }
  Subscription hook;
};

TEST_F(ActiveChangedHookTest, FiresOncePerRealChangeAfterTheSubtreeHeardOfIt) {
  GameObject* board = CreateGameObject("WinBoard");
  board->AddComponent<EnableRecorder>();
  GameObject* child = CreateGameObject("Child", board->transform());
  child->AddComponent<EnableRecorder>();
  // Adding a recorder to an active object already calls its OnEnable, so those entries are dropped
  // here.
  gEvents.clear();

  board->SetActive(false);
  board->SetActive(false);  // no change: no call
  board->SetActive(true);
  board->SetActive(true);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"WinBoard:OnDisable", "Child:OnDisable", "WinBoard:hidden",
                                               "WinBoard:OnEnable", "Child:OnEnable", "WinBoard:shown"}));
}

TEST_F(ActiveChangedHookTest, ReportsTheOwnFlagEvenUnderAnInactiveParent) {
  GameObject* root = CreateGameObject("Root");
  GameObject* panel = CreateGameObject("ShopPanel", root->transform());
  root->SetActive(false);
  gEvents.clear();

  panel->SetActive(false);
  panel->SetActive(true);
  // Only Root is reported: the panel becomes visible with it, but its own flag was already true
  // and did not change.
  root->SetActive(true);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"ShopPanel:hidden", "ShopPanel:shown", "Root:shown"}));
}

TEST_F(ActiveChangedHookTest, CloningAnInactiveTemplateIsNotAChange) {
  GameObject* tmpl = CreateTemplate("LoseBoard");
  tmpl->SetActive(false);
  gEvents.clear();
  // The copy takes over the template's inactive flag at creation, without passing through a switch
  // that the hook would report.
  GameObject* copy = Instantiate(tmpl, Vec3{});
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(gEvents.empty());
}

}  // namespace
}  // namespace gk
