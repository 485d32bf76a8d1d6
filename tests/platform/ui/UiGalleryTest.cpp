/*
 * Loads the UI gallery scene and works it as a player would, checking its status text, button
 * states and drag target. SetUp registers the scene before loading it by name, then runs a frame
 * before looking up the canvas from which the tests find their objects.
 */
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/UiGallery.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/ui/UiTestUtil.h"

namespace gk {
namespace {

class UiGalleryTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    Input::Reset();
    SceneManager::Register(-1, "UiGallery", BuildUiGallery);
    // If loading fails, SetUp stops here and GoogleTest skips the test body, so canvas is not used
    // while null.
    ASSERT_TRUE(SceneManager::LoadSceneNow("UiGallery"));
    Frames(1);
    canvas = FindObjectByName("Canvas")->transform();
  }
  Text* StatusText() const { return canvas->Find("Status")->gameObject()->GetComponent<Text>(); }
  Transform* canvas = nullptr;
};

TEST_F(UiGalleryTest, ButtonsReportClicksAndTheDisabledOneStaysQuiet) {
  EXPECT_EQ(StatusText()->text(), "Press a button");
  test::Click(canvas->Find("Success"));
  EXPECT_EQ(StatusText()->text(), "Clicked Success (1)");
  test::Click(canvas->Find("Success"));
  EXPECT_EQ(StatusText()->text(), "Clicked Success (2)");
  test::Click(canvas->Find("Disabled"));
  EXPECT_EQ(StatusText()->text(), "Clicked Success (2)");
  EXPECT_EQ(canvas->Find("Disabled")->gameObject()->GetComponent<Button>()->state(), Button::State::Disabled);
}

TEST_F(UiGalleryTest, DraggingTheItemOntoTheTargetTintsIt) {
  // FindDeep is needed because the item lies below Home, not directly under the canvas.
  Transform* item = canvas->FindDeep("DragItem");
  Transform* target = canvas->Find("DropTarget");
  const Color before = target->gameObject()->GetComponent<Image>()->color;

  // Dropped short of the target, it goes home.
  test::Press(test::RefCenterOf(item));
  test::MoveTo(test::RefCenterOf(item) + Vec2{0, 150}, 3);
  // While dragged, the item lets the pointer through, so the release can reach a target under it.
  EXPECT_FALSE(item->gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts);
  test::Release();
  EXPECT_EQ(item->parent(), canvas->Find("Home"));
  EXPECT_EQ(target->gameObject()->GetComponent<Image>()->color, before);

  test::Drag(item, target);
  EXPECT_EQ(item->parent(), target);
  // Compared with the colour saved before either drag, so just the drop on the target may change
  // it.
  EXPECT_NE(target->gameObject()->GetComponent<Image>()->color, before);
  EXPECT_TRUE(item->gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts);
}

}  // namespace
}  // namespace gk
