// The bot on small boards of its own: only what it presses is checked, the
// way the game would see it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "bot/AutoPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

class AutoPlayerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    hud = CreateCanvas("HUD");
  }

  // A 200 x 120 button with a caption, x reference pixels right of its parent's centre.
  Button* AddButton(Transform* parent, const std::string& name, const std::string& caption, float x) {
    GameObject* g = CreateRect(name, parent, {{x, 0}, {200, 120}});
    g->AddComponent<Image>();
    auto* b = g->AddComponent<Button>();
    CreateStretchedRect("Label", g->transform())->AddComponent<Text>()->SetText(caption);
    return b;
  }

  // Plays `seconds` of frames, the bot feeding input before each.
  void Play(AutoPlayer& bot, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && bot.state() == InputSource::State::Running; ++i) {
      bot.Advance(_now);
      Engine::Step(1.0f / 60);
      _now += 1.0 / 60;
    }
  }

  Canvas* hud = nullptr;
  double _now = 0;
};

// A press on Next that lands while the game is not ready does nothing; the
// bot must press again rather than wait forever, and give up on a button that
// never answers.
TEST_F(AutoPlayerTest, AnEndBoardPressThatDidNothingIsPressedAgain) {
  GameObject* board = CreateRect("WinBoard", hud->transform(), {{0, 0}, {900, 600}});
  Button* next = AddButton(board->transform(), "ContinueButton", "Next", 0);
  int presses = 0;
  next->onClick.AddListener([&] {
    if (++presses == 2) board->SetActive(false);
  });
  AutoPlayer bot(1, 1.0, 3);
  Play(bot, 20);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(bot.state(), InputSource::State::Running) << bot.error();

  // A new board that never answers: a few presses, then the run fails.
  board->SetActive(true);
  presses = -1000;
  Play(bot, 60);
  EXPECT_EQ(presses, -1000 + AutoPlayer::kEndPresses);
  EXPECT_EQ(bot.state(), InputSource::State::Failed);
  EXPECT_NE(bot.error().find("did nothing"), std::string::npos) << bot.error();
}

// The careful bot picks its favourite hero, which the seed sets: one seed
// always picks the same one, and a handful of seeds play them all.
TEST_F(AutoPlayerTest, TheHeroPickedFollowsTheSeed) {
  GameObject* board = CreateRect("RoguelikeBoard", hud->transform(), {{0, 0}, {1000, 900}});
  GameObject* heroRow = CreateRect("Row", board->transform(), {{0, 250}, {900, 200}});
  std::string picked;
  const char* names[] = {"Inventor", "Wizard", "Samurai"};
  for (int i = 0; i < 3; ++i) {
    Button* b =
        AddButton(heroRow->transform(), std::string("Hero ") + names[i], names[i], -300.0f + 300.0f * i);
    b->onClick.AddListener([&picked, name = std::string(names[i])] { picked = name; });
  }
  GameObject* cards = CreateRect("Cards", board->transform(), {{0, -200}, {900, 300}});
  AddButton(cards->transform(), "Option 0", "Damage", 0);

  const auto pickFor = [&](uint64_t seed) {
    picked.clear();
    AutoPlayer bot(seed, 1.0, 1);
    for (int i = 0; i < 600 && picked.empty(); ++i) Play(bot, 1.0 / 60);
    return picked;
  };
  std::map<std::string, int> byHero;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const std::string hero = pickFor(seed);
    ASSERT_FALSE(hero.empty()) << "seed " << seed << " picked no hero";
    EXPECT_EQ(pickFor(seed), hero) << "seed " << seed;
    ++byHero[hero];
  }
  EXPECT_EQ(byHero.size(), 3u) << "12 seeds, heroes picked: " << byHero.size();
}

}  // namespace
}  // namespace gk
