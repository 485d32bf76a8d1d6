/*
 * Drives the Animator through small controllers and checks its states, clip times, events and
 * animated properties frame by frame. The fixture builds a shared three-state controller steered
 * by one bool, and some tests swap in a controller of their own. Entering a state by a transition
 * takes one frame and leaves its time at zero, so tests run Frames(1) before counting clip time.
 * Tracks name their target by a child path below the animator's object.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/platform/EngineFixture.h"

namespace gk::test {
namespace {

class AnimatorTest : public EngineTest {
 protected:
  // The weapon panel's shape: "Idle" until "UpTetrisBool", then "TetrisUp",
  // and back down through "TetrisDown" when it clears.
  void SetUp() override {
    EngineTest::SetUp();
    controller = std::make_shared<AnimatorController>();
    controller->AddBool("UpTetrisBool");
    controller->AddState("Idle", 1, true);
    AnimState& up = controller->AddState("TetrisUp", 0.5f);
    // The panel slides from -800 to 0 over the whole clip, while its scale is full by 0.25 s and
    // holds from there.
    up.AddTrack("panel", AnimProperty::AnchoredPositionY, {{0, -800}, {0.5f, 0}});
    up.AddTrack("panel", AnimProperty::Scale, {{0, 0.5f}, {0.25f, 1}});
    controller->AddState("TetrisDown", 0.5f)
        .AddTrack("panel", AnimProperty::AnchoredPositionY, {{0, 0}, {0.5f, -800}});
    controller->AddTransition("Idle", "TetrisUp", "UpTetrisBool", true);
    controller->AddTransition("TetrisUp", "TetrisDown", "UpTetrisBool", false);
    // Lets the panel turn round and open again if the bool is set while it is closing.
    controller->AddTransition("TetrisDown", "TetrisUp", "UpTetrisBool", true);

    GameObject* root = CreateGameObject("TetrisPanel");
    panel = CreateGameObject("panel", root->transform())->transform();
    panel->isRect = true;
    animator = root->AddComponent<Animator>();
    animator->SetController(controller);
  }
  std::shared_ptr<AnimatorController> controller;
  Animator* animator = nullptr;
  Transform* panel = nullptr;
};

TEST_F(AnimatorTest, BoolMovesToSecondStateAndReportsNormalisedTime) {
  Frames(3);
  EXPECT_TRUE(animator->IsInState("Idle"));
  animator->SetBool("UpTetrisBool", true);
  EXPECT_TRUE(animator->GetBool("UpTetrisBool"));
  Frames(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "TetrisUp");
  EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), 0);
  Frames(15);  // 0.25 s of a 0.5 s clip
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.5f, 1e-4);
  // Halfway through the clip the slide is at -800 * 0.5 = -400, and the scale has just reached its
  // last key.
  EXPECT_NEAR(panel->anchoredPosition().y, -400, 0.05);
  EXPECT_NEAR(panel->localScale().x, 1, 1e-4);
  Frames(30);  // a non-looping clip holds its last key; its time keeps counting
  // 45 frames are 0.75 s, and 0.75 / 0.5 = 1.5. Going past 1 is how a caller can tell that the
  // clip is over.
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 1.5f, 1e-3);
  EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 0);

  animator->SetBool("UpTetrisBool", false);
  Frames(1);
  AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("TetrisDown"));
  Frames(30);
  EXPECT_GE(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);
  EXPECT_FLOAT_EQ(panel->anchoredPosition().y, -800);
}

TEST_F(AnimatorTest, UnscaledModeRunsAtTimeScaleZero) {
  // Cloned before the mode is changed, so the copy stays on scaled time. Each animator keeps its
  // own bool, which is why both are set.
  Animator* scaled = Instantiate(animator, Vec3{});
  animator->updateMode = AnimatorUpdateMode::UnscaledTime;
  animator->SetBool("UpTetrisBool", true);
  scaled->SetBool("UpTetrisBool", true);
  Time::timeScale = 0;
  Frames(1);
  Frames(15);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.5f, 1e-4);
  EXPECT_TRUE(scaled->IsInState("TetrisUp"));  // transitions still happen
  EXPECT_FLOAT_EQ(scaled->GetCurrentNormalizedTime(), 0);
}

TEST_F(AnimatorTest, SpeedScalesTime) {
  animator->Play("TetrisUp");
  animator->speed = 2;
  // Play has entered the state at once, without the bool. Setting it keeps the transition to
  // "TetrisDown", which waits for false, from firing.
  animator->SetBool("UpTetrisBool", true);
  Frames(6);
  // Six frames at double speed are 0.2 s, and 0.2 / 0.5 = 0.4.
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.4f, 1e-4);
  animator->speed = 0;
  Frames(6);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.4f, 1e-4);
}

TEST_F(AnimatorTest, EventFiresOnceAtItsTimeAndEachLoop) {
  int once = 0, perLoop = 0;
  double firedAt = -1;
  // States are stored in the order they were added, so index 1 is "TetrisUp" and 0 is "Idle".
  // Events added after SetController still take effect.
  controller->states[1].AddEvent(0.2f, [&](Animator&) {
    ++once;
    firedAt = Time::time;
  });
  controller->states[0].AddEvent(0.5f, [&](Animator&) { ++perLoop; });
  Frames(160);  // 2.67 s of the looping 1 s "Idle"
  // The event at 0.5 s is passed at 0.5, 1.5 and 2.5 s. The time below runs on across loops, to
  // about 2.67, instead of wrapping at 1.
  EXPECT_EQ(perLoop, 3);
  EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 160 / 60.0f, 1e-3);

  animator->SetBool("UpTetrisBool", true);
  Frames(1);
  double enteredAt = Time::time;
  // A full second is two lengths of the clip, yet the event fires once because the state does not
  // loop.
  Frames(60);
  EXPECT_EQ(once, 1);
  EXPECT_NEAR(firedAt - enteredAt, 0.2, 1 / 60.0 + 1e-6);
}

TEST_F(AnimatorTest, EventCanSwitchStateAndExitTimeAdvances) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("A", 0.5f);
  // An event at time 0 fires when the state first advances, not as it is entered. So "B" is seen
  // for one frame before "C" takes over.
  c->AddState("B", 1).AddEvent(0, [](Animator& a) { a.Play("C"); });
  c->AddState("C", 1, true);
  c->AddTransition("A", "B").hasExitTime = true;  // no condition: leaves when done
  animator->SetController(c);
  int frames = 0;
  while (animator->IsInState("A") && frames < 100) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 30, 1);  // the 0.5 s clip, give or take rounding
  EXPECT_TRUE(animator->IsInState("B"));
  Frames(1);
  EXPECT_TRUE(animator->IsInState("C"));
}

TEST_F(AnimatorTest, AnyStateAndTrackKindsReachTheirTargets) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("Hit");
  c->AddState("Idle", 1);
  AnimState& hit = c->AddState("Hit", 1);
  float custom = -1;
  // An empty path means the animator's own object, and a track with a single key holds that value
  // throughout.
  hit.AddTrack("", AnimProperty::LocalPositionX, {{0, 3}});
  hit.AddTrack("", AnimProperty::LocalPositionY, {{0, 4}});
  hit.AddTrack("panel", AnimProperty::RotationZ, {{0, 0}, {1, 90}});
  hit.AddTrack("panel", AnimProperty::ScaleX, {{0, 2}});
  hit.AddTrack("panel", AnimProperty::ScaleY, {{0, 3}});
  // No such child exists; the track must be skipped without disturbing the panel's own ScaleY of
  // 3.
  hit.AddTrack("panel/missing", AnimProperty::ScaleY, {{0, 9}});
  hit.AddTrack("sprite", AnimProperty::Alpha, {{0, 1}, {1, 0}});
  hit.AddTrack("", AnimProperty::Custom, {{0, 10}, {1, 20}}).setter = [&](GameObject&, float v) {
    custom = v;
  };
  // An empty source name makes this transition apply from any state.
  c->AddTransition("", "Hit", "Hit", true);
  auto* sr = CreateGameObject("sprite", animator->transform())->AddComponent<SpriteRenderer>();
  animator->SetController(c);
  animator->SetBool("Hit", true);
  Frames(1);
  // Half of the one-second clip: rotation 45, alpha 0.5 and custom 15. Restarting each frame would
  // hold all of them near their first keys.
  Frames(30);
  ASSERT_TRUE(animator->IsInState("Hit"));  // an any-state transition does not restart itself
  EXPECT_EQ(animator->transform()->localPosition(), Vec3(3, 4, 0));
  EXPECT_NEAR(panel->localRotationZ(), 45, 1e-3);
  EXPECT_EQ(panel->localScale(), Vec3(2, 3, 1));
  EXPECT_NEAR(sr->color.a, 0.5f, 1e-4);
  EXPECT_NEAR(custom, 15, 1e-3);
}

TEST_F(AnimatorTest, ReenablingRestartsUnlessStateIsKept) {
  animator->SetBool("UpTetrisBool", true);
  Frames(2);
  ASSERT_TRUE(animator->IsInState("TetrisUp"));
  // By default, switching the object off loses both the current state and the parameters, so the
  // bool has to be set again below.
  animator->gameObject()->SetActive(false);
  animator->gameObject()->SetActive(true);
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_FALSE(animator->GetBool("UpTetrisBool"));

  animator->keepAnimatorStateOnDisable = true;
  animator->SetBool("UpTetrisBool", true);
  Frames(2);
  // With the flag set, the state also survives the component alone being disabled.
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  EXPECT_TRUE(animator->IsInState("TetrisUp"));
}

TEST_F(AnimatorTest, UnknownNamesWarnAndChangeNothing) {
  animator->Play("Nope");
  EXPECT_TRUE(animator->IsInState("Idle"));
  animator->SetBool("Typo", true);
  EXPECT_FALSE(animator->HasParameter("Typo"));
  // An animator without a controller must run its frames and answer with an empty name and zero
  // time.
  Animator* bare = CreateGameObject("bare")->AddComponent<Animator>();
  Frames(1);
  EXPECT_EQ(bare->GetCurrentStateName(), "");
  EXPECT_FLOAT_EQ(bare->GetCurrentNormalizedTime(), 0);
}

}  // namespace
}  // namespace gk::test
