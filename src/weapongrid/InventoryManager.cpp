/*
 * Builds the board and the weapon templates once, then serves refills, highlights and cell draws
 * from shared lists. AwakeInventoryManager has to run first, since it fills the templates and the
 * cell pool that the other methods read. A refill, from the button or a key, empties the row,
 * looks for an owned piece to match, then clones templates into the cells. AllWeapons ties the
 * rest together: spawning adds to it, clearing the row removes from it, and highlighting and
 * pointer blocking walk it.
 */
#include "weapongrid/InventoryManager.h"

#include <fmt/format.h>

#include "battle/GameManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "ui/UiEffects.h"
#include "weapongrid/GridInventory.h"
#include "weapongrid/StaticWeapon.h"
#include "weapongrid/WeaponPiece.h"

namespace gk {

namespace {
constexpr const char* kFewerTemplates =
    "Spawn slot count is greater than available weapons! Some slots will stay empty.";
}  // namespace

// An explicit setup call, not an engine callback. A second manager destroys its own object, and
// _awoken turns repeat calls on the surviving one into no-ops, so listeners and pool entries are
// not added twice.
void InventoryManager::AwakeInventoryManager() {
  if (instance && instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  if (_awoken) return;
  _awoken = true;
  instance = this;
  if (!gridInventory) return;
  // The level's cell size wins; the grid's own cell width is used when there is no GameManager or
  // its size is not positive.
  if (GameManager* gm = GameManager::Instance.get()) CellSize = gm->gridLevelDatas.CellSize;
  if (CellSize <= 0) CellSize = static_cast<int>(gridInventory->cellSize.x);
  gridSlots = gridInventory->AwakeGrid();
  SelectRandomWeapons();
  gridInventory->placedPrefab = draggablePrefab;
  // At least 1, because the index arithmetic below divides by it.
  const int w = std::max(gridInventory->width, 1);
  for (size_t i = 0; i < gridSlots.size(); ++i) {
    InventorySlot* slot = gridSlots[i].get();
    if (!slot) continue;
    // Cells are numbered row by row: with a width of 5, index 7 becomes x 2, y 1.
    slot->gridPosition = {static_cast<int>(i) % w, static_cast<int>(i) / w};
    slot->gameObject()->name =
        "Cell " + std::to_string(slot->gridPosition.x) + " " + std::to_string(slot->gridPosition.y);
    slot->inventory = gridInventory;
    if (Button* unlock = slot->slotUnlockButton.get()) {
      // The listener holds a Ref and tests it, so a click after the cell has died does nothing.
      Ref<InventorySlot> cell(slot);
      unlock->onClick.AddListener([cell] {
        if (cell) cell->UnlockButtondActive();
      });
    }
    gridSlotsForWeapons.push_back(slot);
  }
  for (auto& s : spawnSlots)
    if (s) s->inventory = gridInventory;
}

// The identity test keeps a destroyed duplicate from clearing the surviving manager's instance.
void InventoryManager::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void InventoryManager::Start() {
  if (!spawnButton) return;
  Ref<InventoryManager> self(this);
  spawnButton->onClick.AddListener([self] {
    if (self) self->SpawnWeapons();
  });
}

void InventoryManager::Update() {
  if (Input::GetKeyDown(Key::C)) SpawnWeapons();
}

// Makes one template per entry of availableweaponDatas and selects the first four in list order;
// nothing is drawn at random here. With six entries, templates 0 to 3 feed the normal refill,
// while all six stay in availableWeapons, which the tutorial refill reads.
void InventoryManager::SelectRandomWeapons() {
  selectedWeapons.clear();
  GameObject* tmpl = availableWeapon.get();
  if (!tmpl) return;
  // Per-kind templates wait under an inactive holder: never drawn, never woken.
  GameObject* holder = CreateGameObject("AvailableWeapons", transform());
  holder->SetActive(false);
  auto* drag = tmpl->GetComponent<DraggableWeapon>();
  for (const WeaponSO* w : availableweaponDatas) {
    // Written to the source before cloning so that the clone carries its own weapon; SpawnInto
    // later reads weaponData from the clones it makes.
    if (drag) drag->weaponData = w;
    GameObject* clone = Instantiate(tmpl, holder->transform());
    clone->name = tmpl->name;
    availableWeapons.push_back(clone);
  }
  const size_t n = std::min<size_t>(availableWeapons.size(), 4);
  for (size_t i = 0; i < n; ++i) {
    selectedWeapons.push_back(availableWeapons[i]);
    if (auto* d = availableWeapons[i]->GetComponent<DraggableWeapon>())
      d->SelectedSprite = i < selectedIcons.size() ? selectedIcons[i] : std::string();
  }
}

// Returns plain pointers to the entries still alive. The list itself is left alone;
// ActiveWeaponsRay is what prunes dead entries.
std::vector<DraggableWeapon*> InventoryManager::LiveWeapons() const {
  std::vector<DraggableWeapon*> out;
  for (auto& r : AllWeapons)
    if (DraggableWeapon* d = r.get()) out.push_back(d);
  return out;
}

// Finds the first selected template whose weapon name equals that of an owned piece at level 3 or
// below. It also stores that piece's index in AllWeaponMergeNum, which is valid only until
// AllWeapons changes. Returns null, leaving the index as it was, when nothing matches.
GameObject* InventoryManager::GetDraggablePrefab() {
  if (AllWeapons.empty()) return nullptr;
  for (auto& t : selectedWeapons) {
    auto* td = t ? t->GetComponent<DraggableWeapon>() : nullptr;
    if (!td || !td->weaponData) continue;
    for (size_t i = 0; i < AllWeapons.size(); ++i) {
      DraggableWeapon* d = AllWeapons[i].get();
      if (!d || !d->weaponData || !d->placedWeapon) continue;
      const int level = d->placedWeapon->WeaponLevel;
      // A level 3 piece can still get a merge offer; a level 4 piece cannot.
      if (td->weaponData->name == d->weaponData->name && level <= 3) {
        AllWeaponMergeNum = static_cast<int>(i);
        Log::Info("Merge üçün silah tapıldı: " + d->weaponData->name + " Level: " + std::to_string(level) +
                  " AllWeaponMergeNum " + std::to_string(i));
        return t.get();
      }
    }
  }
  return nullptr;
}

// Each piece leaves AllWeapons before its object is destroyed, so later searches and highlights no
// longer meet it.
void InventoryManager::ClearChildren(InventorySlot* slot) {
  Transform* t = slot->transform();
  for (int c = 0; c < t->childCount(); ++c) {
    GameObject* child = t->GetChild(c)->gameObject();
    if (auto* d = child->GetComponent<DraggableWeapon>()) RemoveDraggable(d);
    Destroy(child);
  }
}

// Advances spawnName once per cell, even for a null one, and the refill advances it again. With
// three cells and a counter at 0, clearing brings it to 3 and the new clones get the suffixes 4, 5
// and 6.
void InventoryManager::ClearSpawnRow() {
  for (auto& s : spawnSlots) {
    ++spawnName;
    if (s) ClearChildren(s.get());
  }
}

PlacedWeapon* InventoryManager::SpawnInto(InventorySlot* slot, const GameObject* tmpl, bool rename) {
  GameObject* clone = Instantiate(tmpl, slot->transform());
  Transform* t = clone->transform();
  t->SetSizeDelta({static_cast<float>(CellSize), static_cast<float>(CellSize)});
  t->SetLocalPosition({0, 0, 0});
  if (t->isRect) t->SetAnchoredPosition({0, 0});
  if (rename) clone->name += std::to_string(spawnName);
  auto* drag = clone->GetComponent<DraggableWeapon>();
  auto* placed = clone->GetComponent<PlacedWeapon>();
  if (drag) AllWeapons.push_back(drag);
  if (!drag || !placed) {
    Destroy(clone);
    return nullptr;
  }
  drag->Init(drag->weaponData, slot, placedWeaponsContainer.get());
  placed->InitAsSpawn(drag->weaponData);
  slot->SetSlotIcon(drag->weaponData ? drag->weaponData->icon : std::string());
  return placed;
}

// Refills the row from a shuffled copy of the selected templates, so selectedWeapons keeps its
// order. One random cell takes the merge offer instead of its shuffled template when an owned
// piece qualifies.
void InventoryManager::SpawnWeapons() {
  if (isTutorialSpawn) {
    SpawnWeaponsForTutorial();
    return;
  }
  if (selectedWeapons.size() < spawnSlots.size()) Log::Warning(kFewerTemplates);
  // The empty case is handled apart so that Range is not asked for a number from an empty
  // interval.
  const int offerCell = spawnSlots.empty() ? 0 : Random::Range(0, static_cast<int>(spawnSlots.size()));
  std::vector<Ref<GameObject>> order = selectedWeapons;
  const int n = static_cast<int>(order.size());
  // Swaps each position with itself or a later one, so every template stays in the list exactly
  // once.
  for (int i = 0; i < n; ++i)
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(Random::Range(i, n))]);
  // Must precede the partner search: the old row's pieces are still in AllWeapons until this runs,
  // and one about to be destroyed could be matched.
  ClearSpawnRow();
  GameObject* offer = GetDraggablePrefab();
  // The partner is read now: the refill below appends to the live list.
  const int partnerLevel = offer && AllWeapons[static_cast<size_t>(AllWeaponMergeNum)] &&
                                   AllWeapons[static_cast<size_t>(AllWeaponMergeNum)]->placedWeapon
                               ? AllWeapons[static_cast<size_t>(AllWeaponMergeNum)]->placedWeapon->WeaponLevel
                               : 1;
  for (size_t k = 0; k < spawnSlots.size(); ++k) {
    ++spawnName;
    // With fewer templates than cells, the remaining cells stay empty.
    if (k >= order.size()) break;
    InventorySlot* slot = spawnSlots[k].get();
    const bool isOffer = static_cast<int>(k) == offerCell && offer;
    const GameObject* tmpl = isOffer ? offer : order[k].get();
    if (!slot || !tmpl) continue;
    PlacedWeapon* placed = SpawnInto(slot, tmpl, true);
    // The argument is one below the partner's level: a level 3 partner passes 2, a level 1 partner
    // passes 0.
    if (placed && isOffer) placed->GetLevel(partnerLevel - 1);
  }
}

