/*
 * Sends simulated presses, moves and releases through the EventSystem and checks which handlers
 * hear them and in what order. The small behaviours below append to the shared gLog, which SetUp
 * clears and some tests clear again between steps. Button and Slider are checked by their state,
 * colours and listener calls instead. Points are given in reference pixels with (540, 960) as the
 * centre of the canvas, and one screen pixel is two reference pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/ui/UiTestUtil.h"

namespace gk {
namespace {

std::vector<std::string> gLog;

// Logs every pointer event it is sent.
struct Recorder : Behaviour<Recorder> {
  // The mask lists the events a handler takes part in. An object whose handlers lack an event is
  // passed over for it, and the search goes on up the hierarchy.
  Recorder() {
    pointerEvents = kPointerDown | kPointerUp | kPointerClick | kBeginDrag | kDrag | kEndDrag | kDrop;
  }
  void Log(const char* what) { gLog.push_back(name() + ":" + what); }
  void OnPointerDown(PointerEventData&) override { Log("Down"); }
  void OnPointerUp(PointerEventData&) override { Log("Up"); }
  void OnPointerClick(PointerEventData&) override { Log("Click"); }
  void OnBeginDrag(PointerEventData&) override { Log("BeginDrag"); }
  void OnDrag(PointerEventData&) override { Log("Drag"); }
  void OnEndDrag(PointerEventData&) override { Log("EndDrag"); }
  void OnDrop(PointerEventData&) override { Log("Drop"); }
};

// A dragged piece: moves under the canvas, follows the pointer, and lets the
// pointer through to what is under it while dragged.
struct Piece : Behaviour<Piece> {
  Piece() { pointerEvents = kBeginDrag | kDrag | kEndDrag; }
  // Must be set before the first drag, as the drag handlers use it without a check.
  Ref<Transform> dragLayer;
  // Needs a CanvasGroup on the same object. Turning blocksRaycasts off lets the release find the
  // cell below instead of the piece itself.
  void OnBeginDrag(PointerEventData&) override {
    gLog.push_back("piece:BeginDrag");
    transform()->SetParent(dragLayer.get(), true);
    gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = false;
  }
  void OnDrag(PointerEventData& e) override {
    gLog.push_back("piece:Drag");
    // The point comes out in dragLayer's space. It can serve as the local position because
    // OnBeginDrag has made the piece a child of that layer.
    Vec2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(dragLayer.get(), e.position,
                                                             e.pressEventCamera.get(), local);
    transform()->SetLocalPosition({local.x, local.y, 0});
  }
  void OnEndDrag(PointerEventData&) override {
    gLog.push_back("piece:EndDrag");
    gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = true;
  }
};

// A cell image of a piece: hands the drag to the piece.
struct Proxy : Behaviour<Proxy> {
  Proxy() { pointerEvents = kBeginDrag | kDrag | kEndDrag; }
  void OnBeginDrag(PointerEventData& e) override {
    gLog.push_back("proxy:BeginDrag");
    Piece* piece = gameObject()->GetComponentInParent<Piece>();
    // Writing pointerDrag redirects the rest of the drag, so the proxy hears neither Drag nor
    // EndDrag. The begin event has already gone to the proxy, which is why the piece's handler is
    // called by hand.
    e.pointerDrag = piece->gameObject();
    piece->OnBeginDrag(e);
  }
  void OnDrag(PointerEventData&) override { gLog.push_back("proxy:Drag"); }
  void OnEndDrag(PointerEventData&) override { gLog.push_back("proxy:EndDrag"); }
};

struct Cell : Behaviour<Cell> {
  Cell() { pointerEvents = kDrop; }
  void OnDrop(PointerEventData& e) override {
    // The drop arrives before the drag ends, so pointerDrag still names the dragged object here.
    gLog.push_back(name() + ":Drop(" + (e.pointerDrag ? e.pointerDrag->name : std::string("none")) + ")");
  }
};

// Gives each test an EventSystem and one canvas, with an empty log and a pointer that is up.
class UiEventTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    Input::Reset();  // a pointer held at the end of another test must not leak in
    gLog.clear();
    CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    canvas = CreateCanvas("Canvas");
  }
  Image* MakeImage(const char* name, Transform* parent, Vec2 pos, Vec2 size = {200, 200}) {
    return CreateRect(name, parent, {pos, size})->AddComponent<Image>();
  }
  Canvas* canvas = nullptr;
};

TEST_F(UiEventTest, DragRetargetedToParentDropsOnTheCellUnderThePointer) {
  Image* cellA = MakeImage("cellA", canvas->transform(), {-300, 0});
  Image* cellB = MakeImage("cellB", canvas->transform(), {300, 0});
  cellA->gameObject()->AddComponent<Cell>();
  cellB->gameObject()->AddComponent<Cell>();
  // The piece starts inside cell A and has no graphic of its own. The proxy image on it is what
  // the pointer hits.
  GameObject* piece = CreateRect("piece", cellA->transform(), {{0, 0}, {160, 160}});
  piece->AddComponent<CanvasGroup>();
  piece->AddComponent<Piece>()->dragLayer = canvas->transform();
  Image* proxy = MakeImage("proxy", piece->transform(), {0, 0}, {160, 160});
  proxy->gameObject()->AddComponent<Proxy>();

  test::Press(test::RefCenterOf(cellA->transform()));
  // The proxy and the piece ask for drag events alone, so a press without movement logs nothing.
  EXPECT_TRUE(gLog.empty());
  // Each of the three steps covers 200 px, well over the threshold. The first therefore logs both
  // the begin and a drag, giving three drags in total.
  test::MoveTo(test::RefCenterOf(cellB->transform()), 3);
  EXPECT_EQ(EventSystem::current()->pointerData().pointerDrag.get(), piece);
  EXPECT_TRUE(EventSystem::current()->pointerData().dragging);
  test::Release();

  // Drop must come before EndDrag, because EndDrag makes the piece block the pointer again.
  EXPECT_EQ(gLog, (std::vector<std::string>{"proxy:BeginDrag", "piece:BeginDrag", "piece:Drag", "piece:Drag",
                                            "piece:Drag", "cellB:Drop(piece)", "piece:EndDrag"}));
  // It followed the pointer onto cell B and blocks the pointer again.
  EXPECT_NEAR(piece->transform()->position().x, cellB->transform()->position().x, 1e-2f);
  EXPECT_NEAR(piece->transform()->position().y, cellB->transform()->position().y, 1e-2f);
  EXPECT_EQ(piece->transform()->parent(), canvas->transform());
  EXPECT_TRUE(piece->GetComponent<CanvasGroup>()->blocksRaycasts);
  // The release clears the drag target, so the next press starts afresh.
  EXPECT_FALSE(EventSystem::current()->pointerData().pointerDrag);
}

TEST_F(UiEventTest, ShortPressIsAClickAndADragIsNot) {
  struct Case {
    float move;  // reference px; the threshold is 10 screen px = 20 reference px
    std::vector<std::string> log;
  };
  // A move of 15 is 7.5 screen px and still a click, while 40 is 20 screen px and becomes a drag.
  // The dragged target goes on blocking the pointer, so it also receives its own drop.
  const Case cases[] = {
      {0, {"target:Down", "target:Up", "target:Click"}},
      {15, {"target:Down", "target:Up", "target:Click"}},
      {40, {"target:Down", "target:BeginDrag", "target:Drag", "target:Up", "target:Drop", "target:EndDrag"}},
  };
  Image* target = MakeImage("target", canvas->transform(), {0, 0}, {400, 400});
  target->gameObject()->AddComponent<Recorder>();
  for (const Case& c : cases) {
    gLog.clear();
    test::Press({540, 960});
    if (c.move > 0) test::MoveTo({540 + c.move, 960});
    test::Release();
    EXPECT_EQ(gLog, c.log) << "move " << c.move;
  }
}

TEST_F(UiEventTest, EventsGoToTheFirstHandlerUpTheHierarchy) {
  Image* outer = MakeImage("outer", canvas->transform(), {0, 0}, {400, 400});
  outer->gameObject()->AddComponent<Recorder>();
  MakeImage("inner", outer->transform(), {0, 0}, {100, 100});  // a graphic with no handler
  // The centre of outer is covered by inner, so the click hits inner and climbs to outer's
  // Recorder.
  test::Click(outer->transform());
  EXPECT_EQ(gLog, (std::vector<std::string>{"outer:Down", "outer:Up", "outer:Click"}));
  // Disabled handlers are passed over.
  gLog.clear();
  outer->gameObject()->GetComponent<Recorder>()->SetEnabled(false);
  test::Click(outer->transform());
  EXPECT_TRUE(gLog.empty());
}

// Adds buttons that count their clicks, on top of the same canvas and EventSystem.
class UiButtonTest : public UiEventTest {
 protected:
  // The listener keeps the raw clicks pointer, so the counter must outlive any click on the
  // button.
  Button* MakeButton(const char* name, Vec2 pos, int* clicks) {
    Image* img = MakeImage(name, canvas->transform(), pos);
    Button* b = img->gameObject()->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
};

TEST_F(UiButtonTest, ClicksOnlyWhenInteractableAndReleasedOverTheSameButton) {
  int a = 0, b = 0;
  Button* btnA = MakeButton("A", {-300, 0}, &a);
  Button* btnB = MakeButton("B", {300, 0}, &b);
  test::Click(btnA->transform());
  EXPECT_EQ(a, 1);

  // Pressed on A, released on B: neither clicks.
  test::Press(test::RefCenterOf(btnA->transform()));
  test::MoveTo(test::RefCenterOf(btnB->transform()), 2);
  test::Release();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  // Off and back onto the pressed button before the release: a click.
  test::Press(test::RefCenterOf(btnA->transform()));
  // Both buttons lie between y 860 and 1060, so 1700 is over neither of them.
  test::MoveTo({540, 1700});
  test::MoveTo(test::RefCenterOf(btnA->transform()));
  test::Release();
  EXPECT_EQ(a, 2);

  btnA->interactable = false;
  test::Click(btnA->transform());
  EXPECT_EQ(a, 2);
  btnA->interactable = true;
  // The button's own flag is true again here, so it is the group that blocks the click. Both must
  // allow it.
  btnA->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  test::Click(btnA->transform());
  EXPECT_EQ(a, 2);

  btnB->onClick.RemoveAllListeners();
  test::Click(btnB->transform());
  EXPECT_EQ(b, 0);

  // A listener may clear the list it is called from.
  int once = 0;
  btnB->onClick.AddListener([&once, btnB] {
    ++once;
    btnB->onClick.RemoveAllListeners();
  });
  test::Click(btnB->transform());
  test::Click(btnB->transform());
  EXPECT_EQ(once, 1);
}

TEST_F(UiButtonTest, ClonedButtonTintsItsOwnImageAndKeepsItsListeners) {
  GameObject* tmpl = CreateTemplate("ButtonTemplate");
  tmpl->transform()->isRect = true;
  tmpl->AddComponent<Image>();
  Button* tb = tmpl->AddComponent<Button>();
  // This reference points inside the template, so cloning has to redirect it to the copy's own
  // Image. Otherwise a press on the copy would tint the template.
  tb->targetGraphic = tmpl->GetComponent<Image>();
  int clicks = 0;
  tb->onClick.AddListener([&clicks] { ++clicks; });

  GameObject* copy = Instantiate(tmpl, canvas->transform());
  Button* cb = copy->GetComponent<Button>();
  EXPECT_EQ(cb->targetGraphic.get(), copy->GetComponent<Image>());
  test::Press(test::RefCenterOf(copy->transform()));
  EXPECT_EQ(copy->GetComponent<Image>()->tintColor, cb->colors.pressedColor);
  test::Release();
  // The copied listener still refers to the same local counter, so a click on the copy raises it.
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiButtonTest, TintFollowsTheState) {
  int clicks = 0;
  Button* btn = MakeButton("A", {0, 0}, &clicks);
  Image* img = btn->gameObject()->GetComponent<Image>();
  test::Press(test::RefCenterOf(btn->transform()));
  EXPECT_EQ(btn->state(), Button::State::Pressed);
  EXPECT_EQ(img->tintColor, btn->colors.pressedColor);
  test::Release();
  EXPECT_EQ(btn->state(), Button::State::Highlighted);  // the pointer is still over it
  // The button covers 440 to 640 by 860 to 1060, so this point is off it and the highlight ends.
  test::MoveTo({100, 100});
  EXPECT_EQ(img->tintColor, btn->colors.normalColor);
  // Here interactable is a plain assignment, and a frame runs before the tint is checked.
  btn->interactable = false;
  Frames(1);
  EXPECT_EQ(img->tintColor, btn->colors.disabledColor);
  EXPECT_EQ(img->color, Color::white());  // the game's colour stays its own
}

TEST_F(UiEventTest, SliderClampsRoundsAndFollowsThePointer) {
  GameObject* sliderObj = CreateRect("slider", canvas->transform(), {{0, 0}, {800, 60}});
  sliderObj->AddComponent<Image>();
  GameObject* fill = CreateStretchedRect("fill", sliderObj->transform());
  Slider* slider = sliderObj->AddComponent<Slider>();
  slider->fillRect = fill->transform();
  std::vector<float> heard;
  slider->onValueChanged.AddListener([&heard](float v) { heard.push_back(v); });

  struct Case {
    float set, shown;
  };
  for (const Case c : {Case{-0.5f, 0}, Case{1.7f, 1}, Case{0.25f, 0.25f}}) {
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.shown) << c.set;
  }
  // The fill shows the value through its right anchor, so 0.25 ends it a quarter of the way along
  // the bar.
  EXPECT_EQ(fill->transform()->anchorMax, (Vec2{0.25f, 1}));
  slider->SetValue(0.25f);                           // no change, no notification
  EXPECT_EQ(heard, (std::vector<float>{1, 0.25f}));  // -0.5 clamps to the initial 0

  // Press at three quarters of the bar, then drag to its right end and beyond.
  test::Press({540 + 200, 960});
  // The bar is 800 wide and runs from 140 to 940, so a press at 740 gives (740 - 140) / 800 =
  // 0.75.
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  // At 1140 the pointer is past the right end at 940, and the value stops at 1.
  test::MoveTo({540 + 600, 960});
  EXPECT_FLOAT_EQ(slider->value(), 1);
  test::Release();

  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  // The fill is a share of the range, not the value itself: 3 of 10 gives 0.3.
  EXPECT_NEAR(fill->transform()->anchorMax.x, 0.3f, 1e-6f);
}

TEST_F(UiEventTest, EventSystemHookIsClearedWhenItGoes) {
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  EXPECT_TRUE(static_cast<bool>(Engine::uiDispatch));
  es->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), nullptr);
  EXPECT_FALSE(static_cast<bool>(Engine::uiDispatch));
  // Enabled again so that what follows tests destruction, not the earlier disabling.
  es->SetEnabled(true);
  Destroy(es->gameObject());
  Frames(1);
  EXPECT_EQ(EventSystem::current(), nullptr);
  EXPECT_FALSE(static_cast<bool>(Engine::uiDispatch));
}

}  // namespace
}  // namespace gk
