/*
 * Pins down the tween system to the exact frame: ease curves, transform and value tweens, kills,
 * loops, delays, time scale and lifetime. A typical test starts tweens through the static Tweens
 * calls, chains settings on the returned handle, steps time with Frames and then reads the object
 * or the counters its callbacks filled. Tween state is shared by the whole program, so several
 * tests end by checking that activeCount has fallen to zero. The later tests change the set of
 * tweens from inside callbacks, where records are freed and reused while the frame's walk is still
 * going on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

using test::EngineTest;

// Time one frame adds at time scale 1, so Frames(60) covers a one-second tween and Frames(30) half
// of it.
constexpr float kFrame = 1.0f / 60.0f;

// ---------------------------------------------------------------- eases

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InSine, Ease::OutSine,
                 Ease::InOutSine, Ease::OutExpo, Ease::OutBounce, Ease::InBack, Ease::OutBack}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6f);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6f);
  }
}

TEST(TweenEase, CurvesHaveTheirStandardShape) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InSine, 0.5f, 1 - std::cos(kPi / 4)},
      {Ease::OutSine, 0.5f, std::sin(kPi / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutExpo, 0.1f, 0.5f},
      {Ease::OutBounce, 1 / 2.75f, 1.0f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.ease) << " at " << c.t);
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(TweenEase, BackCurvesOvershootAndBounceStaysInside) {
  // Each extreme starts on the far side of what is expected, so the samples themselves have to
  // move it: a back curve that never left 0..1 would leave inBackMin at 0 and fail.
  float outBackMax = 0, inBackMin = 0, bounceMin = 1, bounceMax = 0;
  for (int i = 0; i <= 100; ++i) {
    float t = i / 100.0f;
    outBackMax = std::max(outBackMax, Evaluate(Ease::OutBack, t));
    inBackMin = std::min(inBackMin, Evaluate(Ease::InBack, t));
    bounceMin = std::min(bounceMin, Evaluate(Ease::OutBounce, t));
    bounceMax = std::max(bounceMax, Evaluate(Ease::OutBounce, t));
  }
  EXPECT_GT(outBackMax, 1.05f);
  EXPECT_LT(inBackMin, -0.05f);
  EXPECT_GE(bounceMin, 0.0f);
  EXPECT_LE(bounceMax, 1.0f + 1e-6f);
}

// ---------------------------------------------------------------- transform tweens

class TweenTest : public EngineTest {
 protected:
  // A child under a moved, scaled parent, so world and local tweens differ.
  Transform* Child() {
    // With the parent at (100, 50) and scaled by 2, the child's local (1, 2) is world (102, 54). A
    // tween that mixed up the two spaces would therefore miss its target.
    GameObject* parent = CreateGameObject("parent");
    parent->transform()->SetPosition({100, 50, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* child = CreateGameObject("child", parent->transform());
    child->transform()->SetLocalPosition({1, 2, 0});
    return child->transform();
  }
};

struct TransformCase {
  const char* name;
  std::function<TweenHandle(Transform*)> start;
  std::function<float(Transform*)> read;
  // The end value of the one component that read returns; for "Move" that is y, so 20 and not 10.
  float to;
};

TEST_F(TweenTest, EachKindReachesItsTargetExactlyAtTheDuration) {
  const TransformCase cases[] = {
      {"Move",
       [](Transform* t) {
         return Tweens::Move(t, {10, 20, 0}, 1);
       },
       [](Transform* t) { return t->position().y; }, 20},
      {"MoveLocal",
       [](Transform* t) {
         return Tweens::MoveLocal(t, {7, 8, 0}, 1);
       },
       [](Transform* t) { return t->localPosition().x; }, 7},
      {"MoveX", [](Transform* t) { return Tweens::MoveX(t, -30, 1); },
       [](Transform* t) { return t->position().x; }, -30},
      {"MoveY", [](Transform* t) { return Tweens::MoveY(t, 90, 1); },
       [](Transform* t) { return t->position().y; }, 90},
      {"MoveLocalY", [](Transform* t) { return Tweens::MoveLocalY(t, 6, 1); },
       [](Transform* t) { return t->localPosition().y; }, 6},
      {"AnchoredPosition",
       [](Transform* t) {
         return Tweens::AnchoredPosition(t, {0, 40}, 1);
       },
       [](Transform* t) { return t->anchoredPosition().y; }, 40},
      {"Scale",
       [](Transform* t) {
         return Tweens::Scale(t, {3, 3, 1}, 1);
       },
       [](Transform* t) { return t->localScale().x; }, 3},
      {"RotateZ", [](Transform* t) { return Tweens::RotateZ(t, 90, 1); },
       [](Transform* t) { return t->localRotationZ(); }, 90},
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* t = Child();
    int completions = 0;
    // InOutQuad slows down near the end: at frame 59 of 60 it is 1 - 2 * (1/60)^2, about 0.99944.
    // That is still far enough from the target for the early-end check to tell the two apart.
    c.start(t).SetEase(Ease::InOutQuad).OnComplete([&] { ++completions; });
    Frames(30);
    const float mid = c.read(t);
    EXPECT_NE(mid, c.to);
    Frames(29);
    EXPECT_NE(c.read(t), c.to) << "ended a frame early";
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(c.read(t), c.to);
    EXPECT_EQ(completions, 1);
    // Extra frames show that a finished tween is dropped and does not complete a second time.
    Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tweens::IsTweening(t->gameObject()));
  }
}

TEST_F(TweenTest, SingleAxisMovesLeaveTheOtherAxesToOthers) {
  // Both tweens run on one transform at once. If either wrote back a whole position saved at its
  // start, the other axis would be reset each frame.
  Transform* t = CreateGameObject("o")->transform();
  Tweens::MoveX(t, 10, 1);
  Tweens::MoveY(t, -10, 1);
  Frames(60);
  EXPECT_FLOAT_EQ(t->position().x, 10);
  EXPECT_FLOAT_EQ(t->position().y, -10);
}

TEST_F(TweenTest, EaseAndUpdateCallbackHoldInEitherOrderAndMayChangeMidway) {
  Transform* a = CreateGameObject("a")->transform();
  Transform* b = CreateGameObject("b")->transform();
  std::vector<float> seenA, seenB;
  // The range is 0 to 1, so the value handed to OnUpdate equals both the eased progress and the x
  // position.
  Tweens::MoveX(a, 1, 1).SetEase(Ease::InQuad).OnUpdate([&](float e) { seenA.push_back(e); });
  const TweenHandle hb =
      Tweens::MoveX(b, 1, 1).OnUpdate([&](float e) { seenB.push_back(e); }).SetEase(Ease::InQuad);
  Frames(30);
  ASSERT_EQ(seenA.size(), 30u);
  ASSERT_EQ(seenB.size(), 30u);
  // InQuad at half time is 0.25, whichever of the two settings was chained first.
  for (Transform* t : {a, b}) EXPECT_NEAR(t->position().x, Evaluate(Ease::InQuad, 0.5f), 1e-4f);
  EXPECT_FLOAT_EQ(seenA.back(), a->position().x);
  // Changing the ease keeps the elapsed time. After 45 of 60 frames the linear curve gives 0.75,
  // which would not hold if the tween restarted or blended on from its old value.
  hb.OnUpdate(nullptr).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_EQ(seenB.size(), 30u) << "no update once the callback is taken away";
  EXPECT_NEAR(b->position().x, 0.75f, 1e-4f);
  // A callback put back midway sees only the frames still to come: 30 earlier values plus 15 make
  // 45.
  hb.OnUpdate([&](float e) { seenB.push_back(e); });
  Frames(15);
  EXPECT_EQ(seenB.size(), 45u);
  EXPECT_FLOAT_EQ(a->position().x, 1);
  EXPECT_FLOAT_EQ(b->position().x, 1);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Transform* t = CreateGameObject("o")->transform();
  int starts = 0;
  // The half-second delay takes 30 frames and the move another 60, so the tween lives for 90
  // frames in all.
  const int id = Tweens::MoveX(t, 10, 1).SetDelay(0.5f).OnStart([&] { ++starts; }).id();
  Frames(15);
  EXPECT_TRUE(Tweens::IsActive(id)) << "active while in its delay";
  EXPECT_EQ(starts, 0);
  t->SetPosition({4, 0, 0});  // moved by someone else during the delay
  // The first 15 frames use up the delay and the next 30 are half the move: 4 + (10 - 4) * 0.5 =
  // 7. A start value read at creation would give 5.
  Frames(15 + 30);
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(t->position().x, 7, 1e-3f);  // halfway from 4, not from 0
  Frames(30);
  EXPECT_FLOAT_EQ(t->position().x, 10);
  EXPECT_FALSE(Tweens::IsActive(id));
}

TEST_F(TweenTest, APassEndsOnTheFrameWhoseTimePlusTheSlackReachesTheDuration) {
  // Durations exactly at a frame's sum of time plus the slack, and one float
  // above it: the tween ends on that frame, or on the next.
  for (int frames : {7, 30, 60, 61, 240}) {
    float elapsed = 0;
    // Adding frame by frame reproduces the rounding of a running float sum; frames * kFrame could
    // round differently and miss the boundary by the one float tested here.
    for (int i = 0; i < frames; ++i) elapsed += kFrame;
    const float atFrame = elapsed + 1e-5f;
    const std::pair<float, int> cases[] = {{atFrame, frames},
                                           {std::nextafter(atFrame, 2 * atFrame), frames + 1}};
    for (const auto& [duration, endsOn] : cases) {
      int frame = 0, endedOn = 0;
      Tweens::Value(nullptr, 0, 1, duration, [](float) {}).SetUnscaled().OnComplete([&] { endedOn = frame; });
      // endedOn stays 0 until completion, which works because frames count from 1. The cap turns a
      // tween that never ends into a failed check instead of an endless loop.
      while (endedOn == 0 && frame < frames + 5) {
        ++frame;
        Frames(1);
      }
      EXPECT_EQ(endedOn, endsOn) << frames << " frames, duration " << duration;
    }
  }
}

// ---------------------------------------------------------------- kills

TEST_F(TweenTest, KillingCallsNoCompletionAndStopsTheTween) {
  // Three ways to name the same tween, each of which must have the same effect as the others.
  struct Case {
    const char* name;
    std::function<void(int id, GameObject* g)> kill;
  };
  const Case cases[] = {
      {"by id", [](int id, GameObject*) { Tweens::Kill(id); }},
      {"by object", [](int, GameObject* g) { Tweens::KillTarget(g); }},
      {"by transform", [](int, GameObject* g) { Tweens::KillTarget(g->transform()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* g = CreateGameObject("o");
    GameObject* other = CreateGameObject("other");
    int completions = 0, otherCompletions = 0;
    const int id = Tweens::Scale(g->transform(), {2, 2, 2}, 1).OnComplete([&] { ++completions; }).id();
    Tweens::Scale(other->transform(), {2, 2, 2}, 1).OnComplete([&] { ++otherCompletions; });
    Frames(30);
    // The scale is caught halfway through. It must stay at this value, so a kill neither jumps to
    // the end nor goes back to the start.
    const Vec3 atKill = g->transform()->localScale();
    c.kill(id, g);
    EXPECT_FALSE(Tweens::IsActive(id));
    EXPECT_FALSE(Tweens::IsTweening(g));
    // With these 60 frames the other tween has had 90 and its one second is over, so its
    // completion is due while the killed one's must not come.
    Frames(60);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(g->transform()->localScale(), atKill);
    EXPECT_EQ(otherCompletions, 1) << "only the named tween dies";
  }
}

TEST_F(TweenTest, KillTargetReachesValueTweensAndDelayedCallsOfTheObject) {
  GameObject* g = CreateGameObject("o");
  int calls = 0;
  bool unboundFired = false;
  // The value tween and the first delayed call have no transform to act on; g is only their owner,
  // and that is enough for KillTarget to find them.
  Tweens::Value(g, 0, 1, 1, [&](float) { ++calls; });
  Tweens::DelayedCall(g, 0.2f, [&] { ++calls; });
  // Same delay but no owner, so it must outlive the kill. It also proves that 30 frames were
  // enough for the 0.2 s calls to have fired.
  Tweens::DelayedCall(nullptr, 0.2f, [&] { unboundFired = true; });
  Tweens::KillTarget(g);
  Frames(30);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(unboundFired);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, IdsAreDistinctAndNeverMinusOne) {
  // A null target and a null callback are both accepted; such a tween just runs out its time.
  const int a = Tweens::Value(nullptr, 0, 1, 1, nullptr).id();
  const int b = Tweens::DelayedCall(nullptr, 1, nullptr).id();
  Tweens::Kill(a);
  // A killed record is free for reuse only after a frame has run, so without this step the next
  // tween would not test reuse.
  Frames(1);
  const int c = Tweens::Value(nullptr, 0, 1, 1, nullptr).id();  // reuses a's record
  EXPECT_NE(a, -1);
  EXPECT_NE(a, b);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_FALSE(Tweens::IsActive(a)) << "a reused record must not revive an old id";
  EXPECT_TRUE(Tweens::IsActive(c));
  // Killing -1 or a stale id must do nothing, which lets callers keep -1 for "no tween" and kill
  // an id without checking it first. Above all, the old id must not hit c, which now sits in its
  // record.
  Tweens::Kill(-1);
  Tweens::Kill(a);
  EXPECT_TRUE(Tweens::IsActive(b));
  EXPECT_TRUE(Tweens::IsActive(c));
}

// ---------------------------------------------------------------- loops

TEST_F(TweenTest, LoopsEndWhereTheirTypeAndCountSay) {
  // The count is of single passes, so a yoyo's way back is a pass of its own: an even count ends
  // at the start value 0 and an odd one at 10. Restart always ends at 10.
  struct Case {
    int count;
    LoopType type;
    float end;
  };
  const Case cases[] = {
      {2, LoopType::Yoyo, 0}, {3, LoopType::Yoyo, 10}, {4, LoopType::Yoyo, 0}, {3, LoopType::Restart, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    Transform* t = CreateGameObject("o")->transform();
    int completions = 0;
    Tweens::MoveX(t, 10, 0.5f).SetLoops(c.count, c.type).OnComplete([&] { ++completions; });
    // A pass lasts 30 frames, so two passes must still be running at frame 59 and be over at frame
    // 60. Completion comes once for the whole tween, not once per pass.
    Frames(30 * c.count - 1);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(t->position().x, c.end);
    EXPECT_EQ(completions, 1);
    Frames(30);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenTest, RestartJumpsBackAndYoyoTurnsAround) {
  Transform* restart = CreateGameObject("r")->transform();
  Transform* yoyo = CreateGameObject("y")->transform();
  // A count of -1 loops without end.
  Tweens::MoveX(restart, 10, 0.5f).SetLoops(-1, LoopType::Restart);
  Tweens::MoveX(yoyo, 10, 0.5f).SetLoops(-1, LoopType::Yoyo);
  Frames(33);  // three frames into the second pass
  // Three of 30 frames make a tenth of a pass: restart is at 10 * 0.1 = 1, and yoyo on its way
  // back at 10 - 1 = 9.
  EXPECT_NEAR(restart->position().x, 1, 1e-3f);
  EXPECT_NEAR(yoyo->position().x, 9, 1e-3f);
  Frames(600);
  EXPECT_EQ(Tweens::activeCount(), 2u) << "endless loops keep running";
}

// ---------------------------------------------------------------- time

TEST_F(TweenTest, ScaledTweensFreezeAtTimeScaleZeroWhileUnscaledGoOn) {
  Transform* scaled = CreateGameObject("s")->transform();
  Transform* unscaled = CreateGameObject("u")->transform();
  bool called = false;
  Tweens::MoveX(scaled, 10, 1);
  Tweens::MoveX(unscaled, 10, 1).SetUnscaled();
  Tweens::DelayedCall(nullptr, 0.5f, [&] { called = true; });
  // A quarter of the second passes before the freeze, which leaves the scaled move at 2.5 and the
  // delayed call with 15 frames to go.
  Frames(15);
  Time::timeScale = 0;
  Frames(60);
  EXPECT_NEAR(scaled->position().x, 2.5f, 1e-3f);
  EXPECT_FLOAT_EQ(unscaled->position().x, 10);
  EXPECT_FALSE(called) << "a scaled delay waits too";
  Time::timeScale = 1;
  // The 45 frames join the 15 from before the freeze to make the full second, so frozen time is
  // neither counted nor made up later.
  Frames(45);
  EXPECT_FLOAT_EQ(scaled->position().x, 10);
  EXPECT_TRUE(called);
}

TEST_F(TweenTest, DelayedCallFiresOnceAfterItsDelay) {
  int calls = 0;
  const int id = Tweens::DelayedCall(nullptr, 0.5f, [&] { ++calls; }).id();
  // Half a second is 30 frames, so the call must still be pending after 29.
  Frames(29);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Tweens::IsActive(id));
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Tweens::IsActive(id));
  Frames(60);
  EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- lifetime

TEST_F(TweenTest, DestroyingTheTargetDropsItsTweensSilently) {
  GameObject* g = CreateGameObject("o");
  int updates = 0, completions = 0;
  const int move = Tweens::Move(g->transform(), {5, 5, 0}, 1).OnComplete([&] { ++completions; }).id();
  Tweens::Value(g, 0, 1, 1, [&](float) { ++updates; }).OnComplete([&] { ++completions; });
  // Two seconds is longer than the move and the value tween. The frames run below reach past it,
  // so a call that survived its owner would show up.
  Tweens::DelayedCall(g, 2, [&] { ++completions; });
  Frames(10);
  const int updatesBefore = updates;
  Destroy(g);
  Frames(1);  // the destroy happens at the end of this frame
  Frames(120);
  // The object still lives through the frame in which it is destroyed, which allows exactly one
  // more update and none after that.
  EXPECT_EQ(updates, updatesBefore + 1);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(Tweens::IsActive(move));
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, TweensOfAFreedObjectNeverReachTheOneMadeInItsPlace) {
  GameObject* gone = CreateGameObject("gone");
  Transform* kept = CreateGameObject("kept")->transform();
  const int move = Tweens::MoveX(gone->transform(), 10, 1).id();
  Tweens::MoveX(kept, 10, 1);
  Frames(2);
  Destroy(gone);
  Frames(1);
  // Made after the free, so it may take the freed handle slot or memory.
  std::vector<Transform*> fresh;
  // Eight objects make it likelier that one lands where the freed one was. Each stays at x = 0
  // unless the old move writes to it.
  for (int i = 0; i < 8; ++i) fresh.push_back(CreateGameObject("fresh")->transform());
  const float keptBefore = kept->position().x;
  Frames(5);
  for (Transform* t : fresh) EXPECT_EQ(t->position().x, 0);
  EXPECT_FALSE(Tweens::IsActive(move));
  EXPECT_GT(kept->position().x, keptBefore) << "tweens of live objects go on after a free";
}

TEST_F(TweenTest, KilledTweenReleasesItsCaptures) {
  auto token = std::make_shared<int>(0);
  std::string label(64, 'x');  // a capture that owns memory
  // The two shared pointers make the capture one that has to be destroyed properly; copying or
  // dropping its bytes would upset the count checked below.
  const int id = Tweens::Value(nullptr, 0, 1, 1, [token, s = std::make_shared<std::string>(label)](float) {
                   *token += static_cast<int>(s->size());
                 }).id();
  Frames(1);
  EXPECT_EQ(*token, 64);
  // One reference is the test's own and one is the tween's, so no further copy of the callback is
  // left behind from starting it.
  EXPECT_EQ(token.use_count(), 2);
  Tweens::Kill(id);
  Frames(1);
  // Release may wait for the next frame, but no longer: objects held by a dead tween's callback
  // must not live on with its record.
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TweenTest, ManyTweensKeepTheirOwnCallbacksAndTargetsWhenRecordsAreReused) {
  // More tweens than one block of records holds; the killed half's records
  // are then handed out again, in another order, to other kinds of tween.
  constexpr int kFirst = 700, kSecond = 350;
  // No tween here yields -1, since each runs from 0 up to i, so an entry still at -1 proves that
  // its callback was never called.
  std::vector<float> values(kFirst, -1);
  std::vector<int> completions(kFirst, 0);
  for (int i = 0; i < kFirst; ++i) {
    const int id = Tweens::Value(nullptr, 0, static_cast<float>(i), 0.5f, [&values, i](float v) {
                     values[i] = v;
                   }).OnComplete([&completions, i] {
                       ++completions[i];
                     }).id();
    // Killing the odd ones leaves free records scattered between live ones, so a slip in reuse
    // would disturb a neighbour.
    if (i % 2) Tweens::Kill(id);
  }
  Frames(1);
  std::vector<Transform*> objects;
  std::vector<Color> colors(kSecond);
  // Odd j starts a move and even j a colour tween. Each has its own end value, j, so a callback or
  // target taken from another record shows up as a wrong number.
  for (int j = 0; j < kSecond; ++j) {
    objects.push_back(CreateGameObject("o")->transform());
    const float x = static_cast<float>(j);
    if (j % 2)
      Tweens::MoveX(objects.back(), x, 0.5f);
    else
      Tweens::ColorValue(objects.back()->gameObject(), Color(0, 0, 0, 0), Color(x, 0, 0, x), 0.5f,
                         [&colors, j](Color c) { colors[j] = c; });
  }
  // The 0.5 s tweens of both batches need 30 frames, so all that were not killed are over by now.
  Frames(40);
  for (int i = 0; i < kFirst; ++i) {
    EXPECT_EQ(values[i], i % 2 ? -1.0f : static_cast<float>(i)) << "value tween " << i;
    EXPECT_EQ(completions[i], i % 2 ? 0 : 1) << "value tween " << i;
  }
  for (int j = 0; j < kSecond; ++j) {
    const float x = static_cast<float>(j);
    if (j % 2)
      EXPECT_EQ(objects[j]->position().x, x) << "move " << j;
    else
      EXPECT_EQ(colors[j], Color(x, 0, 0, x)) << "colour " << j;
  }
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

// ---------------------------------------------------------------- callbacks changing the list

TEST_F(TweenTest, CompletionMayStartTheNextTweenOnTheSameObject) {
  Transform* t = CreateGameObject("o")->transform();
  bool done = false;
  Tweens::Scale(t, {2, 2, 2}, 0.5f).SetEase(Ease::OutQuad).OnComplete([t, &done] {
    // This runs inside the completion of a tween on the same target, so killing must neither cut
    // the callback short nor touch the tween started on the next line.
    Tweens::KillTarget(t);  // as a punch does before its way back
    Tweens::Scale(t, Vec3::one(), 0.5f).SetEase(Ease::InQuad).OnComplete([&done] { done = true; });
  });
  Frames(30);
  EXPECT_FLOAT_EQ(t->localScale().x, 2);
  EXPECT_TRUE(Tweens::IsTweening(t->gameObject()));
  Frames(1);
  // One of 30 frames eased by InQuad is (1/30)^2, about 0.0011, so the scale has only just left 2.
  EXPECT_NEAR(t->localScale().x, 2 - Evaluate(Ease::InQuad, 1 / 30.0f), 1e-5f)
      << "the tween started in the callback first advances on the next frame";
  Frames(29);
  EXPECT_FLOAT_EQ(t->localScale().x, 1);
  EXPECT_TRUE(done);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayKillTweensWhileTheListIsWalked) {
  Transform* a = CreateGameObject("a")->transform();
  Transform* b = CreateGameObject("b")->transform();
  int selfUpdates = 0, selfCompletions = 0;
  // The lambdas capture these by reference, because an id is known only once its chain has
  // returned. No callback runs before the first Frames call, so each sees the final id.
  int self = -1, later = -1;
  // Listed before `later`, so it kills a tween the walk has not reached yet.
  Tweens::DelayedCall(nullptr, 2 * kFrame, [&later] { Tweens::Kill(later); });
  self = Tweens::MoveX(a, 10, 1)
             .OnUpdate([&](float) {
               if (++selfUpdates == 3) Tweens::Kill(self);
             })
             .OnComplete([&] { ++selfCompletions; })
             .id();
  later = Tweens::MoveX(b, 10, 1).id();
  int lastFrameKill = -1;
  bool lastFrameCompleted = false;
  lastFrameKill = Tweens::Value(nullptr, 0, 1, 2 * kFrame, [&](float v) {
                    // The last update delivers exactly 1, so this kill falls between the final
                    // update and the completion, which must then be left out.
                    if (v == 1) Tweens::Kill(lastFrameKill);  // in its final update
                  }).OnComplete([&] {
                      lastFrameCompleted = true;
                    }).id();
  // Many starts inside a callback grow the pool while it is walked.
  Tweens::DelayedCall(nullptr, kFrame, [] {
    // The new tweens last about six frames and have no callback. They are there to make the
    // storage grow under the running walk, and must be gone by the final count.
    for (int i = 0; i < 600; ++i) Tweens::Value(nullptr, 0, 1, 0.1f, nullptr);
  });
  Frames(1);
  // b has made one step, 10/60. The kill comes in frame 2 before b's turn, so b must still be here
  // after frame 3.
  const float bBeforeKill = b->position().x;
  EXPECT_GT(bBeforeKill, 0);
  Frames(2);
  EXPECT_EQ(selfUpdates, 3);
  EXPECT_FLOAT_EQ(b->position().x, bBeforeKill) << "killed earlier in the same walk, so never advanced";
  Frames(60);
  EXPECT_EQ(selfUpdates, 3);
  EXPECT_EQ(selfCompletions, 0);
  EXPECT_FALSE(lastFrameCompleted);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, ColorValueBlendsEveryChannel) {
  Color seen;
  Tweens::ColorValue(nullptr, Color(1, 0, 0, 0), Color(0, 1, 0.5f, 1), 1, [&](Color c) { seen = c; });
  // Halfway, each channel is the mean of its own two ends, so blue, which ends at 0.5, is at 0.25.
  // The final colour must match exactly, with no rounding left over.
  Frames(30);
  EXPECT_NEAR(seen.r, 0.5f, 1e-3f);
  EXPECT_NEAR(seen.g, 0.5f, 1e-3f);
  EXPECT_NEAR(seen.b, 0.25f, 1e-3f);
  EXPECT_NEAR(seen.a, 0.5f, 1e-3f);
  Frames(30);
  EXPECT_EQ(seen, Color(0, 1, 0.5f, 1));
}

}  // namespace
}  // namespace gk
