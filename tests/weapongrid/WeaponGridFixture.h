/*
 * Sets up a small weapon catalogue with known numbers for each test and builds the battle scene
 * only when the test calls Open. Open has to come before the board, spawn row and phase accessors,
 * because they read the managers of the running scene. The remaining helpers find pieces and cells
 * in that scene and move pieces with simulated presses, so a drop goes through the same input path
 * as a player's. The catalogue is shared globally and is reset after every test.
 */
#pragma once
// A headless battle scene opened in the weapon phase, with a small catalogue
// of known pieces and battle weapons, driven by real pointer events.
#include <memory>
#include <string>

#include "battle/BattleContent.h"
#include "battle/GameManager.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "scenes/GameScene.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/ui/UiTestUtil.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/InventoryManager.h"
#include "weapongrid/RandomWeaponSpawner.h"
#include "weapongrid/StaticWeapon.h"
#include "weapongrid/TetrisWeaponManager.h"
#include "weapongrid/WeaponPiece.h"

namespace gk::test {

class WeaponGridTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Settings::Use(std::make_unique<MemorySettingsStore>());
    TetrisWeaponManager::isTetrisScene = false;
    // A fixed seed keeps the random cells, pieces and weapons the same from run to run.
    Random::InitState(5);
    auto c = std::make_unique<WeaponCatalogue>();
    Piece(*c, "Single", {{0, 0}});
    Piece(*c, "Other", {{0, 0}});
    Piece(*c, "Domino", {{0, 0}, {1, 0}});
    Piece(*c, "Tower", {{0, 0}, {0, 1}});
    // Kind k sits at index k in both weaponSettings and battleWeapons, so tests may index settings
    // by weapon type. Only the first Damage entry differs between kinds: kind 2 starts at 12, then
    // all continue with 20, 30, 40, 50.
    for (int k = 0; k < kSlotWeaponTypeCount; ++k) {
      auto w = std::make_unique<SlotWeaponsSO>();
      w->weaponName = static_cast<SlotWeaponType>(k);
      w->name = std::string(SlotWeaponTypeName(w->weaponName)) + "Weapon";
      w->icons = {"i0", "i1", "i2"};
      w->FadeOutIcons = {"f0", "f1", "f2"};
      w->Damage = {10.0f + static_cast<float>(k), 20, 30, 40, 50};
      w->Countdawn = {2, 1.5f, 1, 0.8f, 0.6f};
      WeaponSetting s;
      s.WeaponType = w->weaponName;
      // Taken before the move below; moving the unique_ptr leaves the object at the same address,
      // so the setting stays valid.
      s.slotWeaponsSO = w.get();
      c->weaponSettings.push_back(s);
      c->battleWeapons.push_back(std::move(w));
    }
    c->selectedIcons = {"s0", "s1", "s2", "s3"};
    catalogue = c.get();
    WeaponCatalogue::SetShared(std::move(c));
  }
  void TearDown() override {
    EngineTest::TearDown();
    WeaponCatalogue::ResetShared();
    TetrisWeaponManager::isTetrisScene = false;
  }

  static void Piece(WeaponCatalogue& c, const std::string& name, std::vector<Vec2Int> shape) {
    auto w = std::make_unique<WeaponSO>();
    w->name = name;
    w->icon = name + ".svg";
    w->shapeOffsets = std::move(shape);
    c.pieces.push_back(std::move(w));
  }

  // One level with the given board; its single wave holds one enemy.
  void Open(int width = 5, int height = 4, int cell = 140, int locks = 0) {
    // Each call appends a level and an enemy to content instead of replacing them, so call it once
    // per test. The wave keeps a raw pointer to the enemy, which content owns from here on.
    auto so = std::make_unique<EnemySO>();
    so->name = "Grunt";
    so->health = 30;
    so->moveSpeed = 2;
    so->prefabName = "Goblin";
    Level level;
    level.gridLevelDatas = {width, height, cell, locks};
    Wave wave;
    wave.enemies.push_back({so.get(), 1});
    level.waves.push_back(wave);
    content.enemies.push_back(std::move(so));
    content.levels.push_back(level);
    content.prices.BuyPrice = 3;
    content.prices.RerollPrice = 1;
    content.prices.UnlockSlotPrice = 4;
    BuildBattleScene(content);
    Frames(40);  // battle weapons arrive after 0.1 s, the panel settles after 0.35 s
  }

  InventoryManager* inv() { return InventoryManager::instance.get(); }
  GridInventory* board() { return inv()->gridInventory.get(); }
  TetrisWeaponManager* phase() { return TetrisWeaponManager::instance.get(); }
  InventorySlot* CellAt(int x, int y) {
    // Cells are stored row by row: on a board 5 wide, (2, 1) is index 1 * 5 + 2 = 7. Nothing
    // checks the range, so x and y must lie on the board.
    return board()->inventorySlots[static_cast<size_t>(y * board()->width + x)].get();
  }
  InventorySlot* SpawnCell(int i) { return inv()->spawnSlots[static_cast<size_t>(i)].get(); }
  const WeaponSO* Kind(const std::string& name) { return catalogue->FindPiece(name); }

  // Passes over pieces already marked destroyed, so a caller can look right after a refill without
  // running a frame first. Gives null for an empty cell.
  static DraggableWeapon* PieceIn(InventorySlot* cell) {
    Transform* t = cell->transform();
    for (int i = 0; i < t->childCount(); ++i)
      if (auto* d = t->GetChild(i)->gameObject()->GetComponent<DraggableWeapon>();
          d && !d->gameObject()->isDestroyed())
        return d;
    return nullptr;
  }
  // A piece of the kind waiting in the spawn row, refilling until one shows.
  DraggableWeapon* Offered(const std::string& kind) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      for (size_t i = 0; i < inv()->spawnSlots.size(); ++i)
        if (DraggableWeapon* d = PieceIn(SpawnCell(static_cast<int>(i))); d && d->weaponData == Kind(kind))
          return d;
      inv()->SpawnWeapons();
      Frames(1);
    }
    ADD_FAILURE() << "no " << kind << " piece offered";
    return nullptr;
  }
  static Transform* Block(DraggableWeapon* d, int i = 0) {
    return d->Childs[static_cast<size_t>(i)]->transform();
  }

  // Press on the piece's first block, move, release over the target.
  void DragTo(DraggableWeapon* d, Vec2 targetRef) {
    Press(RefCenterOf(Block(d)));
    MoveTo(targetRef, 4);
    Release();
    Frames(1);
  }
  void DragTo(DraggableWeapon* d, const Transform* target) { DragTo(d, RefCenterOf(target)); }

  // A free board cell with no battle weapon on it and free right and lower neighbours.
  InventorySlot* QuietCell(int skipX = -1) {
    // Both loops stop one short of the edge so that the neighbours exist: a 5 by 4 board tries x 0
    // to 3 and y 0 to 2. Locked cells count as occupied.
    for (int y = 0; y + 1 < board()->height; ++y)
      for (int x = 0; x + 1 < board()->width; ++x) {
        // Skips the column only for the returned cell; its right neighbour may still lie there.
        if (x == skipX) continue;
        bool ok = true;
        for (Vec2Int c : {Vec2Int{x, y}, Vec2Int{x + 1, y}, Vec2Int{x, y + 1}})
          if (board()->GetPlacedAt(c.x, c.y) || WeaponAt(c)) ok = false;
        if (ok) return CellAt(x, y);
      }
    return nullptr;
  }
  StaticWeapon* WeaponAt(Vec2Int pos) {
    for (auto& w : phase()->spawnedWeapons)
      if (w && w->gridPosition == pos) return w.get();
    return nullptr;
  }

  // A member, so the enemies and levels live as long as the test that uses them.
  BattleContent content;
  WeaponCatalogue* catalogue = nullptr;
};

}  // namespace gk::test
