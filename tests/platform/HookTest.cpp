/*
 * Checks that Hook calls its watchers in the order they were added, and that a Subscription
 * unhooks its watcher when it is reset or destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Hook.h"

namespace gk {
namespace {

TEST(HookTest, WatchersAreCalledInOrderAndLeaveOnTheirOwn) {
  Hook<int> hook;
  std::vector<std::string> seen;
  Subscription a = hook.Add([&](int v) { seen.push_back("a" + std::to_string(v)); });
  {
    Subscription b = hook.Add([&](int v) { seen.push_back("b" + std::to_string(v)); });
    hook(1);
  }
  hook(2);
  // The move hands the hookup over, so resetting "moved" is what ends it.
  Subscription moved = std::move(a);
  hook(3);
  moved.Reset();
  hook(4);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
  EXPECT_FALSE(hook);
}

// A watcher may unhook itself or another, or hook a new one, from inside a call.
TEST(HookTest, WatchersMayChangeTheListWhileCalled) {
  Hook<> hook;
  std::vector<std::string> seen;
  Subscription self, other, late;
  // During the first call this watcher removes "other" before its turn, and "late" waits for the
  // second call.
  self = hook.Add([&] {
    seen.push_back("self");
    self.Reset();
    other.Reset();
    late = hook.Add([&] { seen.push_back("late"); });
  });
  other = hook.Add([&] { seen.push_back("other"); });
  hook();
  hook();
  EXPECT_EQ(seen, (std::vector<std::string>{"self", "late"}));
  EXPECT_EQ(hook.size(), 1u);
}

}  // namespace
}  // namespace gk
