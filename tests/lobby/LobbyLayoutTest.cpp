// What a finger meets on the real lobby: no control hides part of another.
#include <fmt/format.h>

#include "platform/ui/EventSystem.h"
#include "tests/lobby/LobbyFixture.h"

namespace gk::test {
namespace {

// Reference pixels in from each edge, so a rounded corner's miss is no fault.
constexpr float kInset = 12;

// Names of the buttons on screen whose face, somewhere near a corner or at its
// centre, gives the press to something else.
std::vector<std::string> CoveredButtons() {
  std::vector<std::string> out;
  for (Button* b : FindObjectsOfType<Button>()) {
    GameObject* g = b->gameObject();
    if (!g->activeInHierarchy() || !b->isActiveAndEnabled()) continue;
    Vec3 c[4];
    g->transform()->GetWorldCorners(c);
    const Vec2 lo{std::min(c[0].x, c[2].x) + kInset, std::min(c[0].y, c[2].y) + kInset};
    const Vec2 hi{std::max(c[0].x, c[2].x) - kInset, std::max(c[0].y, c[2].y) - kInset};
    const Vec2 points[] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}, (lo + hi) * 0.5f};
    for (Vec2 p : points) {
      std::vector<RaycastResult> hits = EventSystem::RaycastAll(RefToScreen(p));
      GameObject* taker =
          hits.empty() ? nullptr : EventSystem::GetEventHandler(hits[0].gameObject.get(), kPointerClick);
      if (taker != g) {
        out.push_back(fmt::format("{} at ({:.0f}, {:.0f}) goes to {}", g->name, p.x, 1920 - p.y,
                                  taker ? taker->name : std::string("nothing")));
        break;
      }
    }
  }
  return out;
}

TEST_F(LobbyTest, EveryButtonOnEveryPageTakesPressesAllOverItsFaceWithTheDeveloperStripToo) {
  LobbySceneOptions::devTools = true;
  Open();
  LobbySceneOptions::devTools = false;
  // Pages pop open; measure them at rest.
  auto settle = [] { Frames(60); };
  settle();
  EXPECT_EQ(CoveredButtons(), std::vector<std::string>{}) << "battle tab";
  ClickPath("TabBar/RankingTab");
  settle();
  EXPECT_EQ(CoveredButtons(), std::vector<std::string>{}) << "ranking tab";
  ClickPath("TabBar/HeroesTab");
  settle();
  EXPECT_EQ(CoveredButtons(), std::vector<std::string>{}) << "heroes tab";
  for (const char* hero : {"Inventor", "Wizard", "Samurai"}) {
    ClickPath("TabBar/HeroesTab");
    settle();
    ClickPath(std::string("HeroesBoard/HeroButton ") + hero);
    settle();
    EXPECT_EQ(CoveredButtons(), std::vector<std::string>{}) << hero << " page";
  }
}

// The hero card frame's name plate spans (24,274)-(256,336) of its 280x360.
TEST_F(LobbyTest, EachHeroFrameOnTheHeroesTabCarriesTheHerosNameOnItsPlate) {
  Open();
  ClickPath("TabBar/HeroesTab");
  Frames(60);
  for (const char* hero : {"Inventor", "Wizard", "Samurai"}) {
    SCOPED_TRACE(hero);
    Transform* button = T(std::string("HeroesBoard/HeroButton ") + hero);
    Vec3 c[4];
    button->Find("Frame")->GetWorldCorners(c);
    const float w = c[2].x - c[0].x, h = c[2].y - c[0].y;
    const Vec2 lo{c[0].x + w * 24 / 280, c[0].y + h * (360 - 336) / 360.0f};
    const Vec2 hi{c[0].x + w * 256 / 280, c[0].y + h * (360 - 274) / 360.0f};
    std::vector<std::string> onPlate;
    for (Text* t : button->gameObject()->GetComponentsInChildren<Text>()) {
      const Vec3 m = t->transform()->TransformPoint(Vec3{t->transform()->rect().center()});
      if (m.x > lo.x && m.x < hi.x && m.y > lo.y && m.y < hi.y) onPlate.push_back(t->text());
    }
    EXPECT_EQ(onPlate, std::vector<std::string>{hero});
  }
}

}  // namespace
}  // namespace gk::test
