// The settings board at the largest text size, measured with the game's own
// font: every value shows on one line inside its field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/ComfortBoards.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"
#include "tests/platform/RealFont.h"
#include "ui/SettingsPanel.h"

namespace gk {
namespace {

// Builds the settings board in the fixture's engine with a real font loaded, so the measured
// widths come from actual glyphs. The test scales all text by 1.4, puts the widest string into
// each value label, then measures it as drawn against the label's own rect.
class ComfortBoardsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    font = std::make_unique<test::RealFont>();
    ASSERT_TRUE(font->ok());
  }
  void TearDown() override {
    // The font is released while the engine is still up, the reverse of the order in SetUp.
    font.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<test::RealFont> font;
};

TEST_F(ComfortBoardsTest, TheSettingsValuesFitOneLineAtTheLargestTextSize) {
  SettingsPanel* panel = BuildSettingsBoard(CreateCanvas("SettingsCanvas")->transform());
  ASSERT_NE(panel, nullptr);
  Text::SetSizeScale(1.4f);
  const struct {
    Text* label;
    const char* widest;
  } values[] = {{panel->masterValue.get(), "100%"},
                {panel->musicValue.get(), "100%"},
                {panel->effectsValue.get(), "100%"},
                {panel->textSizeValue.get(), "1.4x"}};
  for (const auto& v : values) {
    ASSERT_NE(v.label, nullptr);
    SCOPED_TRACE(v.label->name());
    v.label->SetText(v.widest);
    DrawText d = v.label->LocalDrawText();
    // Measured at drawnSize(), the same number the last check compares with fontSize.
    d.size = v.label->drawnSize();
    const TextMetrics m = UiBackend::MeasureText(d);
    EXPECT_EQ(m.lines, 1) << "drawn at " << d.size;
    // Half a unit of slack absorbs rounding in the measured width.
    EXPECT_LE(m.width, v.label->transform()->rect().width + 0.5f) << "drawn at " << d.size;
    // A label that ignored the scale would stay small and pass both fit checks; this one catches
    // it.
    EXPECT_GT(d.size, v.label->fontSize) << "the value grows with the text size";
  }
}

}  // namespace
}  // namespace gk
