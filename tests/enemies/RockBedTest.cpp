#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "enemies/RockBedManager.h"
#include "platform/Camera.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

// A rock bed with a collider and three hit effects (one nested, one authored
// inactive, one in capitals), and walkers that enter and leave it.
class RockBedTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Random::InitState(3);
  }

  RockBedManager* Build(bool trigger) {
    GameObject* bed = CreateGameObject("RockBed");
    bed->SetActive(false);
    bed->AddComponent<BoxCollider2D>()->isTrigger = trigger;
    GameObject* art = CreateGameObject("Art", bed->transform());
    art->AddComponent<SpriteRenderer>()->sprite = "battle/rock_bed.svg";
    CreateGameObject("hit_vfx_left", bed->transform());
    CreateGameObject("HIT_VFX_right", art->transform())->SetActive(false);
    CreateGameObject("Dust", bed->transform());
    auto* rb = bed->AddComponent<RockBedManager>();
    bed->SetActive(true);
    return rb;
  }

  GameObject* Walker(const char* tag, bool trigger) {
    GameObject* w = CreateGameObject(std::string(tag) + "Walker");
    w->SetTag(tag);
    w->transform()->SetPosition({10, 0, 0});
    w->AddComponent<BoxCollider2D>()->isTrigger = trigger;
    w->AddComponent<Rigidbody2D>()->SetKinematic(true);
    return w;
  }
  static void Enter(GameObject* w) {
    w->transform()->SetPosition({0, 0, 0});
    Frames(2);
  }
  static void Leave(GameObject* w) {
    w->transform()->SetPosition({10, 0, 0});
    Frames(2);
  }
  // Whether the effect shows at some moment over the next second.
  static bool Effects(RockBedManager* rb) {
    bool vfx = false, tinted = false;
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      for (const auto& v : rb->hitVfx) vfx = vfx || v->activeSelf();
      tinted = tinted || rb->spriteRenderer->color.r < 0.999f;
    }
    return vfx && tinted;
  }
  static bool AtRest(RockBedManager* rb) {
    for (const auto& v : rb->hitVfx)
      if (v->activeSelf()) return false;
    return rb->spriteRenderer->color == Color::white() && rb->transform()->localScale() == Vec3{1, 1, 1};
  }
};

TEST_F(RockBedTest, FindsItsSpriteAndHitEffectsAndHidesThem) {
  RockBedManager* rb = Build(true);
  ASSERT_TRUE(rb->spriteRenderer);
  EXPECT_EQ(rb->spriteRenderer->gameObject()->name, "Art");
  ASSERT_EQ(rb->hitVfx.size(), 2u);
  // Depth first, in child order.
  EXPECT_EQ(rb->hitVfx[0]->name, "HIT_VFX_right");
  EXPECT_EQ(rb->hitVfx[1]->name, "hit_vfx_left");
  EXPECT_TRUE(AtRest(rb));
}

TEST_F(RockBedTest, ReactsWhileAnyEnemyTouchesItByTriggerOrCollision) {
  for (bool trigger : {true, false}) {
    RockBedManager* rb = Build(trigger);
    GameObject* a = Walker("Enemy", false);
    GameObject* b = Walker("Enemy", false);
    Enter(a);
    Enter(b);
    EXPECT_EQ(rb->hits(), 2) << trigger;
    Leave(a);
    EXPECT_TRUE(Effects(rb)) << "one enemy still touches it; trigger " << trigger;
    Leave(b);
    EXPECT_EQ(rb->hits(), 0);
    EXPECT_TRUE(AtRest(rb)) << trigger;
    Frames(30);
    EXPECT_TRUE(AtRest(rb)) << "nothing runs on afterwards; trigger " << trigger;
    Engine::Shutdown();
    Engine::Init();
  }
}

TEST_F(RockBedTest, OtherTagsAndUnmatchedExitsChangeNothing) {
  RockBedManager* rb = Build(true);
  GameObject* other = Walker("Untagged", false);
  Enter(other);
  EXPECT_EQ(rb->hits(), 0);
  EXPECT_FALSE(Effects(rb));
  GameObject* stray = Walker("Enemy", false);
  rb->ContactEnded(stray);
  EXPECT_EQ(rb->hits(), 0);
  EXPECT_TRUE(AtRest(rb));
  // The count starts again from zero, not below it.
  Enter(stray);
  EXPECT_EQ(rb->hits(), 1);
  EXPECT_TRUE(Effects(rb));
}

