/*
 * Builds a small scene around the roguelike choice and gives tests short calls to open it, click
 * it and read it. SetUp prepares the settings store, the random seed and the weapon kinds; Build
 * then wires the scene and pauses it, and Open starts a routine on the driver that waits for the
 * choice to finish. Build has to come before Open and the reading helpers, since the manager
 * pointers are null until then. The scene holds plain pointers into the fixture's weapon kinds and
 * option list, so both are members and not locals.
 */
#pragma once
// A paused battle screen reduced to what the roguelike choice touches: the HUD
// canvas with the board and its cards, the UI manager, the roguelike manager
// and the weapon phase manager with three weapon kinds (only Arrow unlocked on
// a fresh store).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/RoguelikeBoard.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roguelike/RoguelikeButton.h"
#include "roguelike/RoguelikeCardPresenter.h"
#include "roguelike/RoguelikeManager.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/ui/UiTestUtil.h"
#include "ui/UIManager.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk::test {

// Runs one screen the way the battle coordinator does, inside its own routine.
// The list is the fixture's and outlives the scene.
class ScreenDriver final : public Behaviour<ScreenDriver> {
 public:
  // The list comes by pointer because the coroutine goes on after the call that started it has
  // returned. With a null manager it skips the screen and is done at once.
  Routine Run(Ref<RoguelikeManager> rm, int wave, std::vector<RoguelikeOption>* options) {
    if (rm) co_await rm->RunRoguelike(wave, *options);
    // Reached when RunRoguelike has finished completely, so a test can tell a closed screen from
    // one still waiting for a pick.
    done = true;
  }
  bool done = false;
};

class RoguelikeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Settings::Use(std::make_unique<MemorySettingsStore>());
    // A static flag that outlives the scene, so it is cleared on both sides of a test.
    TetrisWeaponManager::isTetrisScene = false;
    // A fixed seed makes random picks come out the same on each run.
    Random::InitState(7);
    const char* names[] = {"Arrow", "Axe", "Stone"};
    for (int k = 0; k < 3; ++k) {
      SlotWeaponsSO& so = kinds[static_cast<size_t>(k)];
      so.name = names[k];
      // The index doubles as the enum value, so the order of the names above has to follow
      // SlotWeaponType.
      so.weaponName = static_cast<SlotWeaponType>(k);
      so.icons = {std::string(names[k]) + "_0.svg", std::string(names[k]) + "_1.svg",
                  std::string(names[k]) + "_2.svg"};
      so.openNewWeaponSprite = std::string(names[k]) + "_new.svg";
      so.Damage = {1, 2, 3, 4, 5};
      so.Countdawn = {2, 1.8f, 1.6f, 1.4f, 1.2f};
    }
  }
  void TearDown() override {
    // Build leaves time stopped, and the scale is static, so a later test would otherwise start
    // paused.
    Time::timeScale = 1;
    EngineTest::TearDown();
    TetrisWeaponManager::isTetrisScene = false;
  }

  // Builds the scene; `tweak` may change the weapon settings before they load.
  void Build(RoguelikeBoardLayout layout = {}, int arrowLevel = 1, int arrowCooldown = 1) {
    GameObject* hud = CreateGameObject("HUD");
    hud->AddComponent<Canvas>();
    CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* board = CreateGameObject("RoguelikeBoard", hud->transform());
    Transform* bt = board->transform();
    bt->isRect = true;
    // Anchors at opposite corners with a zero size delta stretch the board over the whole HUD
    // canvas.
    bt->SetAnchors({0, 0}, {1, 1});
    bt->SetSizeDelta({0, 0});
    GameObject* titleObj = CreateGameObject("Title", bt);
    titleObj->transform()->isRect = true;
    auto* title = titleObj->AddComponent<Text>();
    board->SetActive(false);

    GameObject* managers = CreateGameObject("Managers");
    // Kept inactive while the components are added and linked, so that they start up with their
    // references in place once the object is activated below.
    managers->SetActive(false);
    ui = managers->AddComponent<UIManager>();
    rm = managers->AddComponent<RoguelikeManager>();
    weapons = managers->AddComponent<TetrisWeaponManager>();
    driver = managers->AddComponent<ScreenDriver>();
    for (size_t k = 0; k < kinds.size(); ++k) {
      WeaponSetting s;
      s.WeaponType = kinds[k].weaponName;
      // Points into the fixture's array, so a change to kinds after Build is seen by the manager
      // too.
      s.slotWeaponsSO = &kinds[k];
      weapons->weaponSettings.push_back(s);
    }
    // Entry 0 is Arrow. This must follow the loop, which is what creates the entries.
    weapons->weaponSettings[0].Level = arrowLevel;
    weapons->weaponSettings[0].LevelCountdawn = arrowCooldown;
    ui->roguelikeManager = rm;
    ui->roguelikeBoard = board;
    ui->roguelikeText = title;
    rm->uiManager = ui;
    BuildRoguelikeBoard(board, hud->transform(), ui, rm, layout);
    managers->SetActive(true);
    // The first frame runs before time is stopped, so start-up is not done under a zero time
    // scale.
    Frames(1);
    // The choice runs while the battle is paused.
    Time::timeScale = 0;
  }

  void Open(std::vector<RoguelikeOption> opts, int wave = 1) {
    // Moved into the member because the routine keeps a pointer to it. Opening a second screen
    // before done is set would change the list under the first one.
    options = std::move(opts);
    // Cleared before the routine starts, so a true left by an earlier screen is not taken for this
    // one's.
    driver->done = false;
    StartRoutine(driver, driver->Run(rm, wave, &options));
  }
  static RoguelikeOption Option(OptionType t, int healthAmount = 25) {
    RoguelikeOption o;
    o.type = t;
    o.healthAmount = healthAmount;
    return o;
  }

  RoguelikeButton* Slot(size_t i) const { return ui->offeredroguelikes[i].get(); }
  Image* FirstImage(size_t i) const { return Slot(i)->gameObject()->GetComponentInChildren<Image>(true); }
  int LitPips(size_t i) const {
    int n = 0;
    for (auto& pip : Slot(i)->selectedRoguelikes) n += pip->enabled() ? 1 : 0;
    return n;
  }
  bool BoardActive() const { return ui->roguelikeBoard->activeSelf(); }
  void ClickSlot(size_t i) { Click(Slot(i)->transform()); }
  // Turns seconds into frames at 60 a second. Adding 0.5 rounds to the nearest frame where the
  // cast alone would cut: 0.33 s is 19.8 frames and gives 20, not 19.
  static void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  std::array<SlotWeaponsSO, 3> kinds;
  std::vector<RoguelikeOption> options;
  UIManager* ui = nullptr;
  RoguelikeManager* rm = nullptr;
  TetrisWeaponManager* weapons = nullptr;
  ScreenDriver* driver = nullptr;
};

}  // namespace gk::test
