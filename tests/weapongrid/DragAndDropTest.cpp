/*
 * Drags weapon pieces between the spawn row and the board and checks where each one ends up. Open
 * shows the screen, Offered supplies a piece of a kind, DragTo performs the whole gesture, and the
 * result is read from the board's cells, the piece's parent and the spawn cell. A drop is
 * accepted, merged with an equal piece, or refused, and a refused piece must return to where it
 * was without disturbing others. Board cells and battle weapons share grid coordinates, which is
 * how a placement reaches the weapon under it.
 */
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/weapongrid/WeaponGridFixture.h"

namespace gk::test {
namespace {

class DragDrop : public WeaponGridTest {};

TEST_F(DragDrop, SpawnPieceDroppedOnAFreeCellIsPlacedAndWakesTheBattleWeaponUnderIt) {
  Open();
  ASSERT_EQ(phase()->spawnedWeapons.size(), 3u);
  // The target cell is taken from this weapon's own grid position, so the drop is sure to cover
  // it. It must be asleep beforehand, or the later check would prove nothing.
  StaticWeapon* weapon = phase()->spawnedWeapons[0].get();
  ASSERT_FALSE(weapon->isActive);
  DraggableWeapon* d = Offered("Single");
  DragTo(d, CellAt(weapon->gridPosition.x, weapon->gridPosition.y)->transform());

  EXPECT_EQ(board()->GetPlacedAt(weapon->gridPosition.x, weapon->gridPosition.y), d->placedWeapon.get());
  EXPECT_EQ(d->transform()->parent(), board()->placedWeaponsContainer.get());
  EXPECT_TRUE(weapon->isActive);
  EXPECT_EQ(weapon->placedWeapon.get(), d->placedWeapon.get());
  // Power: the fixture's first Arrow damage entry (10) times the piece level (1).
  ASSERT_EQ(weapon->WeaponType, SlotWeaponType::Arrow);
  EXPECT_FLOAT_EQ(phase()->Power, 10);
  EXPECT_EQ(phase()->PowerText->text(), "10");
}

TEST_F(DragDrop, SpawnPieceRefusedAnywhereGoesBackToItsSpawnCell) {
  Open();
  InventorySlot* occupied = QuietCell();
  ASSERT_NE(occupied, nullptr);
  // Sets up the shared obstacle: a level 1 piece that every case below must leave in its cell.
  DraggableWeapon* blocker = Offered("Other");
  DragTo(blocker, occupied->transform());
  ASSERT_EQ(board()->GetPlacedAt(occupied->gridPosition.x, occupied->gridPosition.y),
            blocker->placedWeapon.get());
  // A Ref turns empty when its object is destroyed, so the check in the loop can notice a wrongly
  // consumed piece without touching a dead pointer.
  Ref<PlacedWeapon> blockerPiece(blocker->placedWeapon.get());
  InventorySlot* locked = QuietCell();
  locked->LockSlot();

  struct Case {
    const char* what;
    const char* kind;
    // A function, so that the drop point is worked out from the layout when its case runs.
    std::function<Vec2()> target;
  };
  std::vector<Case> cases = {
      {"nothing (the battlefield)", "Domino",
       [] {
         return Vec2{540, 1400};
       }},
      {"an occupied cell", "Domino", [&] { return RefCenterOf(occupied->transform()); }},
      // Same shape and level as the piece there: only the kind tells them apart.
      {"a piece of another kind", "Single", [&] { return RefCenterOf(occupied->transform()); }},
      {"a locked cell", "Domino", [&] { return RefCenterOf(locked->transform()); }},
      {"the board edge (shape off the board)", "Domino",
       [&] { return RefCenterOf(CellAt(board()->width - 1, 1)->transform()); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    DraggableWeapon* d = Offered(c.kind);
    // Read before the drag, since the piece's parent may change during it.
    InventorySlot* home = d->parentSlotMain.get();
    DragTo(d, c.target());
    EXPECT_EQ(d->transform()->parent(), home->transform());
    EXPECT_FALSE(d->placedWeapon->IsPlaced());
    EXPECT_EQ(PieceIn(home), d);
    ASSERT_TRUE(blockerPiece) << "the piece already there was consumed";
    EXPECT_EQ(board()->GetPlacedAt(occupied->gridPosition.x, occupied->gridPosition.y), blockerPiece.get());
    // Still level 1, so the refused drop did not count as a merge either.
    EXPECT_EQ(blockerPiece->WeaponLevel, 1);
  }
  EXPECT_FALSE(locked->Unlocked);
  // For a locked cell the board answers with its pw object and not with null, so a null test alone
  // does not tell whether a piece can go there.
  EXPECT_EQ(board()->GetPlacedAt(locked->gridPosition.x, locked->gridPosition.y), board()->pw.get());
}

// In a merge the dragged piece survives and takes the cell, while the one lying there is
// destroyed. Levels must be equal: 1 on 1 gives 2, but 2 on 1 is refused.
TEST_F(DragDrop, EqualPiecesMergeOneLevelUpAndAHigherLevelIsRefusedByALowerOne) {
  Open();
  InventorySlot* target = QuietCell();
  DraggableWeapon* first = Offered("Single");
  DragTo(first, target->transform());
  Ref<DraggableWeapon> firstRef(first);
  DraggableWeapon* second = Offered("Single");
  DragTo(second, target->transform());
  Frames(1);
  EXPECT_FALSE(firstRef) << "the piece on the board is consumed";
  PlacedWeapon* merged = board()->GetPlacedAt(target->gridPosition.x, target->gridPosition.y);
  ASSERT_EQ(merged, second->placedWeapon.get());
  EXPECT_EQ(merged->WeaponLevel, 2);
  EXPECT_EQ(second->Childs[0]->infoText->text(), "2");

  // A level-1 piece elsewhere refuses the level-2 one, which returns home.
  InventorySlot* other = QuietCell(target->gridPosition.x);
  DraggableWeapon* low = Offered("Single");
  // Pins the level to 1, so the next drag is surely a level 2 piece meeting a lower one.
  low->placedWeapon->WeaponLevel = 1;
  DragTo(low, other->transform());
  DragTo(second, other->transform());
  EXPECT_EQ(board()->GetPlacedAt(target->gridPosition.x, target->gridPosition.y), second->placedWeapon.get());
  EXPECT_EQ(board()->GetPlacedAt(other->gridPosition.x, other->gridPosition.y), low->placedWeapon.get());
  EXPECT_EQ(second->placedWeapon->WeaponLevel, 2);

  // Another level-2 piece merges into level 3.
  DraggableWeapon* third = Offered("Single");
  // GetLevel adds its argument to the current level. A level 1 piece gets 2 - 1 = 1 and reaches 2;
  // one already at 2 gets 0.
  third->placedWeapon->GetLevel(2 - third->placedWeapon->WeaponLevel);
  DragTo(third, target->transform());
  EXPECT_EQ(board()->GetPlacedAt(target->gridPosition.x, target->gridPosition.y)->WeaponLevel, 3);
}

// Checks both halves of a move, the old cell emptied and the new one filled, and then that a
// refusal returns the piece to its latest cell, not to the spawn row.
TEST_F(DragDrop, BoardPieceMovesFreesItsOldCellsAndComesBackWhenRefused) {
  Open();
  InventorySlot* from = QuietCell();
  DraggableWeapon* d = Offered("Single");
  DragTo(d, from->transform());
  InventorySlot* to = QuietCell();
  ASSERT_NE(to, from);
  DragTo(d, to->transform());
  EXPECT_EQ(board()->GetPlacedAt(from->gridPosition.x, from->gridPosition.y), nullptr);
  EXPECT_EQ(board()->GetPlacedAt(to->gridPosition.x, to->gridPosition.y), d->placedWeapon.get());

  InventorySlot* full = nullptr;
  // Only one of the three pieces has been taken, so a full spawn cell remains; the loop keeps the
  // last one it finds.
  for (int i = 0; i < 3; ++i)
    if (PieceIn(SpawnCell(i))) full = SpawnCell(i);
  ASSERT_NE(full, nullptr);
  DraggableWeapon* waiting = PieceIn(full);
  // The battlefield, then a spawn cell that holds a piece: both refuse.
  for (Vec2 nowhere : {Vec2{540, 1400}, RefCenterOf(full->transform())}) {
    DragTo(d, nowhere);
    EXPECT_EQ(board()->GetPlacedAt(to->gridPosition.x, to->gridPosition.y), d->placedWeapon.get());
    EXPECT_EQ(d->transform()->parent(), board()->placedWeaponsContainer.get());
    EXPECT_EQ(PieceIn(full), waiting);
  }
}

TEST_F(DragDrop, BoardPieceDroppedOnAnEmptySpawnCellIsReplacedThereAtItsLevel) {
  Open();
  InventorySlot* cell = QuietCell();
  DraggableWeapon* d = Offered("Tower");
  InventorySlot* home = d->parentSlotMain.get();
  DragTo(d, cell->transform());
  // Raises the piece from level 1 to 1 + 2 = 3, so a replacement that lost its level would show up
  // as 1.
  d->placedWeapon->GetLevel(2);
  ASSERT_EQ(PieceIn(home), nullptr);
  DragTo(d, home->transform());
  Frames(1);
  EXPECT_EQ(board()->GetPlacedAt(cell->gridPosition.x, cell->gridPosition.y), nullptr);
  // The Tower also covers the cell one row further down, and both cells must be free after it
  // leaves.
  EXPECT_EQ(board()->GetPlacedAt(cell->gridPosition.x, cell->gridPosition.y + 1), nullptr);
  // Looked up through the spawn cell, because the dragged object is replaced and d must not be
  // used any more.
  DraggableWeapon* fresh = PieceIn(home);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->weaponData, Kind("Tower"));
  EXPECT_EQ(fresh->placedWeapon->WeaponLevel, 3);
  EXPECT_EQ(fresh->Childs[1]->infoText->text(), "3");
}

TEST_F(DragDrop, ATallPieceCoversTheCellBelowAndItsBlocksSitOnThoseCells) {
  Open();
  InventorySlot* cell = QuietCell();
  DraggableWeapon* d = Offered("Tower");
  DragTo(d, cell->transform());
  const Vec2Int at = cell->gridPosition;
  EXPECT_EQ(board()->GetPlacedAt(at.x, at.y), d->placedWeapon.get());
  EXPECT_EQ(board()->GetPlacedAt(at.x, at.y + 1), d->placedWeapon.get());
  // Rows count downward on screen, and the blocks follow.
  for (int i = 0; i < 2; ++i) {
    // Block i belongs over row at.y + i. Comparing centres to within half a unit catches blocks
    // drawn upward while the board counts rows downward.
    Vec2 block = RefCenterOf(Block(d, i));
    Vec2 under = RefCenterOf(CellAt(at.x, at.y + i)->transform());
    EXPECT_NEAR(block.x, under.x, 0.5f);
    EXPECT_NEAR(block.y, under.y, 0.5f);
  }
}

TEST_F(DragDrop, DragsDoNothingOnceTheFightStarted) {
  Open();
  DraggableWeapon* d = Offered("Single");
  InventorySlot* home = d->parentSlotMain.get();
  phase()->Fight();
  // Gives the screen time to react to the fight before the drag is tried. The piece must then
  // still be in its spawn cell and unplaced.
  Frames(30);
  DragTo(d, QuietCell()->transform());
  EXPECT_EQ(PieceIn(home), d);
  EXPECT_FALSE(d->placedWeapon->IsPlaced());
}

}  // namespace
}  // namespace gk::test