TEST_F(RockBedTest, FlickerAlternatesGreyLargerAndWhiteSmaller) {
  RockBedManager* rb = Build(true);
  Enter(Walker("Enemy", false));
  // Record each flicker step's extreme of scale with the tint it had then.
  struct Step {
    float scale;
    float tint;
  };
  std::vector<Step> steps;
  float last = 1, lastTint = 1;
  int dir = 0;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const float s = rb->transform()->localScale().x;
    const int now = s > last + 1e-6f ? 1 : s < last - 1e-6f ? -1 : 0;
    if (dir != 0 && now != 0 && now != dir) steps.push_back({last, lastTint});
    if (now != 0) dir = now;
    last = s;
    lastTint = rb->spriteRenderer->color.r;
  }
  ASSERT_GE(steps.size(), 3u);
  EXPECT_NEAR(steps[0].scale, 1.08f, 1e-4f);
  EXPECT_NEAR(steps[0].tint, 219 / 255.0f, 1e-3f);
  EXPECT_NEAR(steps[1].scale, 0.92f, 1e-4f);
  EXPECT_NEAR(steps[1].tint, 1.0f, 1e-3f);
  EXPECT_NEAR(steps[2].scale, 1.08f, 1e-4f);
}

// Reduce flashes: no breathing and no tint swings, only a slow fade to a
// soft tint that still shows the contact and back after it, and the hit
// effects held steady. The random draws keep their schedule, so the battle
// plays the same.
TEST_F(RockBedTest, ReducedFlashesFadeToASteadySoftTint) {
  struct Seen {
    std::vector<float> tints, scales;  // each frame of the contact, then of the second after it
    size_t contactFrames = 0;
    bool blinked = false;
  };
  const auto play = [&](bool reduced, Seen& seen) {
    Screen::reduceFlashes = reduced;
    Random::InitState(3);
    RockBedManager* rb = Build(true);
    GameObject* walker = Walker("Enemy", false);
    Enter(walker);
    const auto look = [&] {
      seen.tints.push_back(rb->spriteRenderer->color.r);
      seen.scales.push_back(rb->transform()->localScale().x);
    };
    for (int i = 0; i < 180; ++i) {
      Frames(1);
      look();
      for (const auto& v : rb->hitVfx) seen.blinked = seen.blinked || !v->activeSelf();
    }
    seen.contactFrames = seen.tints.size();
    walker->transform()->SetPosition({10, 0, 0});
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      look();
    }
    EXPECT_TRUE(AtRest(rb));
    Screen::reduceFlashes = false;
    Destroy(rb->gameObject());
    Destroy(walker);
    Frames(1);
    return Random::Range(0.0f, 1.0f);  // where the shared stream stands
  };
  Seen soft, full;
  const float after = play(true, soft);
  EXPECT_EQ(play(false, full), after) << "the same random draws";
  EXPECT_TRUE(full.blinked);
  EXPECT_FALSE(soft.blinked) << "the hit effects hold steady";
  const float steady = 1 + RockBedManager::kSoftTint * (219 / 255.0f - 1);
  EXPECT_NEAR(soft.tints[soft.contactFrames - 1], steady, 2e-3f) << "the contact still shows";
  float scaleOff = 0, wrongWay = 0, step = 0;
  for (size_t i = 0; i < soft.tints.size(); ++i) {
    const float before = i ? soft.tints[i - 1] : 1.0f;
    const float change = soft.tints[i] - before;  // darker while touched, lighter after
    scaleOff = std::max(scaleOff, std::abs(soft.scales[i] - 1));
    wrongWay = std::max(wrongWay, i < soft.contactFrames ? change : -change);
    step = std::max(step, std::abs(change));
  }
  EXPECT_LT(scaleOff, 1e-5f) << "no breathing";
  EXPECT_LT(wrongWay, 1e-6f) << "the tint fades one way in and one way out";
  EXPECT_LT(step, 0.01f) << "no sudden step in a frame";
}

}  // namespace
}  // namespace gk
