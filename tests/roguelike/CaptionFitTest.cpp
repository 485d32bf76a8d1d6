// Every roguelike card's caption shows whole in its box, at every text size
// the player can choose, measured with the game's own font.
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/RealFont.h"
#include "tests/roguelike/RoguelikeFixture.h"
#include "ui/CaptionFit.h"

namespace gk::test {
namespace {

class CaptionFitTest : public RoguelikeTest {
 protected:
  // The base class goes first so the engine is up before the font loads; TearDown releases them in
  // the reverse order.
  void SetUp() override {
    RoguelikeTest::SetUp();
    font = std::make_unique<test::RealFont>();
    ASSERT_TRUE(font->ok());
  }
  void TearDown() override {
    font.reset();
    RoguelikeTest::TearDown();
  }
  std::unique_ptr<test::RealFont> font;
};

TEST_F(CaptionFitTest, EveryOptionsCaptionShowsWholeAtEveryTextSize) {
  // The arrowLevel goes to Build and healthAmount to Option, and a case's type decides which of
  // them shows. Level 9 is there because "9->10" is wider than "1->2", and 250 because it adds a
  // digit to the heal.
  struct Case {
    const char* name;
    OptionType type;
    int arrowLevel, healthAmount;
    const char* caption;
  } cases[] = {
      {"unlock", OptionType::OpenNewWeapon, 1, 25, "OpenNewWeapon"},
      {"upgrade", OptionType::UpgradeCard, 1, 25, "1->2"},
      {"upgrade to two digits", OptionType::UpgradeCard, 9, 25, "9->10"},
      {"cooldown", OptionType::ReduceCooldown, 1, 25, "Reduce CD -20%"},
      {"heal", OptionType::HealthUp, 1, 250, "Health +250"},
  };
  for (float scale : {1.0f, 1.2f, 1.4f})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at text size " + std::to_string(scale));
      // Set before Build, so the card's text is created and laid out at this size from its first
      // frame.
      Text::SetSizeScale(scale);
      Build({}, c.arrowLevel);
      Open({Option(c.type, c.healthAmount)});
      Frames(1);
      Text* caption = Slot(0)->nameText.get();
      ASSERT_NE(caption, nullptr);
      EXPECT_EQ(caption->text(), c.caption);
      EXPECT_TRUE(CaptionFit::ShowsWhole(*caption))
          << "drawn at " << caption->drawnSize() << " in " << caption->transform()->rect().width << " x "
          << caption->transform()->rect().height;
      // The floor is the same at all three scales, so a caption may shrink to fit its box but not
      // below 20, even at 1.4.
      EXPECT_GE(caption->drawnSize(), 20) << "readable: not shrunk below the floor";
      // SetUp runs once for the whole test, yet the loops build 3 x 5 = 15 screens. Without the
      // restart each Build would add another HUD and another set of managers to the ones already
      // there.
      Engine::Shutdown();  // a fresh screen for the next case
      Engine::Init();
    }
}

}  // namespace
}  // namespace gk::test
