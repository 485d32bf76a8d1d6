// Stored counts and currencies at the ends of int, as a hand-edited or
// damaged store may hold them: a win or a reward stops at the end instead of
// wrapping round to a negative value (which the sanitizers call a fault).
#include <gtest/gtest.h>

#include <climits>

#include "platform/Math.h"
#include "tests/battle/BattleFixture.h"

namespace gk::test {
namespace {

TEST(SaturatingAddTest, StopsAtTheEndsOfInt) {
  const struct {
    int a, b, sum;
  } cases[] = {{1, 2, 3},
               {INT_MAX, 1, INT_MAX},
               {2147483600, 100, INT_MAX},
               {INT_MIN, -1, INT_MIN},
               {INT_MAX, INT_MIN, -1},
               {-5, 3, -2}};
  for (const auto& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

using StoredExtremes = BattleTest;

int Flushed(const std::string& key) {
  const auto& disk = dynamic_cast<MemorySettingsStore&>(Settings::store()).values();
  auto it = disk.find(key);
  return it == disk.end() ? -999 : std::get<int>(it->second);
}

TEST_F(StoredExtremes, WinsRewardsAndHealsStopAtTheTop) {
  const EnemySO* a = Kind("A");
  Level({{{a, 1}}});
  content.prices.WinCoin = 100;
  Settings::SetInt("goldMain", 2147483600);
  Settings::SetInt("battlesCompleted", INT_MAX);
  Settings::SetInt("NextLevelIndex", 0);
  Settings::SetInt("Arena_Match_Index", INT_MAX);
  Settings::SetInt("Arena_Index", INT_MAX);
  Settings::SetInt("battlesTotal", 10);
  GameManager* gm = Start();
  Fight();
  Seconds(0.5f);
  KillAll();
  Seconds(4.0f);  // the kill is counted, the win advances progress and pays
  ASSERT_TRUE(ui()->winBoard->activeSelf());
  Settings::SetInt("gold", INT_MAX - 1);
  gm->AwardGoldGame(1000);
  gm->HealFortress(INT_MAX);
  EXPECT_EQ(Flushed("goldMain"), INT_MAX);
  EXPECT_EQ(Flushed("gold"), INT_MAX);
  EXPECT_EQ(Flushed("battlesCompleted"), INT_MAX);
  EXPECT_EQ(Flushed("Arena_Index"), INT_MAX);
  EXPECT_EQ(gm->health, INT_MAX);
  Settings::SetInt("gold", INT_MIN + 1);
  gm->InCreaseGold(5);
  EXPECT_EQ(Flushed("gold"), INT_MIN);
}

}  // namespace
}  // namespace gk::test