// Fills the cells from availableWeapons in list order, without shuffling or a merge offer, so the
// tutorial row is predictable.
void InventoryManager::SpawnWeaponsForTutorial() {
  if (availableWeapons.size() < spawnSlots.size()) Log::Warning(kFewerTemplates);
  tutorialCount += 1;
  ClearSpawnRow();
  GetDraggablePrefab();
  for (size_t k = 0; k < spawnSlots.size(); ++k) {
    ++spawnName;
    if (k >= availableWeapons.size()) break;
    InventorySlot* slot = spawnSlots[k].get();
    if (!slot || !availableWeapons[k]) continue;
    PlacedWeapon* placed = SpawnInto(slot, availableWeapons[k].get(), true);
    // The counter was raised at the top, so this applies to the third tutorial refill and to every
    // piece in it.
    if (placed && tutorialCount == 3) placed->GetLevel(1);
  }
}

// Replaces a spawn cell's content with a new piece carrying the dragged piece's weapon data and
// sprite. The level is not copied; the new piece is returned to the caller. Null means that an
// argument, template or component was missing.
PlacedWeapon* InventoryManager::SpawnSelectedWeapon(InventorySlot* slot, DraggableWeapon* _draggableWeapon) {
  // Ahead of the checks, so pieces block pointer rays again even when nothing is spawned.
  ActiveWeaponsRay(true);
  if (!slot || !_draggableWeapon || selectedWeapons.empty()) return nullptr;
  ClearChildren(slot);
  const GameObject* tmpl =
      selectedWeapons[static_cast<size_t>(Random::Range(0, static_cast<int>(selectedWeapons.size())))].get();
  if (!tmpl) return nullptr;
  GameObject* clone = Instantiate(tmpl, slot->transform());
  Transform* t = clone->transform();
  t->SetSizeDelta({static_cast<float>(CellSize), static_cast<float>(CellSize)});
  t->SetLocalPosition({0, 0, 0});
  if (t->isRect) t->SetAnchoredPosition({0, 0});
  auto* drag = clone->GetComponent<DraggableWeapon>();
  auto* placed = clone->GetComponent<PlacedWeapon>();
  if (drag) {
    // Overrides the weapon of the randomly drawn template; it has to happen before Init,
    // InitAsSpawn and the slot icon read it.
    drag->weaponData = _draggableWeapon->weaponData;
    AllWeapons.push_back(drag);
  }
  if (!drag || !placed) {
    Destroy(clone);
    return nullptr;
  }
  drag->SelectedSprite = _draggableWeapon->SelectedSprite;
  drag->Init(drag->weaponData, slot, placedWeaponsContainer.get());
  placed->InitAsSpawn(drag->weaponData);
  slot->SetSlotIcon(drag->weaponData ? drag->weaponData->icon : std::string());
  return placed;
}

