/*
 * Looks through the live scene for state that breaks the game's rules and reports each breach as a
 * named fault. CheckInvariants visits the boards, then the fortress, then the enemies, and the
 * three checkers append to one shared list without changing what they inspect. SelfCheck::Run
 * turns that list into log lines, using the names remembered from its previous call to stay quiet
 * about a breach that persists. The caller gets the full list of faults whether or not they were
 * logged.
 */
#include "app/SelfCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/GameManager.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/WeaponPiece.h"

namespace gk {

namespace {

std::string Cell(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// A piece without weapon data is named by its object alone, so a half-built piece can still be
// reported.
std::string PieceName(const PlacedWeapon* p) {
  return "'" + p->gameObject()->name + "'" + (p->weaponData ? " (" + p->weaponData->name + ")" : "");
}

// Shape offsets are relative to the piece's origin: with origin (2,1), an offset of (1,0) covers
// cell (3,1).
bool Covers(const PlacedWeapon* p, int x, int y) {
  for (Vec2Int off : ShapeOf(p->weaponData))
    if (p->origin.x + off.x == x && p->origin.y + off.y == y) return true;
  return false;
}

// Every board cell names the piece whose shape covers it, and every piece
// standing on the board covers exactly the cells that name it. Locked cells,
// and only they, hold the board's placeholder piece.
void CheckGrid(const GridInventory& g, std::vector<InvariantFault>& out) {
  const char* kWhat = "grid occupancy";
  if (g.grid.empty()) return;  // not built yet
  // The sizes are checked before anything is indexed, because the loops below trust width and
  // height. A mismatch ends the check of this board with that single fault.
  if (g.grid.size() != static_cast<size_t>(g.width)) {
    out.push_back({kWhat, "the grid has " + std::to_string(g.grid.size()) + " columns for width " +
                              std::to_string(g.width)});
    return;
  }
  for (int x = 0; x < g.width; ++x) {
    if (g.grid[static_cast<size_t>(x)].size() != static_cast<size_t>(g.height)) {
      out.push_back({kWhat, "column " + std::to_string(x) + " has " +
                                std::to_string(g.grid[static_cast<size_t>(x)].size()) + " cells for height " +
                                std::to_string(g.height)});
      return;
    }
    for (int y = 0; y < g.height; ++y) {
      const PlacedWeapon* p = g.GetPlacedAt(x, y);
      // Empty cells and the placeholder are passed over here. Whether they are right depends on
      // the slot's lock state, which the next loop compares.
      if (!p || p == g.pw.get()) continue;
      if (p->inventory.get() != &g)
        out.push_back(
            {kWhat, "cell " + Cell(x, y) + " holds " + PieceName(p) + ", which is not on this board"});
      else if (!Covers(p, x, y))
        out.push_back({kWhat, "cell " + Cell(x, y) + " holds " + PieceName(p) + " placed at " +
                                  Cell(p->origin.x, p->origin.y) + ", whose shape does not cover it"});
    }
  }
  // An unlocked cell may be empty or hold a piece, and a locked one must hold the placeholder, so
  // an empty locked cell is a fault too. Slots that are null or lie outside the board are skipped.
  for (const auto& s : g.inventorySlots) {
    if (!s || !g.InBounds(s->gridPosition.x, s->gridPosition.y)) continue;
    const Vec2Int c = s->gridPosition;
    const PlacedWeapon* p = g.GetPlacedAt(c.x, c.y);
    const bool placeholder = p && p == g.pw.get();
    if (!s->Unlocked && !placeholder)
      out.push_back({kWhat, "cell " + Cell(c.x, c.y) + " is locked but " +
                                (p ? "holds " + PieceName(p) : std::string("is empty"))});
    else if (s->Unlocked && placeholder)
      out.push_back({kWhat, "cell " + Cell(c.x, c.y) + " is unlocked but holds the lock placeholder"});
  }
  // The reverse direction finds what the cell loop cannot. If a piece at (0,0) also covers (1,0)
  // but that cell is empty, the first loop skips the cell and only this one reports it.
  for (const PlacedWeapon* p : FindObjectsOfType<PlacedWeapon>(true)) {
    // Pieces in the spawn row also name the board; only those on one of its cells stand on it.
    if (p->inventory.get() != &g || !p->originSlot) continue;
    const auto& cells = g.inventorySlots;
    if (std::find(cells.begin(), cells.end(), p->originSlot) == cells.end()) continue;
    for (Vec2Int off : ShapeOf(p->weaponData)) {
      const int x = p->origin.x + off.x, y = p->origin.y + off.y;
      // Bounds come first so that only cells on the board are looked up. On a board 5 wide, a
      // piece at (4,0) with offset (1,0) covers (5,0) and is reported as outside.
      if (!g.InBounds(x, y))
        out.push_back({kWhat, PieceName(p) + " at " + Cell(p->origin.x, p->origin.y) + " covers " +
                                  Cell(x, y) + ", outside the " + std::to_string(g.width) + "x" +
                                  std::to_string(g.height) + " board"});
      else if (g.GetPlacedAt(x, y) != p)
        out.push_back(
            {kWhat, PieceName(p) + " at " + Cell(p->origin.x, p->origin.y) + " covers " + Cell(x, y) +
                        ", but the cell " +
                        (g.GetPlacedAt(x, y) ? "holds " + PieceName(g.GetPlacedAt(x, y)) : "is empty")});
    }
  }
}

void CheckFortress(const GameManager& gm, std::vector<InvariantFault>& out) {
  // A negative ceiling means there is no upper limit to test. With a ceiling of 100, health 101 is
  // a fault; with -1 it passes, while health below zero fails either way.
  const int ceiling = gm.healthCeiling();
  if (gm.health < 0 || (ceiling >= 0 && gm.health > ceiling))
    out.push_back({"fortress health", std::to_string(gm.health) + " outside 0.." +
                                          (ceiling >= 0 ? std::to_string(ceiling) : std::string("any"))});
}

void CheckEnemy(const EnemyBehaviour& e, std::vector<InvariantFault>& out) {
  if (e.maxHealth <= 0) return;  // not started yet
  // Written so that NaN fails too.
  if (!(e.health >= 0 && e.health <= e.maxHealth))
    out.push_back({"enemy health", "'" + e.gameObject()->name + "' has " + std::to_string(e.health) +
                                       " outside 0.." + std::to_string(e.maxHealth)});
}

}  // namespace

std::vector<InvariantFault> CheckInvariants() {
  std::vector<InvariantFault> out;
  // Without an engine there is no scene to search, so the result is empty, just as when every
  // invariant holds.
  if (!Engine::initialized()) return out;
  for (const GridInventory* g : FindObjectsOfType<GridInventory>(true)) CheckGrid(*g, out);
  for (const GameManager* gm : FindObjectsOfType<GameManager>(true)) CheckFortress(*gm, out);
  for (const EnemyBehaviour* e : FindObjectsOfType<EnemyBehaviour>(true)) CheckEnemy(*e, out);
  return out;
}

std::vector<InvariantFault> SelfCheck::Run() {
  std::vector<InvariantFault> faults = CheckInvariants();
  std::set<std::string> broken;
  for (const InvariantFault& f : faults) {
    // The insert must stay on the left of the &&, so that a broken name is recorded even when it
    // is not logged. Swapped, a lasting fault would drop out of the set on the second run and be
    // logged again on the third. Three grid faults in one run give one line, with the detail of
    // the first.
    if (broken.insert(f.invariant).second && !_reported.contains(f.invariant))
      Log::Error("self-check: " + f.invariant + ": " + f.detail);
  }
  _reported = std::move(broken);
  return faults;
}

}  // namespace gk
