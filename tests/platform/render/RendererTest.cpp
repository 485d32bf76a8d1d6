/*
 * Builds frames from small scenes and checks the resulting draw list: order, position, size, tint,
 * image and culling. Tests place sprites, optionally change the camera, materials or canvas hook,
 * then call Frame() and read the list back; Images() reduces it to names in drawing order. The
 * fixture's view is 540 by 960 pixels with the camera at (0, 1, -10) and orthographic size 5, so
 * one world unit is 96 pixels, on which the expected numbers rest. Only the install test goes
 * through a backend and the engine's own frame loop.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/Engine.h"
#include "tests/platform/render/RenderTestUtil.h"

namespace gk::test {
namespace {

using Names = std::vector<std::string>;

// The sorting order wins over depth, so "front" comes last although "near" is closer to the
// camera. Within order 0 the farthest is drawn first, and the two ties differ only in x, which
// does not count along the default axis.
TEST_F(RenderTest, SortsBySortingOrderThenDepthAlongAxisThenCreation) {
  Sprite("front", {0, 0, 0}, 1);
  Sprite("far", {0, 0, 5});
  Sprite("near", {0, 0, -5});
  Sprite("tieA", {1, 0, 0});
  Sprite("tieB", {-1, 0, 0});
  EXPECT_EQ(Images(Frame()), (Names{"far.svg", "tieA.svg", "tieB.svg", "near.svg", "front.svg"}));
}

// The extreme orders catch a comparison made by subtraction, since INT_MIN - INT_MAX overflows an
// int. At equal order a camera canvas is drawn after the sprites.
TEST_F(RenderTest, ExtremeOrdersAndSignedZeroDepthsSortLikeAnyOther) {
  // Negative zeros in the axis make the depth of "minus" -0 and of "plus" +0:
  // the two tie, so creation decides.
  camera->transparencySortAxis = {-1, -0.0f, -0.0f};
  Sprite("max", {0, 1, 0}, INT_MAX);
  Sprite("min", {0, 1, 0}, INT_MIN);
  Sprite("minus", {0, 1, 0}, -1);
  // Relative to the camera at (0, 1, -10) this sprite's y offset is -0.5, and -0.5 times -0 is +0,
  // while for "minus" each product is -0.
  Sprite("plus", {0, 0.5f, 0}, -1);
  // An x of -0.5 times the axis's -1 gives depth 0.5, so this one is drawn before the two ties
  // even though it was created after them.
  Sprite("farther", {-0.5f, 1, 0}, -1);
  // The inner lambda takes the name by value because it runs later, during Frame(), when the
  // parameter is gone.
  auto layer = [](const std::string& name, int order) {
    return Renderer::CanvasLayer{order, false, [name](DrawList& l) {
                                   DrawSprite s;
                                   s.image = name;
                                   l.Add(s);
                                 }};
  };
  // The hook refers to a local by reference, so it may only be called while this test body runs;
  // TearDown puts the saved hook back.
  Renderer::collectCanvases = [&](std::vector<Renderer::CanvasLayer>& out) {
    out.push_back(layer("cameraMax", INT_MAX));
    out.push_back(layer("cameraMin", INT_MIN));
    out.push_back(layer("cameraMinus1", -1));
  };
  EXPECT_EQ(Images(Frame()), (Names{"min.svg", "cameraMin", "farther.svg", "minus.svg", "plus.svg",
                                    "cameraMinus1", "max.svg", "cameraMax"}));
}

TEST_F(RenderTest, CustomSortAxisOrdersByThatAxis) {
  // Along +y the higher sprite is the farther one, so it is drawn first and "low" covers it.
  camera->transparencySortAxis = {0, 1, 0};
  Sprite("low", {0, -1, 0});
  Sprite("high", {0, 2, 0});
  EXPECT_EQ(Images(Frame()), (Names{"high.svg", "low.svg"}));
}

TEST_F(RenderTest, ClonesDrawAfterTheirOriginalOnTies) {
  SpriteRenderer* a = Sprite("a", {0, 0, 0});
  GameObject* copy = Instantiate(a->gameObject(), Vec3{0, 0, 0});
  copy->GetComponent<SpriteRenderer>()->sprite = "copy.svg";
  Sprite("b", {0, 0, 0});
  EXPECT_EQ(Images(Frame()), (Names{"a.svg", "copy.svg", "b.svg"}));
}

// Pixels follow x = 270 + 96 * x and y = 480 - 96 * (y - 1), because screen rows grow downwards.
// For y = 3.25 that is 480 - 216 = 264. The last case is centred on the bottom edge, and half of
// the sprite still shows, so it is not culled.
TEST_F(RenderTest, ProjectsTheMockupCameraToOutputPixels) {
  struct Case {
    Vec3 world;
    float x, y;
  } cases[] = {
      {{0, 1, 0}, 270, 480},      // camera centre
      {{0, 3.25f, 0}, 270, 264},  // spawn band: reference pixel 528 of 1920
      {{2, -4, 0}, 270 + 192, 960},
  };
  SpriteRenderer* s = Sprite("s", {});
  for (const Case& c : cases) {
    s->transform()->SetPosition(c.world);
    DrawList list = Frame();
    ASSERT_EQ(list.sprites.size(), 1u);
    EXPECT_NEAR(list.sprites[0].cx, c.x, 1e-3) << c.world.y;
    EXPECT_NEAR(list.sprites[0].cy, c.y, 1e-3) << c.world.y;
  }
}

// Without an explicit size, the world size is image pixels over pixelsPerUnit, times the scale.
// The first sprite is 200 / 100 * 2 = 4 units wide, or 384 pixels; halving the density to 50 gives
// the second the same width at scale 1. The third ignores the image's pixels altogether.
TEST_F(RenderTest, SizeComesFromImagePixelsOrExplicitSize) {
  Renderer::imageSizeSource = [](const std::string&) { return Vec2{200, 50}; };
  SpriteRenderer* native = Sprite("n", {0, 1, 0});
  native->transform()->SetLocalScale({2, 1, 1});
  SpriteRenderer* ppu = Sprite("p", {0, 1, 0});
  ppu->pixelsPerUnit = 50;
  SpriteRenderer* fixed = Sprite("f", {0, 1, 0});
  fixed->size = {0.5f, 0.25f};
  DrawList list = Frame();
  ASSERT_EQ(list.sprites.size(), 3u);
  // 96 output pixels per world unit at orthographic size 5 on 960 rows.
  EXPECT_FLOAT_EQ(list.sprites[0].w, 2 * 2 * 96);
  EXPECT_FLOAT_EQ(list.sprites[0].h, 0.5f * 96);
  EXPECT_FLOAT_EQ(list.sprites[1].w, 4 * 96);
  EXPECT_FLOAT_EQ(list.sprites[2].w, 0.5f * 96);
  EXPECT_FLOAT_EQ(list.sprites[2].h, 0.25f * 96);
  // Bounds stay in world units: 4, not 384.
  EXPECT_FLOAT_EQ(native->bounds().size().x, 4);
}

TEST_F(RenderTest, CounterClockwiseWorldTurnIsNegativeOnScreen) {
  GameObject* parent = CreateGameObject("parent");
  parent->transform()->SetPosition({0, 1, 0});
  parent->transform()->SetRotationZ(90);
  SpriteRenderer* s = Sprite("s", {0, 0, 0});
  // Passing false keeps the local pose, so the sprite takes on the parent's 90 degree turn. Its
  // local (1, 0, 0) then becomes world (0, 2, 0), one unit or 96 pixels above the centre.
  s->transform()->SetParent(parent->transform(), false);
  s->transform()->SetLocalPosition({1, 0, 0});  // turned to straight above the parent
  DrawList list = Frame();
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_FLOAT_EQ(list.sprites[0].rotationDeg, -90);
  EXPECT_NEAR(list.sprites[0].cx, 270, 1e-3);
  EXPECT_NEAR(list.sprites[0].cy, 480 - 96, 1e-3);  // up the world is up the screen
}

// A negative scale becomes a flip flag and the width stays positive. On "b" the scale and flipX
// cancel out, leaving just the vertical flip.
TEST_F(RenderTest, NegativeScaleAndFlagsMirror) {
  SpriteRenderer* a = Sprite("a", {0, 1, 0});
  a->transform()->SetLocalScale({-1, 1, 1});
  SpriteRenderer* b = Sprite("b", {0, 1, 0});
  b->transform()->SetLocalScale({-1, 1, 1});
  b->flipX = true;
  b->flipY = true;
  DrawList list = Frame();
  ASSERT_EQ(list.sprites.size(), 2u);
  EXPECT_TRUE(list.sprites[0].flipX);
  EXPECT_FALSE(list.sprites[0].flipY);
  EXPECT_GT(list.sprites[0].w, 0);
  EXPECT_FALSE(list.sprites[1].flipX);
  EXPECT_TRUE(list.sprites[1].flipY);
}

TEST_F(RenderTest, CullsOffscreenHiddenAndTemplateSprites) {
  // The right edge of the view is at 270 / 96, about 2.81 units, and the sprite spans 2.2 to 3.2,
  // so a sprite that is partly inside must be kept.
  SpriteRenderer* seen = Sprite("seen", {2.7f, 1, 0});  // straddles the right edge
  SpriteRenderer* off = Sprite("off", {20, 1, 0});
  // These four sit at the centre of the view, so position cannot be what hides them: each has one
  // reason of its own, namely inactive object, disabled renderer, zero alpha or empty image name.
  Sprite("inactive", {0, 1, 0})->gameObject()->SetActive(false);
  Sprite("disabled", {0, 1, 0})->SetEnabled(false);
  Sprite("clear", {0, 1, 0})->color.a = 0;
  Sprite("nosprite", {0, 1, 0})->sprite.clear();
  GameObject* tmpl = CreateTemplate("tmpl");
  tmpl->AddComponent<SpriteRenderer>()->sprite = "tmpl.svg";
  EXPECT_EQ(Images(Frame()), (Names{"seen.svg"}));
  EXPECT_TRUE(seen->isVisible());
  EXPECT_FALSE(off->isVisible());
}

TEST_F(RenderTest, ClearColourComesFromTheMainCamera) {
  camera->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
  EXPECT_EQ(Frame().clearColor, Color(0.1f, 0.2f, 0.3f, 1));
}

// The colours multiply channel by channel, alpha included: (1 * 0.5, 0.5 * 1, 1 * 1, 0.5 * 1).
TEST_F(RenderTest, TintMultipliesRendererAndMaterialColour) {
  SpriteRenderer* s = Sprite("s", {0, 1, 0});
  s->color = Color(1, 0.5f, 1, 0.5f);
  s->material()->SetColor(Color(0.5f, 1, 1, 1));
  DrawList list = Frame();
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0].tint, Color(0.5f, 0.5f, 1, 0.5f));
  EXPECT_EQ(list.sprites[0].blend, BlendMode::Alpha);
}

TEST_F(RenderTest, EmissionAddsAnAdditivePassUnlessBlack) {
  SpriteRenderer* s = Sprite("s", {0, 1, 0});
  s->color.a = 0.5f;
  Material* m = s->material();
  ASSERT_TRUE(m->HasProperty("_EmissionColor"));
  // Black emission would add nothing to the picture, so the second draw is left out entirely.
  m->SetColor("_EmissionColor", Color::black());
  EXPECT_EQ(Frame().sprites.size(), 1u);

  m->SetColor("_EmissionColor", Color(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1));
  DrawList list = Frame();
  ASSERT_EQ(list.sprites.size(), 2u);
  // Looked up through the order list, which shows that the glow is drawn straight after its
  // sprite. It reuses the sprite's image and place, takes its colour from the emission and its
  // alpha from the renderer.
  const DrawSprite& glow = list.sprites[list.order[1].index];
  EXPECT_EQ(glow.blend, BlendMode::Additive);
  EXPECT_EQ(glow.image, "s.svg");
  EXPECT_FLOAT_EQ(glow.cx, list.sprites[0].cx);
  EXPECT_NEAR(glow.tint.r, 100 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(glow.tint.a, 0.5f);  // fades with the sprite
}

TEST_F(RenderTest, PropertyBlockOverridesColourAndEmission) {
  SpriteRenderer* s = Sprite("s", {0, 1, 0});
  std::shared_ptr<Material> shared = s->sharedMaterial();
  MaterialPropertyBlock block;
  block.SetColor("_Color", Color(1, 0, 0, 1));
  block.SetColor(Shader::PropertyToID("_EmissionColor"), Color(0, 1, 0, 1));
  s->SetPropertyBlock(block);
  DrawList list = Frame();
  ASSERT_EQ(list.sprites.size(), 2u);
  EXPECT_EQ(list.sprites[0].tint, Color(1, 0, 0, 1));
  EXPECT_EQ(list.sprites[1].tint, Color(0, 1, 0, 1));
  EXPECT_EQ(s->sharedMaterial(), shared);  // the block left the material alone
  EXPECT_EQ(shared->color(), Color::white());

  // An empty block removes the overrides, so the emission pass disappears with them.
  s->SetPropertyBlock(MaterialPropertyBlock{});
  EXPECT_EQ(Frame().sprites.size(), 1u);
}

// Each step changes one input between two frames, so a renderer that reuses earlier results must
// notice a material edited in place, a different material object with equal values, a new image
// name and a changed block.
TEST_F(RenderTest, ChangedLooksShowInTheNextFrame) {
  SpriteRenderer* s = Sprite("s", {0, 1, 0});
  auto shared = std::make_shared<Material>();
  s->SetSharedMaterial(shared);
  EXPECT_EQ(Frame().sprites[0].tint, Color::white());
  shared->SetColor(Color(0, 0, 1, 1));  // the same material, changed in place
  EXPECT_EQ(Frame().sprites[0].tint, Color(0, 0, 1, 1));
  s->SetSharedMaterial(std::make_shared<Material>(*shared));  // an equal copy
  EXPECT_EQ(Frame().sprites[0].tint, Color(0, 0, 1, 1));
  s->sprite = "renamed.svg";
  EXPECT_EQ(Images(Frame()), (Names{"renamed.svg"}));

  MaterialPropertyBlock red;
  red.SetColor("_Color", Color(1, 0, 0, 1));
  s->SetPropertyBlock(red);
  // The block's colour replaces the material's instead of multiplying it: red times the blue set
  // above would be black.
  EXPECT_EQ(Frame().sprites[0].tint, Color(1, 0, 0, 1));
  // What a move leaves behind is empty, and must not pass for the block it was.
  MaterialPropertyBlock kept = std::move(red);
  s->SetPropertyBlock(red);  // NOLINT(bugprone-use-after-move): the point of the test
  EXPECT_EQ(Frame().sprites[0].tint, Color(0, 0, 1, 1));
  s->SetPropertyBlock(kept);
  EXPECT_EQ(Frame().sprites[0].tint, Color(1, 0, 0, 1));
}

// The image is chosen in steps: the sprite's own if the material has no texture, then the
// material's "_BaseMap", then the block's texture. The block wins even though it uses the other
// name, "_MainTex".
TEST_F(RenderTest, MaterialTextureReplacesTheSpriteImage) {
  SpriteRenderer* s = Sprite("card_face", {0, 1, 0});
  auto back = std::make_shared<Material>("Lit");
  s->SetSharedMaterial(back);
  EXPECT_EQ(Images(Frame()), (Names{"card_face.svg"}));
  back->SetTexture("_BaseMap", "cards/back_wizard.svg");
  EXPECT_EQ(Images(Frame()), (Names{"cards/back_wizard.svg"}));
  MaterialPropertyBlock block;
  block.SetTexture("_MainTex", "cards/override.svg");
  s->SetPropertyBlock(block);
  EXPECT_EQ(Images(Frame()), (Names{"cards/override.svg"}));
}

// Camera canvases take their place among the sprites by order, after sprites of equal order.
// Overlays follow everything else and are sorted among themselves, so "overlay-3" comes after
// "camera10" despite its lower order and before "overlay1" despite being added later.
TEST_F(RenderTest, CameraCanvasesMergeByOrderAndOverlaysComeLast) {
  Sprite("world0", {0, 1, 0}, 0);
  Sprite("world5", {0, 1, 0}, 5);
  auto layer = [](const std::string& name, int order, bool overlay) {
    return Renderer::CanvasLayer{order, overlay, [name](DrawList& l) {
                                   DrawSprite s;
                                   s.image = name;
                                   l.Add(s);
                                 }};
  };
  Renderer::collectCanvases = [&](std::vector<Renderer::CanvasLayer>& out) {
    out.push_back(layer("overlay1", 1, true));
    out.push_back(layer("camera10", 10, false));
    out.push_back(layer("overlay-3", -3, true));
    out.push_back(layer("camera0", 0, false));
  };
  EXPECT_EQ(Images(Frame()),
            (Names{"world0.svg", "camera0", "world5.svg", "camera10", "overlay-3", "overlay1"}));
}

// Stands in for a real output device: it counts the presented frames and keeps a copy of the last
// list, so a test can inspect it after the frame is over. Only "wide.svg" has a size; the input,
// text and sound calls do nothing.
struct RecordingBackend : Backend {
  int width() const override { return 540; }
  int height() const override { return 960; }
  bool headless() const override { return true; }
  void PollEvents(std::vector<InputEvent>&) override {}
  void Present(const DrawList& list) override {
    ++presented;
    last = list;
  }
  bool SaveScreenshot(const std::string&) override { return false; }
  Vec2 ImageSize(const std::string& image) override { return image == "wide.svg" ? Vec2{300, 100} : Vec2{}; }
  TextMetrics MeasureText(const DrawText&) override { return {}; }
  void LoadSound(const std::string&, const SoundRecipe&) override {}
  void PlaySound(const std::string&, float) override {}
  void PauseAudio(bool) override {}
  int presented = 0;
  DrawList last;
};

// The backend's 300 pixel image gives 3 units, or 288 pixels, where the fixture's fixed 100 by 100
// size would give 96, so the width proves that Install switched the size source. The backend is a
// local passed by address and is uninstalled while still alive; the frame after that leaves the
// count at 2.
TEST_F(RenderTest, InstallPresentsEachFrameWithBackendImageSizes) {
  RecordingBackend backend;
  Renderer::Install(&backend);
  Sprite("wide", {0, 1, 0});
  Frames(2);
  EXPECT_EQ(backend.presented, 2);
  ASSERT_EQ(backend.last.sprites.size(), 1u);
  EXPECT_FLOAT_EQ(backend.last.sprites[0].w, 3 * 96);
  Renderer::Uninstall();
  Frames(1);
  EXPECT_EQ(backend.presented, 2);
}

TEST_F(RenderTest, NoCameraDrawsNoWorld) {
  Sprite("s", {0, 1, 0});
  Destroy(camera->gameObject());
  // The frame lets the destruction take effect. The fixture's camera pointer must not be used
  // after this.
  Frames(1);
  EXPECT_TRUE(Frame().order.empty());
}

}  // namespace
}  // namespace gk::test
