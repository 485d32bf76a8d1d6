/*
 * Checks which images a screen point hits and in what order. The tests build small canvas trees,
 * cast at a point through EventSystem and compare object names, topmost first. They cover sorting
 * between canvases and within one, the settings that let the pointer through, nested canvas
 * groups, rect masks, and canvases nested in a root. Offsets are given in screen pixels while
 * sizes are in reference pixels, two to one on the screen used here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

using UiRaycastTest = test::EngineTest;

Image* MakeImage(const char* name, Transform* parent, Vec2 pos = {0, 0}, Vec2 size = {200, 200}) {
  return CreateRect(name, parent, {pos, size})->AddComponent<Image>();
}

// Returns an empty string when nothing is hit, so a test can compare a miss like any other name.
std::string TopName(Vec2 screen) {
  auto hits = EventSystem::RaycastAll(screen);
  return hits.empty() ? "" : hits.front().gameObject->name;
}

const Vec2 kCentre{270, 480};  // screen centre = canvas centre

TEST_F(UiRaycastTest, CanvasesBySortingOrderThenReverseDrawOrder) {
  Canvas* low = CreateCanvas("low", nullptr, 0);
  Canvas* high = CreateCanvas("high", nullptr, 5);
  MakeImage("lowImage", low->transform());
  Image* parent = MakeImage("parent", high->transform());
  MakeImage("child", parent->transform(), {0, 0}, {100, 100});
  MakeImage("laterSibling", high->transform(), {80, 0}, {100, 100});

  // The later sibling spans 30 to 130 reference pixels right of the centre, so this point misses
  // it. The child comes before its parent because it is drawn on top of it.
  auto hits = EventSystem::RaycastAll(kCentre);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name);
  EXPECT_EQ(names, (std::vector<std::string>{"child", "parent", "lowImage"}));
  // 40 screen pixels are 80 in reference: inside the later sibling and the parent (up to 100), but
  // past the child, which ends at 50.
  EXPECT_EQ(TopName({270 + 40, 480}), "laterSibling");  // drawn after the parent's subtree
  EXPECT_EQ(hits.front().sortingOrder, 5);
  EXPECT_NEAR(hits.front().worldPosition.x, 540, 1e-3f);

  // The new order takes effect on the next cast, with no frame stepped between.
  high->sortingOrder = -1;
  EXPECT_EQ(TopName(kCentre), "lowImage");
  high->gameObject()->SetActive(false);
  EXPECT_EQ(EventSystem::RaycastAll(kCentre).size(), 1u);
}

TEST_F(UiRaycastTest, TopmostIsSkippedWhenItCannotTakeThePointer) {
  struct Case {
    const char* name;
    std::function<void(Image*)> block;
  };
  // Every entry turns off one thing on or above the top image, leaving the image below as the only
  // one to take the hit.
  const Case cases[] = {
      {"raycastTarget off", [](Image* i) { i->raycastTarget = false; }},
      {"group blocks no raycasts",
       [](Image* i) {
         // The parent is the group object made in the loop below, so the image must stay its
         // direct child.
         i->transform()->parent()->gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = false;
       }},
      {"inactive", [](Image* i) { i->gameObject()->SetActive(false); }},
      {"image disabled", [](Image* i) { i->SetEnabled(false); }},
      {"Ignore Raycast layer",
       [](Image* i) { i->gameObject()->layer = LayerMask::NameToLayer("Ignore Raycast"); }},
  };
  for (const Case& c : cases) {
    Canvas* canvas = CreateCanvas("Canvas");
    MakeImage("bottom", canvas->transform());
    GameObject* group = CreateStretchedRect("group", canvas->transform());
    group->AddComponent<CanvasGroup>();
    Image* top = MakeImage("top", group->transform());
    // Proves the image was on top before the change, so the next result is due to the change
    // alone.
    ASSERT_EQ(TopName(kCentre), "top") << c.name;
    c.block(top);
    EXPECT_EQ(TopName(kCentre), "bottom") << c.name;
    // The canvas has to be gone before the next case, or its images would also lie under the same
    // point.
    Destroy(canvas->gameObject());
    Engine::FlushDestroyQueue();
  }
}

TEST_F(UiRaycastTest, InnerGroupThatIgnoresParentsBlocksAgain) {
  Canvas* canvas = CreateCanvas("Canvas");
  GameObject* outer = CreateStretchedRect("outer", canvas->transform());
  outer->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  GameObject* inner = CreateStretchedRect("inner", outer->transform());
  MakeImage("inside", inner->transform());
  // The inner object has no group yet, so the outer one's setting reaches the image.
  EXPECT_EQ(TopName(kCentre), "");
  auto* g = inner->AddComponent<CanvasGroup>();
  g->ignoreParentGroups = true;
  EXPECT_EQ(TopName(kCentre), "inside");
}

TEST_F(UiRaycastTest, RectMaskCutsOffWhatLiesOutsideIt) {
  Canvas* canvas = CreateCanvas("Canvas");
  GameObject* viewport = CreateRect("viewport", canvas->transform(), {{0, 0}, {200, 200}});
  viewport->AddComponent<RectMask>();
  MakeImage("wide", viewport->transform(), {0, 0}, {800, 100});
  EXPECT_EQ(TopName(kCentre), "wide");
  // 150 screen pixels are 300 in reference: within the image's half width of 400, beyond the
  // mask's 100.
  EXPECT_EQ(TopName({270 + 150, 480}), "");  // on the image, outside the mask
}

// A nested canvas with its own sorting lifts its subtree over a panel of the
// same root, in drawing and in hits, without leaving the root's place among
// other root canvases.
TEST_F(UiRaycastTest, NestedLayerRisesOverItsRootsPanelButNotOverHigherRoots) {
  Canvas* root = CreateCanvas("root", nullptr, 10);
  Image* button = MakeImage("button", root->transform());
  // Orders 1 and 3 here rank the layers inside their root. Both are below the other canvas's 5,
  // yet draw after it, because the root's 10 decides the place among roots.
  auto* lift = button->gameObject()->AddComponent<Canvas>();
  lift->overrideSorting = true;
  lift->sortingOrder = 1;
  Image* panel = MakeImage("panel", root->transform(), {0, 0}, {1080, 1920});
  auto* panelLayer = panel->gameObject()->AddComponent<Canvas>();
  panelLayer->overrideSorting = true;
  panelLayer->sortingOrder = 3;
  Canvas* below = CreateCanvas("below", nullptr, 5);
  MakeImage("belowImage", below->transform());

  auto drawnNames = [] {
    std::vector<std::string> names;
    for (Canvas* c : Canvas::AllCanvases()) names.push_back(c->gameObject()->name);
    return names;
  };
  EXPECT_EQ(drawnNames(), (std::vector<std::string>{"below", "root", "button", "panel"}));
  EXPECT_EQ(TopName(kCentre), "panel");
  // 6 passes the panel's 3, so the two layers swap within the root while the other canvas stays
  // first.
  lift->sortingOrder = 6;
  EXPECT_EQ(drawnNames(), (std::vector<std::string>{"below", "root", "panel", "button"}));
  EXPECT_EQ(TopName(kCentre), "button");
  // Without its own sorting it is drawn inline again, under the later panel.
  lift->overrideSorting = false;
  EXPECT_EQ(TopName(kCentre), "panel");
  lift->overrideSorting = true;

  // Groups above the layer still fade and block it.
  auto* group = root->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  DrawList list;
  lift->Draw(list);
  ASSERT_EQ(list.rects.size(), 1u);  // the button alone, not the panel over it
  EXPECT_NEAR(list.rects[0].color.a, 0.5f, 1e-6f);
  // The group on the root covers both nested layers, so the hit falls through to the other root
  // canvas.
  group->blocksRaycasts = false;
  EXPECT_EQ(TopName(kCentre), "belowImage");
}

}  // namespace
}  // namespace gk
