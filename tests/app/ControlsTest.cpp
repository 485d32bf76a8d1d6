/*
 * Builds small canvases of buttons and checks which of them ControlsOnScreen lists, in what order,
 * and with which tap point. The fixture sets up the screen, camera, event system and canvas; a
 * test adds its buttons, lets one frame pass and then reads the list. The second test sends the
 * reported points back through the event system's raycast.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Controls.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

class ControlsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    Screen::width = 540;
    Screen::height = 960;
    CreateGameObject("Main Camera")->AddComponent<Camera>();
    CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    canvas = CreateCanvas("Canvas");
  }
  GameObject* ButtonAt(const char* name, Vec2 at, Transform* parent = nullptr) {
    // Positions count from the middle of the parent. The Image makes the rect take the pointer and
    // the Button makes it a control.
    GameObject* g = CreateRect(name, parent ? parent : canvas->transform(), {at, {200, 120}});
    g->AddComponent<Image>();
    g->AddComponent<Button>();
    return g;
  }
  static std::vector<std::string> Paths() {
    std::vector<std::string> out;
    for (const OnScreenControl& c : ControlsOnScreen()) out.push_back(c.path);
    return out;
  }
  Canvas* canvas = nullptr;
};

TEST_F(ControlsTest, OnlyControlsAPointerCanReachNowAreListedInScanOrder) {
  // Low is created before High, yet High is expected first: the order follows the place on screen,
  // not the hierarchy.
  ButtonAt("Low", {0, -500});
  ButtonAt("High", {0, 500});
  ButtonAt("Off", {0, 2000});  // beyond the top edge
  ButtonAt("Inactive", {300, 0})->SetActive(false);
  GameObject* group = CreateRect("Group", canvas->transform(), {{-300, 0}, {300, 300}});
  // The setting reaches the button inside the group, which is therefore not listed.
  group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  ButtonAt("Unblocked", {0, 0}, group->transform());
  GameObject* covered = ButtonAt("Covered", {300, -200});
  // A picture over it, drawn later: it takes the pointer and does nothing.
  CreateRect("Cover", canvas->transform(), {{300, -200}, {400, 300}})->AddComponent<Image>();
  Frames(1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"Canvas/High", "Canvas/Low"}));

  covered->transform()->SetAsLastSibling();  // now drawn over the picture
  Frames(1);
  // Top to bottom by height: 500, -200, -500, although Covered is now the last sibling.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"Canvas/High", "Canvas/Covered", "Canvas/Low"}));
}

TEST_F(ControlsTest, TheTapPointHitsTheControl) {
  // Both buttons lie off centre on both axes, so a flipped or swapped coordinate would miss them.
  ButtonAt("A", {-200, 300});
  ButtonAt("B", {250, -700});
  Frames(1);
  for (const OnScreenControl& c : ControlsOnScreen()) {
    const std::vector<RaycastResult> hits = EventSystem::RaycastAll(c.point);
    ASSERT_FALSE(hits.empty()) << c.path;
    EXPECT_EQ(hits.front().gameObject.get(), c.object.get()) << c.path;
  }
  // The loop above would also pass on an empty list; this rules that out.
  EXPECT_EQ(ControlsOnScreen().size(), 2u);
}

}  // namespace
}  // namespace gk
