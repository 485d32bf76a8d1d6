// The hint overlay as the battle builds it: each step's caption bubble leaves
// its hand and the control it lifts in view.
#include <gtest/gtest.h>

#include <string>

#include "scenes/TutorialScene.h"
#include "tests/battle/BattleFixture.h"

namespace gk::test {
namespace {

// An upright rectangle in world space with y growing upward, so bottom is the smaller value.
struct Box {
  float left, bottom, right, top;
};

// Corners 0 and 2 are diagonal opposites. Taking the minimum and maximum of each axis keeps left
// below right even for a mirrored object.
Box WorldBox(const Transform* t) {
  Vec3 c[4];
  t->GetWorldCorners(c);
  return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
          std::max(c[0].y, c[2].y)};
}

// The strict comparisons let boxes share an edge: spans 0 to 10 and 10 to 20 do not overlap,
// because 10 < 10 is false.
bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

using TutorialOverlay = BattleTest;

TEST_F(TutorialOverlay, EachBubbleLeavesItsHandAndTheLiftedControlInView) {
  ASSERT_TRUE(LoadFixture());
  Start();
  BuildTutorialOverlay();
  GameObject* panel = FindObjectByName("WeaponPanel");
  ASSERT_NE(panel, nullptr);
  // The position in this list is the step number. HintHand i must be a direct child of the control
  // named here, so the order has to match the overlay's steps.
  const char* lifted[] = {"SpawnRow", "BuyButton", "Board", "RerollButton", "FightButton"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(lifted[i]);
    Transform* control = panel->transform()->FindDeep(lifted[i]);
    ASSERT_NE(control, nullptr);
    Transform* hint = control->Find("HintHand " + std::to_string(i));
    ASSERT_NE(hint, nullptr);
    Transform* bubble = hint->Find("Bubble");
    Transform* hand = hint->Find("Hand");
    ASSERT_TRUE(bubble && hand);
    EXPECT_FALSE(Overlap(WorldBox(bubble), WorldBox(hand))) << "the bubble covers the hand";
    EXPECT_FALSE(Overlap(WorldBox(bubble), WorldBox(control))) << "the bubble covers what the step lifts";
  }
}

}  // namespace
}  // namespace gk::test
