/*
 * Drives a scrolling list through simulated pointer input and checks its scroll offset and the
 * clicks on a button inside it. A test calls Build first, since the view, scroll and button
 * pointers are null until then. DragBy and Wheel then act at the view's centre, and the offset
 * they leave carries over to the next step of the same test.
 */
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/ui/UiTestUtil.h"

namespace gk {
namespace {

// A 600 x 800 viewport in the middle of the canvas over a list of `contentHeight`,
// with a button at the top of the list.
class ScrollRectTest : public test::EngineTest {
 protected:
  void Build(float contentHeight) {
    Input::Reset();
    CreateGameObject("Main Camera")->AddComponent<Camera>();
    CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    Canvas* canvas = CreateCanvas("Canvas");
    view = CreateGameObject("View", canvas->transform());
    Transform* v = view->transform();
    v->isRect = true;
    v->SetSizeDelta({600, 800});
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    scroll = view->AddComponent<ScrollRect>();
    GameObject* content = CreateGameObject("Content", v);
    Transform* c = content->transform();
    c->isRect = true;
    // The anchors span the view's top edge, so a size delta of 0 means the view's full width,
    // while the y delta is the height itself. With the pivot on that edge, a taller list extends
    // downwards.
    c->SetAnchors({0, 1}, {1, 1});
    c->SetPivot({0.5f, 1});
    c->SetSizeDelta({0, contentHeight});
    scroll->content = c;
    GameObject* b = CreateGameObject("Item", c);
    b->transform()->isRect = true;
    b->transform()->SetAnchors({0.5f, 1}, {0.5f, 1});
    b->transform()->SetSizeDelta({400, 100});
    b->transform()->SetAnchoredPosition({0, -60});
    b->AddComponent<Image>();
    button = b->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
    Frames(1);
  }
  Vec2 Centre() const { return test::RefCenterOf(view->transform()); }
  void DragBy(float dy) {
    test::Press(Centre());
    test::MoveTo(Centre() + Vec2{0, dy}, 6);
    test::Release();
  }
  void Wheel(float notches) {
    // Input takes screen pixels, so the reference point is converted first. The pointer is up, and
    // the frame lets the scroll take effect.
    Vec2 s = test::RefToScreen(Centre());
    Input::SetPointer(s.x, s.y, false);
    Input::Scroll({0, notches});
    Frames(1);
  }
  GameObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ScrollRectTest, DragAndWheelMoveTheListAndStopAtItsEnds) {
  Build(2000);
  // The range is content height less view height: 2000 - 800 = 1200.
  EXPECT_FLOAT_EQ(scroll->maxOffset(), 1200);
  DragBy(300);
  EXPECT_NEAR(scroll->offset(), 300, 1);
  DragBy(5000);
  EXPECT_FLOAT_EQ(scroll->offset(), 1200);
  // Positive notches move back towards the top, lowering the offset.
  Wheel(2);
  EXPECT_NEAR(scroll->offset(), 1200 - 2 * scroll->wheelStep, 1);
  Wheel(50);
  EXPECT_FLOAT_EQ(scroll->offset(), 0);
  DragBy(-300);
  EXPECT_FLOAT_EQ(scroll->offset(), 0) << "the top of the list stays at the top";
}

TEST_F(ScrollRectTest, AListShorterThanItsViewNeverMoves) {
  Build(500);
  DragBy(300);
  Wheel(-3);
  EXPECT_FLOAT_EQ(scroll->offset(), 0);
}

TEST_F(ScrollRectTest, ATapOnAnItemClicksItAndADragFromItScrollsInstead) {
  Build(2000);
  test::Click(button->transform());
  EXPECT_EQ(clicks, 1);
  // Moving 200 passes the drag threshold, so the release adds no click.
  test::Press(test::RefCenterOf(button->transform()));
  test::MoveTo(test::RefCenterOf(button->transform()) + Vec2{0, 200}, 6);
  test::Release();
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(scroll->offset(), 200, 1);
}

}  // namespace
}  // namespace gk
