/*
 * Checks UI layout against numbers worked out by hand: anchors, pivots and sizes, canvas scaling,
 * camera canvases, conversions between screen and rect, and the grid layout. The reference height
 * is 1920, so the fixture's 540 x 960 screen shows it at half scale. Screen is shared static
 * state, which the fixture sets before each test and puts back after. The grid tests extend that
 * fixture with six cells and helpers that compare cell centres with expected slots.
 */
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Physics2D.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

class UiLayoutTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    Screen::width = 540;
    Screen::height = 960;
  }
  void TearDown() override {
    Screen::width = 540;
    Screen::height = 960;
    test::EngineTest::TearDown();
  }
};

// Bottom-left and top-right world corners.
Rect WorldRect(const Transform* t) {
  Vec3 c[4];
  t->GetWorldCorners(c);
  // The size is a difference along the world axes, so this is the true rect only for a transform
  // without rotation.
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

void ExpectRect(const Rect& got, const Rect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST_F(UiLayoutTest, AnchorsPivotPositionAndSizeGiveHandComputedRects) {
  Canvas* canvas = CreateCanvas("Canvas");
  Transform* root = canvas->transform();
  ExpectRect(WorldRect(root), {0, 0, 1080, 1920}, "overlay root is the reference rect");

  struct Case {
    const char* name;
    RectLayout layout;
    Rect world;
  };
  // A layout lists anchored position, size, minimum anchor, maximum anchor and pivot. Size adds to
  // the span between the anchors, so a negative one insets a stretched axis: 1080 - 100 = 980
  // wide, with 50 left on each side of a centred pivot. The pivot is the point of the rect that
  // lands on anchor plus position: the off-centre case gives x = 540 - 0.25 * 200 = 490.
  const Case cases[] = {
      {"bottom-left anchor and pivot",
       {{100, 200}, {300, 400}, {0, 0}, {0, 0}, {0, 0}},
       {100, 200, 300, 400}},
      {"stretched with inset", {{0, 0}, {-100, -200}, {0, 0}, {1, 1}, {0.5f, 0.5f}}, {50, 100, 980, 1720}},
      {"top-right anchor and pivot", {{-10, -20}, {100, 50}, {1, 1}, {1, 1}, {1, 1}}, {970, 1850, 100, 50}},
      {"centre anchor, off-centre pivot",
       {{0, 0}, {200, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1}},
       {490, 860, 200, 100}},
      {"horizontal stretch at the top",
       {{0, -30}, {-40, 60}, {0, 1}, {1, 1}, {0.5f, 1}},
       {20, 1830, 1040, 60}},
  };
  // The case name also becomes the object's name, and the nested check below finds its parent by
  // it.
  for (const Case& c : cases)
    ExpectRect(WorldRect(CreateRect(c.name, root, c.layout)->transform()), c.world, c.name);

  // Nested: a bottom-centre child of the inset stretched rect.
  Transform* inset = root->Find("stretched with inset");
  // The parent spans x 50 to 1030 and starts at y 100, so its bottom centre is (540, 100). Ten up
  // and half of 200 to the left gives (440, 110).
  Transform* child =
      CreateRect("child", inset, {{0, 10}, {200, 100}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}})->transform();
  ExpectRect(WorldRect(child), {440, 110, 200, 100}, "nested child");
  EXPECT_NEAR(child->size().x, 200, 1e-4f);
}

// Scale is screen height / 1920 and the reference width is screen width / scale: 600 x 960 gives
// 0.5 and 1200, so a wider screen shows more width, not a larger picture.
TEST_F(UiLayoutTest, ScalerMatchesHeightAndStretchesToTheScreenAspect) {
  struct Case {
    int w, h;
    float scale;
    float refWidth;
  };
  for (const Case c : {Case{540, 960, 0.5f, 1080}, Case{1080, 1920, 1, 1080}, Case{600, 960, 0.5f, 1200}}) {
    Screen::width = c.w;
    Screen::height = c.h;
    Canvas* canvas = CreateCanvas("Canvas");
    Transform* full = CreateStretchedRect("full", canvas->transform())->transform();
    EXPECT_FLOAT_EQ(Canvas::ScaleFactor(), c.scale);
    ExpectRect(WorldRect(full), {0, 0, c.refWidth, 1920}, "stretched over the canvas");
    // The top-right corner of the canvas is the top-right pixel of the screen.
    Vec2 s = canvas->WorldToScreen({c.refWidth, 1920, 0});
    EXPECT_NEAR(s.x, static_cast<float>(c.w), 1e-3f);
    EXPECT_NEAR(s.y, static_cast<float>(c.h), 1e-3f);
    EXPECT_EQ(Canvas::ScreenToReference({static_cast<float>(c.w), 0}), (Vec2{c.refWidth, 0}));
    // Flushing the queue removes this canvas before the next screen size is tried.
    Destroy(canvas->gameObject());
    Engine::FlushDestroyQueue();
  }
}

TEST_F(UiLayoutTest, CameraCanvasSharesWorldUnitsAndFollowsTheCamera) {
  GameObject* camObj = CreateGameObject("Main Camera");
  camObj->transform()->SetPosition({0, 1, -10});
  Camera* cam = camObj->AddComponent<Camera>();
  // Half a height of 5 makes the view 10 units tall, so one unit is 192 reference pixels and, on a
  // 960 pixel screen, 96 screen pixels.
  cam->orthographicSize = 5;
  Canvas* canvas = CreateCanvas("Board", cam);
  Transform* root = canvas->transform();

  EXPECT_NEAR(root->position().x, 0, 1e-5f);
  EXPECT_NEAR(root->position().y, 1, 1e-5f);
  EXPECT_NEAR(root->localScale().x, 1.0f / 192, 1e-7f);        // 2 * 5 / 1920
  EXPECT_FALSE(Physics2D::HasOwnSpace(canvas->gameObject()));  // contacts meet the battlefield's

  // 192 reference pixels is one world unit; y 3.25 shows 528 px below the
  // top of the 1920 reference.
  Transform* item = CreateRect("item", root, {{192, 2.25f * 192}, {96, 96}})->transform();
  // The root sits at the camera's y 1 and the item is placed from its centre: 1 + 432 / 192 =
  // 3.25. The top of the view is at 1 + 5 = 6, which leaves 2.75 units, or 528 reference pixels,
  // above the item.
  EXPECT_NEAR(item->position().x, 1, 1e-4f);
  EXPECT_NEAR(item->position().y, 3.25f, 1e-4f);
  Vec2 screen = RectTransformUtility::WorldToScreenPoint(cam, item->position());
  EXPECT_NEAR(1920 - Canvas::ScreenToReference(screen).y, 528, 1e-2f);

  Vec2 local;
  ASSERT_TRUE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(item, screen + Vec2{9.6f, 0}, cam, local));
  EXPECT_NEAR(local.x, 19.2f, 1e-2f);  // 9.6 screen px = 0.1 unit = 19.2 reference px
  EXPECT_NEAR(local.y, 0, 1e-2f);
  // The item's 96 reference pixels are 48 on the screen, 24 each way from its centre, so an offset
  // of 20 is inside and 30 is outside.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(item, screen + Vec2{20, 20}, cam));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(item, screen + Vec2{30, 0}, cam));

  camObj->transform()->SetPosition({2, -1, -10});
  // The frame lets the canvas follow the camera; the item keeps its offset, -1 + 2.25 = 1.25.
  Frames(1);
  EXPECT_NEAR(root->position().x, 2, 1e-5f);
  EXPECT_NEAR(item->position().y, 1.25f, 1e-4f);
}