// A partner shares Name and WeaponLevel, has an inventory set and is not the given piece itself.
// FinishSelectedSame undoes the breathing and highlight started here.
void InventoryManager::SameSelected(const PlacedWeapon* weaponData) {
  if (!weaponData) return;
  for (DraggableWeapon* d : LiveWeapons()) {
    PlacedWeapon* p = d->placedWeapon.get();
    if (!p || p == weaponData || p->Name != weaponData->Name || p->WeaponLevel != weaponData->WeaponLevel ||
        !p->inventory)
      continue;
    if (d->uIShake) d->uIShake->StartBreathing(1.08f, 0.2f);
    d->ActiveChilds(true);
  }
}

// Turns on arrows for each matching pair in which at least one piece has an inventory. Both orders
// of a pair are visited: if only B has one, the visit with A first lights both and the reverse
// visit is skipped.
void InventoryManager::SameSelectedAll() {
  // The loop only switches arrows on, so those of pairs that no longer match must go first.
  ClearSameSelected();
  std::vector<DraggableWeapon*> live = LiveWeapons();
  for (size_t i = 0; i < live.size(); ++i)
    for (size_t j = 0; j < live.size(); ++j) {
      if (i == j) continue;
      PlacedWeapon* a = live[i]->placedWeapon.get();
      PlacedWeapon* b = live[j]->placedWeapon.get();
      if (!a || !b || a->Name != b->Name || a->WeaponLevel != b->WeaponLevel || !b->inventory) continue;
      live[i]->ActiveChildsArrow(true);
      live[j]->ActiveChildsArrow(true);
    }
}

