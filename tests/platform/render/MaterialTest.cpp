/*
 * Checks that a material gives back what was set on it, by property name or by id, and that
 * renderers keep shared materials apart from their own copies. The property, shader and keyword
 * tests work on a plain Material with no scene. The renderer test uses the RenderTest fixture and
 * follows one shared material through instancing, cloning and handing back.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "tests/platform/render/RenderTestUtil.h"

namespace gk::test {
namespace {

TEST(RenderMaterial, PropertiesByNameAndIdAgree) {
  Material m("Lit");
  const int st = Shader::PropertyToID("_BaseMap_ST");
  EXPECT_EQ(Shader::PropertyToID("_BaseMap_ST"), st);
  EXPECT_NE(Shader::PropertyToID("_BaseMap"), st);
  EXPECT_EQ(Shader::IDToName(st), "_BaseMap_ST");

  m.SetVector(st, {1, 1, 0, 0});
  m.SetTexture("_BaseMap", "cards/back.svg");
  m.SetFloat("_Glow", 2.5f);
  EXPECT_EQ(m.GetVector("_BaseMap_ST"), Vec4(1, 1, 0, 0));
  EXPECT_EQ(m.GetTexture(Shader::PropertyToID("_BaseMap")), "cards/back.svg");
  EXPECT_FLOAT_EQ(m.GetFloat(Shader::PropertyToID("_Glow")), 2.5f);
  // Colours and vectors read as each other; unset colours are white for
  // "_Color" and black otherwise.
  m.SetColor("_Tint", Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(m.GetVector("_Tint"), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color::black());
}

// A property counts as present if the shader declares it or a value was set on this material.
// "Sprites/Unlit" has no "_Custom" until SetFloat adds it, whereas "Lit" reports "_BaseMap" with
// nothing set.
TEST(RenderMaterial, HasPropertyFollowsShaderOrExplicitSets) {
  Material lit("Lit"), unlit("Sprites/Unlit");
  EXPECT_TRUE(lit.HasProperty("_BaseMap"));
  EXPECT_TRUE(lit.HasProperty("_EmissionColor"));
  EXPECT_FALSE(unlit.HasProperty("_EmissionColor"));
  EXPECT_FALSE(unlit.HasProperty("_Custom"));
  unlit.SetFloat("_Custom", 1);
  EXPECT_TRUE(unlit.HasProperty("_Custom"));
}

TEST(RenderMaterial, Keywords) {
  Material m;
  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
  m.EnableKeyword("_EMISSION");
  EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
  m.DisableKeyword("_EMISSION");
  EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
}

TEST_F(RenderTest, MaterialInstanceIsPerRendererAndClonesMakeTheirOwn) {
  auto shared = std::make_shared<Material>();
  SpriteRenderer* a = Sprite("a", {0, 1, 0});
  SpriteRenderer* b = Sprite("b", {0, 1, 0});
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // The first material() call makes a private copy and later calls return the same pointer, so
  // writing through it leaves the shared material and renderer "b" untouched.
  Material* inst = a->material();
  EXPECT_EQ(a->material(), inst);  // made once
  EXPECT_NE(inst, shared.get());
  inst->SetColor("_EmissionColor", Color::red());
  EXPECT_EQ(shared->GetColor("_EmissionColor"), Color::black());
  EXPECT_EQ(b->sharedMaterial(), shared);

  // A clone starts on its original's material but flashes on its own copy.
  SpriteRenderer* c = Instantiate(a, Vec3{0, 1, 0});
  EXPECT_EQ(c->sharedMaterial().get(), inst);
  // Calling material() on the clone makes a further copy, so blue lands there and the original's
  // instance stays red.
  c->material()->SetColor("_EmissionColor", Color(0, 0, 1, 1));
  EXPECT_EQ(inst->GetColor("_EmissionColor"), Color::red());

  // Handing back a shared material drops the instance.
  a->SetSharedMaterial(shared);
  EXPECT_FALSE(a->hasMaterialInstance());
  EXPECT_EQ(a->sharedMaterial(), shared);
}

}  // namespace
}  // namespace gk::test
