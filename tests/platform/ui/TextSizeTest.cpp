// The player's text size grows every label only as far as its rect allows.
#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBackend.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

class TextSizeTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    UiBackend::Set(nullptr);  // the approximate metrics: half an em a letter, 1.2 em a line
    canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    Text::SetSizeScale(1);
    test::EngineTest::TearDown();
  }
  Text* LabelIn(float w, float h, const char* s, bool wrap) {
    GameObject* g = CreateGameObject("Label", canvas->transform());
    g->transform()->isRect = true;
    g->transform()->SetSizeDelta({w, h});
    auto* t = g->AddComponent<Text>();
    t->fontSize = 36;
    t->wrap = wrap;
    t->SetText(s);
    return t;
  }
  GameObject* canvas = nullptr;
};

TEST_F(TextSizeTest, LabelsGrowWhereTheyFitAndStopWhereTheyWouldNot) {
  Text* roomy = LabelIn(400, 100, "Hello", false);  // 90 x 43 at 36
  Text* tight = LabelIn(100, 50, "Hello", false);   // 126 wide at 50.4: too wide
  Text* over = LabelIn(50, 50, "Hello", false);     // too wide already at its own size
  EXPECT_EQ(roomy->drawnSize(), 36);
  Text::SetSizeScale(1.4f);
  EXPECT_FLOAT_EQ(roomy->drawnSize(), 36 * 1.4f);
  const float t = tight->drawnSize();
  EXPECT_GT(t, 36);
  EXPECT_LT(t, 36 * 1.4f);
  DrawText d = tight->LocalDrawText();
  d.size = t;
  EXPECT_LE(UiBackend::MeasureText(d).width, 100) << "the grown label still fits its rect";
  EXPECT_EQ(over->drawnSize(), 36) << "a label that overflows anyway keeps its own size";
  // A longer text is fitted again.
  roomy->SetText("Hello, a rather longer caption");
  EXPECT_LT(roomy->drawnSize(), 36 * 1.4f);
  Text::SetSizeScale(3);  // clamped to 1.4
  EXPECT_FLOAT_EQ(Text::sizeScale(), 1.4f);
}

}  // namespace
}  // namespace gk