void InventoryManager::ClearSameSelected() {
  for (DraggableWeapon* d : LiveWeapons()) d->ActiveChildsArrow(false);
}

// Ends a selection: arrows are recomputed for the current pieces, while breathing and highlights
// stop on all of them.
void InventoryManager::FinishSelectedSame() {
  SameSelectedAll();
  for (DraggableWeapon* d : LiveWeapons()) {
    if (d->uIShake) d->uIShake->StopBreathing();
    d->ActiveChilds(false);
  }
}

void InventoryManager::FillAllDrags() {
  for (DraggableWeapon* d : LiveWeapons()) d->DragChildFill();
}

void InventoryManager::ActiveWeaponsRay(bool isActive) {
  // Walks backwards because erasing an entry shifts only the ones already visited.
  for (size_t i = AllWeapons.size(); i-- > 0;) {
    DraggableWeapon* d = AllWeapons[i].get();
    if (!d || d->gameObject()->isDestroyed()) {
      AllWeapons.erase(AllWeapons.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (d->canvasGroup) d->canvasGroup->blocksRaycasts = isActive;
  }
}

// Does not check for duplicates, and RemoveDraggable erases one entry per call, so a piece should
// be added once.
void InventoryManager::AddDraggable(DraggableWeapon* drag) { AllWeapons.push_back(drag); }

void InventoryManager::RemoveDraggable(const DraggableWeapon* drag) {
  if (!drag) return;
  for (auto it = AllWeapons.begin(); it != AllWeapons.end(); ++it)
    if (it->get() == drag) {
      AllWeapons.erase(it);
      return;
    }
}

void InventoryManager::RegisterStaticWeapon(StaticWeapon* sw) {
  for (auto& s : staticWeapons)
    if (s.get() == sw) return;
  staticWeapons.push_back(sw);
}

// Compares each weapon's current gridPosition, so a weapon moved by a shuffle is found without
// registering again.
StaticWeapon* InventoryManager::GetWeaponAt(Vec2Int pos) const {
  for (auto& s : staticWeapons)
    if (s && s->gridPosition == pos) return s.get();
  return nullptr;
}

// Takes the returned cell out of the pool, so it cannot be drawn twice before the next reset. Null
// means the pool is empty.
InventorySlot* InventoryManager::GetRandomEmptyCell() {
  // Entries whose cell died are dropped first so a dead cell is never handed out.
  std::erase_if(gridSlotsForWeapons, [](const Ref<InventorySlot>& s) { return !s; });
  if (gridSlotsForWeapons.empty()) return nullptr;
  const int count = static_cast<int>(gridSlotsForWeapons.size());
  // The last entry is drawn only once it is the only one left.
  const int idx = count == 1 ? 0 : Random::Range(0, count - 1);
  InventorySlot* slot = gridSlotsForWeapons[static_cast<size_t>(idx)].get();
  gridSlotsForWeapons.erase(gridSlotsForWeapons.begin() + idx);
  return slot;
}

// Puts all board cells back, including those already drawn; null entries are dropped at the next
// draw.
void InventoryManager::ResetgridSlotForWeapons() { gridSlotsForWeapons = gridSlots; }

}  // namespace gk
