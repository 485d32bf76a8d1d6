/*
 * Builds small canvas trees, turns them into a DrawList and checks the items that come out,
 * without drawing a pixel. The expected numbers follow from an output of 540 x 960 at half the
 * reference scale, with y running down from the top. Most checks go through DrawAll, while the
 * last test uses Renderer::BuildFrame to cover camera canvases as well. The list's order holds the
 * drawing sequence and indexes into separate arrays for rects, sprites, texts and clips.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

using UiDrawTest = test::EngineTest;

// Starts from an empty list on each call, so items of an earlier draw can't be counted again after
// a test changes the tree.
DrawList DrawAll() {
  DrawList list;
  Canvas::DrawAll(list);
  return list;
}

TEST_F(UiDrawTest, ImagesLandInOutputPixelsWithFillAndTint) {
  Canvas* canvas = CreateCanvas("Canvas");
  // Reference (100, 200)-(400, 600) is output x 50..200, y 660..860 at 540 x 960.
  GameObject* plain =
      CreateRect("plain", canvas->transform(), {{100, 200}, {300, 400}, {0, 0}, {0, 0}, {0, 0}});
  Image* rectImg = plain->AddComponent<Image>();
  rectImg->color = Color::Rgb255(59, 214, 107);
  Image* spriteImg = CreateRect("sprite", canvas->transform(), {{0, 0}, {200, 100}})->AddComponent<Image>();
  spriteImg->sprite = "fx/coin.svg";
  spriteImg->fillMethod = FillMethod::Radial360;
  spriteImg->fillAmount = 0.3f;
  spriteImg->fillOrigin = 2;
  spriteImg->fillClockwise = false;
  spriteImg->transform()->SetLocalRotationZ(90);  // anticlockwise in the world, clockwise on screen is -90

  DrawList list = DrawAll();
  ASSERT_EQ(list.order.size(), 2u);
  ASSERT_EQ(list.rects.size(), 1u);
  const DrawRect& r = list.rects[0];
  EXPECT_NEAR(r.x, 50, 1e-3f);
  // The y axis flips: the rect's top edge at reference 600 becomes (1920 - 600) / 2 = 660.
  EXPECT_NEAR(r.y, 660, 1e-3f);
  EXPECT_NEAR(r.w, 150, 1e-3f);
  EXPECT_NEAR(r.h, 200, 1e-3f);
  EXPECT_EQ(r.color, rectImg->color);

  ASSERT_EQ(list.sprites.size(), 1u);
  const DrawSprite& s = list.sprites[0];
  EXPECT_EQ(s.image, "fx/coin.svg");
  // Position {0, 0} is the canvas centre, which is (270, 480) in the output. The size halves from
  // 200 x 100 to 100 x 50.
  EXPECT_NEAR(s.cx, 270, 1e-3f);
  EXPECT_NEAR(s.cy, 480, 1e-3f);
  EXPECT_NEAR(s.w, 100, 1e-3f);
  EXPECT_NEAR(s.h, 50, 1e-3f);
  EXPECT_NEAR(s.rotationDeg, -90, 1e-3f);
  EXPECT_FALSE(s.flipX || s.flipY);
  EXPECT_EQ(s.fill, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(s.fillAmount, 0.3f);
  EXPECT_EQ(s.fillOrigin, 2);
  EXPECT_FALSE(s.fillClockwise);

  // A horizontal fill of a plain rect keeps its left part.
  rectImg->fillMethod = FillMethod::Horizontal;
  rectImg->fillAmount = 0.5f;
  list = DrawAll();
  EXPECT_NEAR(list.rects[0].x, 50, 1e-3f);
  // Half of the 150 px width is left, and x stays at 50 because the right part is cut.
  EXPECT_NEAR(list.rects[0].w, 75, 1e-3f);
  // A zero fill and a disabled component both leave no item at all, rather than an empty one.
  rectImg->fillAmount = 0;
  spriteImg->SetEnabled(false);
  EXPECT_TRUE(DrawAll().order.empty());
}

TEST_F(UiDrawTest, OpacityMultipliesDownTheTree) {
  Canvas* canvas = CreateCanvas("Canvas");
  GameObject* outer = CreateStretchedRect("outer", canvas->transform());
  outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = CreateStretchedRect("inner", outer->transform());
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  innerGroup->alpha = 0.5f;
  Image* img = CreateRect("img", inner->transform())->AddComponent<Image>();
  img->color = Color{1, 1, 1, 0.8f};
  Text* label = CreateRect("label", inner->transform())->AddComponent<Text>();
  label->SetText("x");
  label->color = Color{1, 1, 1, 1};

  DrawList list = DrawAll();
  ASSERT_EQ(list.rects.size(), 1u);
  // The image's own alpha times both groups: 0.8 x 0.5 x 0.5 = 0.2. The opaque label gets just the
  // groups' 0.25.
  EXPECT_NEAR(list.rects[0].color.a, 0.2f, 1e-6f);
  EXPECT_NEAR(list.texts[0].color.a, 0.25f, 1e-6f);
  EXPECT_NEAR(CanvasGroup::EffectiveAlpha(img->gameObject()), 0.25f, 1e-6f);

  // The outer group's 0.5 drops out, which leaves 0.8 x 0.5 = 0.4.
  innerGroup->ignoreParentGroups = true;
  EXPECT_NEAR(DrawAll().rects[0].color.a, 0.4f, 1e-6f);
  innerGroup->alpha = 0;
  EXPECT_TRUE(DrawAll().order.empty());
}

TEST_F(UiDrawTest, TextBoxSizeAlignmentAndOutlineScaleToTheOutput) {
  Canvas* canvas = CreateCanvas("Canvas");
  Text* t = CreateRect("title", canvas->transform(), {{0, 0}, {600, 200}})->AddComponent<Text>();
  t->SetText("Güte — 1 000 ✓");
  t->fontSize = 40;
  t->alignment = TextAnchor::UpperRight;
  t->overflow = TextOverflow::Clip;
  t->wrap = false;
  t->maxLines = 2;
  t->outlineWidth = 4;
  t->color = Color{1, 0, 0, 0.5f};

  DrawList list = DrawAll();
  ASSERT_EQ(list.texts.size(), 1u);
  const DrawText& d = list.texts[0];
  EXPECT_EQ(d.text, "Güte — 1 000 ✓");
  // The box is 300 x 100 in the output around (270, 480), so its left edge is 270 - 150 = 120 and
  // its top is 480 - 50 = 430. Font size and outline width halve in the same way.
  EXPECT_NEAR(d.x, 120, 1e-3f);
  EXPECT_NEAR(d.y, 430, 1e-3f);
  EXPECT_NEAR(d.w, 300, 1e-3f);
  EXPECT_NEAR(d.h, 100, 1e-3f);
  EXPECT_NEAR(d.size, 20, 1e-4f);
  EXPECT_NEAR(d.outlineWidth, 2, 1e-4f);
  // The outline takes on the text's alpha of 0.5, though no outline colour was set here.
  EXPECT_NEAR(d.outlineColor.a, 0.5f, 1e-6f);
  EXPECT_EQ(d.align, TextAlign::Right);
  EXPECT_EQ(d.valign, TextVAlign::Top);
  EXPECT_TRUE(d.clip);
  EXPECT_FALSE(d.wrap);
  EXPECT_EQ(d.maxLines, 2);
}

TEST_F(UiDrawTest, TextChangesAreReportedOnce) {
  std::vector<std::string> seen;
  // The hook is shared by the whole Text class and the listener holds a reference to seen, so it
  // is reset before seen goes out of scope.
  Subscription hook = Text::onTextChanged.Add(
      [&seen](const Text& t, const std::string& s) { seen.push_back(t.name() + "=" + s); });
  Canvas* canvas = CreateCanvas("Canvas");
  Text* t = CreateRect("coins", canvas->transform())->AddComponent<Text>();
  t->SetText("12");
  t->SetText("12");
  t->SetText("13");
  hook.Reset();
  EXPECT_EQ(seen, (std::vector<std::string>{"coins=12", "coins=13"}));
}

TEST_F(UiDrawTest, HeadlessTextMetricsAreApproximateButWrap) {
  // The numbers below hold just for the built-in metrics, which apply while no backend is set.
  ASSERT_EQ(UiBackend::Get(), nullptr);
  Canvas* canvas = CreateCanvas("Canvas");
  Text* t = CreateRect("t", canvas->transform(), {{0, 0}, {100, 50}})->AddComponent<Text>();
  t->fontSize = 20;  // 10 per character, 24 per line
  t->SetText("abcd efgh ijkl");
  // The preferred width ignores wrapping: 14 characters x 10 = 140, though the box is 100 wide.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 140);
  EXPECT_EQ(t->lineCount(), 2);  // "abcd efgh" fits 10 characters
  EXPECT_FLOAT_EQ(t->preferredHeight(), 48);
  t->maxLines = 1;
  EXPECT_EQ(t->lineCount(), 1);
  // The width is that of the widest line, and "ü" counts as one character although it takes two
  // bytes in UTF-8.
  t->SetText("ü\nü");
  EXPECT_FLOAT_EQ(t->preferredWidth(), 10);
}

TEST_F(UiDrawTest, CanvasesDrawBySortingOrderAndHierarchyOrder) {
  // The higher canvas is created first, so creation order can't produce the expected result.
  Canvas* top = CreateCanvas("top", nullptr, 3);
  Canvas* bottom = CreateCanvas("bottom", nullptr, -1);
  auto label = [](const char* name, Transform* parent) {
    Text* t = CreateRect(name, parent)->AddComponent<Text>();
    t->SetText(name);
    return t;
  };
  Text* parent = label("parent", top->transform());
  label("child", parent->transform());
  label("sibling", top->transform());
  label("under", bottom->transform());
  GameObject* masked = CreateRect("masked", bottom->transform());
  masked->AddComponent<RectMask>();
  label("clipped", masked->transform());
  parent->SetEnabled(false);  // its children still draw

  EXPECT_EQ(Canvas::AllCanvases(), (std::vector<Canvas*>{bottom, top}));
  DrawList list = DrawAll();
  std::vector<std::string> order;
  // A clip item with a width above zero opens a mask, and one without width closes it. The pair
  // must enclose the masked children.
  for (const DrawItem& it : list.order)
    order.push_back(it.kind == DrawItem::Kind::Text ? list.texts[it.index].text
                                                    : (list.clips[it.index].w > 0 ? "push" : "pop"));
  EXPECT_EQ(order, (std::vector<std::string>{"under", "push", "clipped", "pop", "child", "sibling"}));

  DrawList onlyTop;
  // The range 0 to 10 takes in the canvas of order 3 and leaves out the one of -1, so "child" and
  // "sibling" remain.
  Canvas::DrawAll(onlyTop, 0, 10);
  EXPECT_EQ(onlyTop.texts.size(), 2u);
}

TEST_F(UiDrawTest, FrameRendererDrawsCameraCanvasesThenOverlays) {
  GameObject* camObj = CreateGameObject("Main Camera");
  // The camera stands away from the origin, yet the board's label must land at the same output
  // height as the overlay's.
  camObj->transform()->SetPosition({3, 1, -10});
  Camera* cam = camObj->AddComponent<Camera>();
  // The overlay has the lower sorting order but is still drawn last, because camera canvases come
  // before overlays whatever their order.
  Canvas* hud = CreateCanvas("hud", nullptr, -5);
  Canvas* board = CreateCanvas("board", cam, 0);
  for (Canvas* c : {hud, board}) {
    Text* t = CreateRect("label", c->transform(), {{0, 96}, {200, 50}})->AddComponent<Text>();
    t->SetText(c->name());
  }
  DrawList out;
  Renderer::BuildFrame(out);
  ASSERT_EQ(out.texts.size(), 2u);
  EXPECT_EQ(out.texts[0].text, "board");
  EXPECT_EQ(out.texts[1].text, "hud");
  // 96 reference px above the centre: 0.5 world units on the board, 48 output px on both.
  EXPECT_NEAR(out.texts[0].y + out.texts[0].h / 2, 480 - 48, 1e-3f);
  EXPECT_NEAR(out.texts[1].y + out.texts[1].h / 2, 480 - 48, 1e-3f);
}

}  // namespace
}  // namespace gk
