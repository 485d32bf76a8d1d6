// The self-check the monkey runs with: quiet on a sound battle, and each
// invariant it guards, broken on purpose, is named.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/SelfCheck.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Log.h"
#include "tests/weapongrid/WeaponGridFixture.h"

namespace gk::test {
namespace {

class SelfCheckTest : public WeaponGridTest {
 protected:
  using Names = std::set<std::string>;
  // Collects names in a set, so one break that is reported for several cells still counts as one
  // name. The tests compare which invariants failed, not how often.
  static Names Broken() {
    Names out;
    for (const InvariantFault& f : CheckInvariants()) out.insert(f.invariant);
    return out;
  }
};

TEST_F(SelfCheckTest, ASoundBattleBreaksNothingAndEachBrokenInvariantIsNamed) {
  Open(5, 4, 140, 1);
  InventorySlot* cell = QuietCell();
  ASSERT_NE(cell, nullptr);
  DragTo(Offered("Domino"), cell->transform());
  const Vec2Int at = cell->gridPosition;
  PlacedWeapon* piece = board()->GetPlacedAt(at.x, at.y);
  ASSERT_NE(piece, nullptr);
  // The domino lies along x and covers (x, y) and (x + 1, y). The cases below depend on this: they
  // empty the second cell and use (x, y + 1) as a free one.
  ASSERT_EQ(board()->GetPlacedAt(at.x + 1, at.y), piece);
  GameManager* gm = GameManager::Instance.get();
  const std::vector<EnemyBehaviour*> enemies = FindObjectsOfType<EnemyBehaviour>();
  ASSERT_FALSE(enemies.empty());
  EnemyBehaviour* enemy = enemies.front();
  ASSERT_EQ(enemy->maxHealth, 30);
  // Healing raises the ceiling: more than the starting health is fine then.
  gm->HealFortress(25);
  // 100 at the start plus 25 healed. The ceiling is now 125, which makes 126 the first value too
  // high in the cases below.
  EXPECT_EQ(gm->health, 125);
  // Leaves the enemy at 30 - 10 = 20, the value its mend steps put back.
  enemy->ApplyDamage(10);
  EXPECT_EQ(Broken(), Names{});

  auto& grid = board()->grid;
  // Lives outside the case table because one lambda fills it and another reads it: it keeps the
  // removed column until the mend step pushes it back.
  std::vector<Ref<PlacedWeapon>> lost;
  InventorySlot* locked = nullptr;
  for (auto& s : board()->inventorySlots)
    if (s && !s->Unlocked) locked = s.get();
  ASSERT_NE(locked, nullptr);
  const Vec2Int lockedAt = locked->gridPosition;
  // A locked cell is not null in the grid: it points at the one placeholder piece the board keeps
  // in pw. Emptying such a cell is therefore a fault, and so is the placeholder in a free cell.
  PlacedWeapon* placeholder = board()->GetPlacedAt(lockedAt.x, lockedAt.y);
  ASSERT_EQ(placeholder, board()->pw.get());
  const auto col = [](int x) { return static_cast<size_t>(x); };
  // The cases run one after another on the same battle, so mend has to undo breakIt exactly. The
  // text in what is used for failure messages alone.
  struct Case {
    const char* what;
    const char* invariant;
    std::function<void()> breakIt, mend;
  };
  // Values sit just past the limits where they can: health 126 against 125, enemy health 31
  // against 30. NaN needs its own case because each ordered comparison with it is false, so a
  // check written as "below 0 or above the maximum" would let it through.
  const Case cases[] = {
      {"a covered cell emptied", "grid occupancy", [&] { grid[col(at.x + 1)][col(at.y)] = nullptr; },
       [&] { grid[col(at.x + 1)][col(at.y)] = piece; }},
      {"a cell naming a piece whose shape is elsewhere", "grid occupancy",
       [&] { grid[col(at.x)][col(at.y + 1)] = piece; }, [&] { grid[col(at.x)][col(at.y + 1)] = nullptr; }},
      {"a piece moved without the grid", "grid occupancy",
       [&] {
         piece->origin = {at.x, at.y + 1};
       },
       [&] { piece->origin = at; }},
      {"a column lost", "grid occupancy",
       [&] {
         // Copied before pop_back, which destroys the column.
         lost = grid.back();
         grid.pop_back();
       },
       [&] { grid.push_back(lost); }},
      {"a locked cell emptied", "grid occupancy", [&] { grid[col(lockedAt.x)][col(lockedAt.y)] = nullptr; },
       [&] { grid[col(lockedAt.x)][col(lockedAt.y)] = placeholder; }},
      {"a free cell holding the lock placeholder", "grid occupancy",
       [&] { grid[col(at.x)][col(at.y + 1)] = placeholder; },
       [&] { grid[col(at.x)][col(at.y + 1)] = nullptr; }},
      {"negative fortress health", "fortress health", [&] { gm->health = -1; }, [&] { gm->health = 125; }},
      {"fortress health past every heal", "fortress health", [&] { gm->health = 126; },
       [&] { gm->health = 125; }},
      {"negative enemy health", "enemy health", [&] { enemy->health = -0.5f; }, [&] { enemy->health = 20; }},
      {"enemy health past its start", "enemy health", [&] { enemy->health = 31; },
       [&] { enemy->health = 20; }},
      {"enemy health not a number", "enemy health", [&] { enemy->health = std::nanf(""); },
       [&] { enemy->health = 20; }},
  };
  for (const Case& c : cases) {
    c.breakIt();
    // Compares the whole set, so a break that also trips an unrelated invariant fails as well.
    EXPECT_EQ(Broken(), Names{c.invariant}) << c.what;
    c.mend();
    // Confirms the battle is sound again; otherwise a poor mend would show up as a failure of the
    // next case.
    EXPECT_EQ(Broken(), Names{}) << c.what << " (mended)";
  }
}

TEST_F(SelfCheckTest, ABrokenInvariantIsLoggedOnceWhileItLastsAndAgainWhenItBreaksAgain) {
  Open();
  GameManager* gm = GameManager::Instance.get();
  Log::SetStderrEnabled(false);
  Log::Capture capture;
  // One object is used throughout, because it has to remember between runs which faults it has
  // already logged.
  SelfCheck check;
  // Counts lines that match the full text, range included, so the fortress must not be healed
  // here: that would raise the 100.
  auto errors = [&] {
    int n = 0;
    for (const Log::Line& l : capture.lines())
      if (l.level == LogLevel::Error && l.text == "self-check: fortress health: -5 outside 0..100") ++n;
    return n;
  };
  check.Run();
  EXPECT_EQ(errors(), 0);
  gm->health = -5;
  check.Run();
  check.Run();
  EXPECT_EQ(errors(), 1);
  // A sound run between the two breaks is what ends the first fault. Without it the second -5
  // would count as the same fault going on, and the count would stay at 1.
  gm->health = 10;
  EXPECT_TRUE(check.Run().empty());
  gm->health = -5;
  EXPECT_EQ(check.Run().size(), 1u);
  EXPECT_EQ(errors(), 2);
  Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace gk::test