TEST_F(UiLayoutTest, OverlayConversionsUseReferencePixels) {
  Canvas* canvas = CreateCanvas("Canvas");
  EXPECT_TRUE(Physics2D::HasOwnSpace(canvas->gameObject()));
  Transform* box =
      CreateRect("box", canvas->transform(), {{100, 100}, {200, 100}, {0, 0}, {0, 0}, {0, 0}})->transform();
  Vec2 local;
  // Screen (100, 75) is reference (200, 150): 100 right of and 50 above the box's pivot.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {100, 75}, nullptr, local));
  EXPECT_EQ(local, (Vec2{100, 50}));
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {100, 75}));
  // Screen x 49 is reference 98, just left of the box's edge at 100.
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {49, 75}));
  EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(nullptr, {300, 200, 0}), (Vec2{150, 100}));
}

class UiGridTest : public UiLayoutTest {
 protected:
  void SetUp() override {
    UiLayoutTest::SetUp();
    canvas = CreateCanvas("Canvas");
    gridObj = CreateRect("grid", canvas->transform(), {{0, 0}, {400, 300}});
    grid = gridObj->AddComponent<GridLayoutGroup>();
    // Expected and ExpectPlaces repeat these values as literals (steps of 100 + 10 and 80 + 5,
    // three columns), so change them together.
    grid->cellSize = {100, 80};
    grid->spacing = {10, 5};
    grid->constraintCount = 3;
    for (int i = 0; i < 6; ++i) cells.push_back(CreateRect("cell" + std::to_string(i), gridObj->transform()));
  }
  // Cell centre in the grid's local space, for column c and row r.
  static Vec2 Expected(int c, int r) { return {-200 + c * 110.0f + 50, 150 - r * 85.0f - 40}; }
  // Takes the middle of the cell's rect, not its pivot, through world space into the grid's space,
  // so cells with different pivots compare alike.
  Vec2 Center(int i) const {
    Transform* t = cells[static_cast<size_t>(i)]->transform();
    Vec3 p = gridObj->transform()->InverseTransformPoint(t->TransformPoint(Vec3{t->rect().center()}));
    return {p.x, p.y};
  }
  // order[k] is the index of the cell expected in slot k, so k = 4 means column 1, row 1. Cells
  // left out of the list are not checked.
  void ExpectPlaces(const std::vector<int>& order, const char* what) {
    for (size_t k = 0; k < order.size(); ++k) {
      Vec2 want = Expected(static_cast<int>(k) % 3, static_cast<int>(k) / 3), got = Center(order[k]);
      EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " cell " << order[k];
      EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " cell " << order[k];
    }
  }
  Canvas* canvas = nullptr;
  GameObject* gridObj = nullptr;
  GridLayoutGroup* grid = nullptr;
  std::vector<GameObject*> cells;
};

