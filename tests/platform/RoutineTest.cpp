/*
 * Checks when coroutine routines run, wait and end under the engine's frame loop. A routine runs
 * up to its first wait inside StartRoutine; after that Frames drives it, resuming routines in the
 * order they were started. Most bodies append to the shared gSteps log or bump a counter, so the
 * tests can compare exact order and frame counts. gSteps outlives a test, so tests that compare it
 * clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Routine.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

std::vector<std::string> gSteps;

// The tag is taken by value because a coroutine keeps its by-value parameters in its own frame; a
// reference to the caller's temporary would dangle after the first wait.
Routine Inner(std::string tag) {
  gSteps.push_back(tag + ":in0");
  co_await WaitFrame();
  gSteps.push_back(tag + ":in1");
  co_await WaitFrame();
  gSteps.push_back(tag + ":in2");
}

Routine Outer() {
  gSteps.push_back("out0");
  co_await Inner("n");
  gSteps.push_back("out1");
}

struct Starter : Behaviour<Starter> {
  bool started = false;
  RoutineHandle handle;
  void Update() override {
    // Update runs again in later frames, and without this guard each of them would start another
    // Body.
    if (started) return;
    started = true;
    handle = StartRoutine(this, Body());
    gSteps.push_back("after-start");
  }
  Routine Body() {
    gSteps.push_back("body0");
    co_await WaitSeconds(1);
    gSteps.push_back("body1");
  }
};

struct Host : Behaviour<Host> {};

using RoutineTest = test::EngineTest;

TEST_F(RoutineTest, StartedInsideUpdateRunsToFirstWaitAtOnce) {
  gSteps.clear();
  CreateGameObject("s")->AddComponent<Starter>();
  Frames(1);
  EXPECT_EQ(gSteps, (std::vector<std::string>{"body0", "after-start"}));
  // The one-second wait opened in the first frame must still be open after 60 frames in total, and
  // over by frame 62.
  Frames(59);
  EXPECT_EQ(gSteps.size(), 2u);
  Frames(2);
  EXPECT_EQ(gSteps.back(), "body1");
}

TEST_F(RoutineTest, NestedRoutineRunsInsideAndStopsWithParent) {
  gSteps.clear();
  auto* host = CreateGameObject("h")->AddComponent<Host>();
  RoutineHandle h = StartRoutine(host, Outer());
  EXPECT_EQ(gSteps, (std::vector<std::string>{"out0", "n:in0"}));
  Frames(1);
  EXPECT_EQ(gSteps.back(), "n:in1");
  // The handle belongs to Outer, which is suspended in its co_await on Inner; stopping it must end
  // the inner routine too, so neither "n:in2" nor "out1" may follow.
  StopRoutine(h);
  Frames(3);
  EXPECT_EQ(gSteps.back(), "n:in1");
  EXPECT_FALSE(Routines::IsRunning(h));

  gSteps.clear();
  RoutineHandle h2 = StartRoutine(host, Outer());
  Frames(3);
  EXPECT_EQ(gSteps, (std::vector<std::string>{"out0", "n:in0", "n:in1", "n:in2", "out1"}));
  EXPECT_FALSE(Routines::IsRunning(h2));
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroRealWaitsGoOn) {
  auto* host = CreateGameObject("h")->AddComponent<Host>();
  bool scaled = false, real = false;
  // The flag comes in as a parameter, not a capture: captures live in the lambda object, a
  // temporary that is gone after this statement, while parameters are copied into the coroutine
  // frame.
  StartRoutine(host, [](bool* flag) -> Routine {
    co_await WaitSeconds(0.5f);
    *flag = true;
  }(&scaled));
  StartRoutine(host, [](bool* flag) -> Routine {
    co_await WaitRealSeconds(0.5f);
    *flag = true;
  }(&real));
  Time::timeScale = 0;
  Frames(60);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  Time::timeScale = 1;
  Frames(31);
  EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, WaitUntilIsTestedEachFrame) {
  auto* host = CreateGameObject("h")->AddComponent<Host>();
  int gate = 0, done = 0;
  StartRoutine(host, [](int* g, int* d) -> Routine {
    co_await WaitUntil([g] { return *g > 0; });
    ++*d;
  }(&gate, &done));
  Frames(5);
  EXPECT_EQ(done, 0);
  gate = 1;
  Frames(1);
  EXPECT_EQ(done, 1);
}

TEST_F(RoutineTest, DeactivatingStopsRoutinesDisablingDoesNot) {
  auto* host = CreateGameObject("h")->AddComponent<Host>();
  int ticks = 0;
  auto loop = [](int* t) -> Routine {
    for (;;) {
      ++*t;
      co_await WaitFrame();
    }
  };
  StartRoutine(host, loop(&ticks));
  host->SetEnabled(false);
  Frames(3);
  // One tick came at the start and one in each of the three frames, although the component was
  // disabled.
  EXPECT_EQ(ticks, 4);
  host->gameObject()->SetActive(false);
  Frames(3);
  EXPECT_EQ(ticks, 4);
  host->gameObject()->SetActive(true);
  Frames(3);
  EXPECT_EQ(ticks, 4) << "a stopped routine does not come back";
  StartRoutine(host, loop(&ticks));
  Destroy(host->gameObject());
  Frames(3);
  EXPECT_EQ(ticks, 6) << "runs once more in the frame of the deferred destroy";
  EXPECT_EQ(Routines::count(), 0u);
}

// Logs once at the start and once per later frame, then needs one more resume to end: with 3
// frames it logs at the start and in frames 1 and 2, and finishes in frame 3.
Routine Logger(std::string tag, int frames) {
  for (int k = 0; k < frames; ++k) {
    gSteps.push_back(tag);
    co_await WaitFrame();
  }
}

Routine Spawner(Host* host, int spawn) {
  gSteps.push_back("s");
  co_await WaitFrame();
  // Enough starts inside the walk to grow the routine storage under this running routine.
  for (int k = 0; k < spawn; ++k) StartRoutine(host, Logger("x", 1));
  StartRoutine(host, Logger("late", 2));
  gSteps.push_back("s-after");
  co_await WaitFrame();
  gSteps.push_back("s-end");
}

TEST_F(RoutineTest, ResumesInStartOrderAndRoutinesStartedInTheWalkWaitForTheNextFrame) {
  gSteps.clear();
  auto* host = CreateGameObject("h")->AddComponent<Host>();
  StartRoutine(host, Logger("a", 3));
  StartRoutine(host, Spawner(host, 300));
  StartRoutine(host, Logger("b", 3));
  // The first "a", "s", "b" come from the starts themselves. In the frame, Spawner's new routines
  // log at once from within StartRoutine, but must not be resumed in the same walk, or "late"
  // would appear twice.
  Frames(1);
  std::vector<std::string> want = {"a", "s", "b", "a"};
  want.insert(want.end(), 300, "x");
  want.insert(want.end(), {"late", "s-after", "b"});
  EXPECT_EQ(gSteps, want);
  gSteps.clear();
  Frames(2);
  EXPECT_EQ(gSteps, (std::vector<std::string>{"a", "s-end", "b", "late"}));
  EXPECT_EQ(Routines::count(), 0u);
}

// The handles are read only after the first wait, because the caller is still filling the array
// when this routine starts.
Routine Stopper(RoutineHandle* victims, int count) {
  gSteps.push_back("stop0");
  co_await WaitFrame();
  for (int k = 0; k < count; ++k) Routines::Stop(victims[k]);
  gSteps.push_back("stop1");  // stopping itself ends it at its next wait, not at once
  co_await WaitFrame();
  gSteps.push_back("stop2");
}

TEST_F(RoutineTest, RoutinesStoppedFromInsideAnotherDoNotRunAgain) {
  gSteps.clear();
  auto* host = CreateGameObject("h")->AddComponent<Host>();
  RoutineHandle handles[3];
  handles[0] = StartRoutine(host, Logger("before", 5));
  handles[1] = StartRoutine(host, Stopper(handles, 3));
  handles[2] = StartRoutine(host, Logger("after", 5));
  gSteps.clear();
  Frames(3);
  // "before" was started first, so it still gets its turn in the frame in which Stopper ends all
  // three; "after" comes later in the walk and is already stopped.
  EXPECT_EQ(gSteps, (std::vector<std::string>{"before", "stop1"}));
  for (RoutineHandle h : handles) EXPECT_FALSE(Routines::IsRunning(h));
  EXPECT_EQ(Routines::count(), 0u);
}

Routine Counted(int* p) {
  for (int k = 0; k < 3; ++k) {
    ++*p;
    co_await WaitFrame();
  }
}

Routine NestedCounted(int* p) {
  co_await Counted(p);
  ++*p;
  co_await WaitSeconds(0.05f);
  ++*p;
}

TEST_F(RoutineTest, RoutinesMovedUpWhenOthersEndKeepTheirWaitsAndHandles) {
  gSteps.clear();
  auto* host = CreateGameObject("h")->AddComponent<Host>();
  auto shortOne = []() -> Routine { co_await WaitFrame(); };
  int a = 0, b = 0, c = 0;
  for (int k = 0; k < 200; ++k) StartRoutine(host, shortOne());
  RoutineHandle ha = StartRoutine(host, NestedCounted(&a));
  for (int k = 0; k < 200; ++k) StartRoutine(host, shortOne());
  RoutineHandle hb = StartRoutine(host, NestedCounted(&b));
  RoutineHandle hc = StartRoutine(host, NestedCounted(&c));
  Frames(1);  // the short ones end: the long ones move up
  EXPECT_EQ(Routines::count(), 3u);
  EXPECT_EQ(a, 2);
  Routines::Stop(hb);
  EXPECT_FALSE(Routines::IsRunning(hb));
  EXPECT_TRUE(Routines::IsRunning(ha));
  // Counted adds its third tick in the first of these frames. It ends in the second, where
  // NestedCounted goes on at once and adds the fourth before its timed wait.
  Frames(2);
  EXPECT_EQ(a, 4);
  EXPECT_TRUE(Routines::IsRunning(hc));
  Frames(10);
  EXPECT_EQ(a, 5);
  // Stopped after one tick at the start and one in the first frame. Had the handle pointed at an
  // old position, another routine would have been stopped instead.
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 5);
  EXPECT_FALSE(Routines::IsRunning(ha));
  EXPECT_FALSE(Routines::IsRunning(hc));
  EXPECT_EQ(Routines::count(), 0u);
}

}  // namespace
}  // namespace gk