TEST_F(UiGridTest, PlacesCellsRowsFirstFromTheUpperLeft) {
  LayoutRebuilder::ForceRebuildLayoutImmediate(canvas->transform());
  ExpectPlaces({0, 1, 2, 3, 4, 5}, "immediate rebuild");
  EXPECT_EQ(cells[4]->transform()->size(), (Vec2{100, 80}));
  EXPECT_EQ(grid->columns(), 3);
  EXPECT_EQ(grid->rows(), 2);

  // Deactivated children leave the layout; the rest close up next frame.
  cells[1]->SetActive(false);
  Frames(1);
  ExpectPlaces({0, 2, 3, 4, 5}, "after hiding cell 1");

  // A child whose pivot is not centred still fills its cell.
  cells[0]->transform()->SetPivot({0, 1});
  grid->SetLayoutHorizontal();
  ExpectPlaces({0, 2, 3}, "top-left pivot");
}

TEST_F(UiGridTest, CentredAlignmentCentresTheBlock) {
  grid->childAlignment = TextAnchor::MiddleCenter;
  grid->Rebuild();
  // Block 320 x 165 in a 400 x 300 rect: 40 in from the left, 67.5 down.
  Vec2 c0 = Center(0);
  // The block is 3 * 100 + 2 * 10 wide and 2 * 80 + 5 high; half of the spare 80 and 135 gives the
  // two margins.
  EXPECT_NEAR(c0.x, -200 + 40 + 50, 1e-3f);
  EXPECT_NEAR(c0.y, 150 - 67.5f - 40, 1e-3f);
}

TEST_F(UiGridTest, DisabledGridLeavesChildrenWhereTheyAre) {
  Frames(1);
  ExpectPlaces({0, 1, 2, 3, 4, 5}, "enabled");
  grid->SetEnabled(false);
  // Each of these three changes would show if the grid still ran: a moved cell, a hidden cell and
  // wider spacing.
  cells[0]->transform()->SetAnchoredPosition({500, 500});
  cells[2]->SetActive(false);
  grid->spacing = {50, 50};
  Frames(3);
  EXPECT_EQ(cells[0]->transform()->anchoredPosition(), (Vec2{500, 500}));
  // With the new spacing cell 1 would sit at x 0 instead of -40, and closing up would lift cell 3
  // into the first row.
  EXPECT_NEAR(Center(1).x, Expected(1, 0).x, 1e-3f);  // not closed up
  EXPECT_NEAR(Center(3).y, Expected(0, 1).y, 1e-3f);

  // Expected assumes the first spacing, so it is restored before the grid runs again. Cell 0 must
  // also come back from (500, 500).
  grid->spacing = {10, 5};
  grid->SetEnabled(true);
  Frames(1);
  ExpectPlaces({0, 1, 3, 4, 5}, "enabled again");
}

}  // namespace
}  // namespace gk
